#pragma once

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace TestEnvironment {

// The per-process temporary home set up by the test main before any Qt object exists:
// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and the Documents
// folder all live below it, so no test touches the user's notes or settings.
QString homePath();
// Sets that home up below `root`: run by the test mains before any Qt object exists.
void isolateHome(const QString& root);

// Installs the handler that fails the running test on an unexpected Qt warning.
void installMessageHandler();

// Allows warnings matching `pattern` while it lives.
class ExpectedWarning {
public:
    explicit ExpectedWarning(const QString& pattern);
    ~ExpectedWarning();
    ExpectedWarning(const ExpectedWarning&) = delete;
    ExpectedWarning& operator=(const ExpectedWarning&) = delete;
    int seen() const;

private:
    int m_index;
};

// Processes events until `condition` holds or `timeout` passes; returns the condition's value.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(2));

} // namespace TestEnvironment

// A fresh settings file for one test, used by every AppSettings reader while it lives.
class ScopedSettingsFile {
public:
    ScopedSettingsFile();
    ~ScopedSettingsFile();
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
