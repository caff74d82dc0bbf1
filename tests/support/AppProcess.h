#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "support/PrivateBus.h"

#include <chrono>
#include <functional>

// Runs the real Pinwhistle executable for an end-to-end test, against a temporary home with
// its own settings file, vault and session bus. Nothing it starts outlives it: the destructor
// stops the app and the bus.
class AppProcess {
public:
    AppProcess();
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    static QString executablePath();
    // The command-line name: the `pinwhistle` symlink beside the app.
    static QString cliPath();
    static bool hasDisplay();

    QString rootPath() const { return m_root.path(); }
    QString homePath() const;
    QString vaultPath() const;
    QString settingsPath() const;
    QProcessEnvironment environment() const;
    QString busAddress() const { return m_bus.address(); }

    // Runs that executable (an installed copy, say) for every later start and runApp().
    void setExecutable(const QString& path) { m_executable = path; }

    // Changes the environment every later start and run gets (after the home's own entries).
    void setEnvironmentChange(std::function<void(QProcessEnvironment&)> change) {
        m_environmentChange = std::move(change);
    }
    // The change set so far, for a later one to build on.
    const std::function<void(QProcessEnvironment&)>& environmentChange() const {
        return m_environmentChange;
    }

    // Written into the app's settings file; call before start().
    void setSetting(const QString& key, const QVariant& value);
    void removeSetting(const QString& key);
    // As the settings file holds it now (numbers and booleans read back as text).
    QVariant setting(const QString& key) const;

    bool start(const QStringList& arguments = {});
    bool isRunning() const;
    qint64 pid() const;

    // Waits (bounded) until a line of standard output of the latest start matches.
    bool waitForLogLine(const QRegularExpression& pattern,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QString log();
    QString errors();

    // `import -window root`, bounded by a timeout.
    bool screenshot(const QString& pngPath) const;

    // SIGTERM, then SIGKILL after `grace`; returns the exit code, or -1 after a crash or a kill.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

    struct Result {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    // Runs the command line (the `pinwhistle` name) with this home's environment.
    Result runCli(const QStringList& arguments, const QByteArray& input = {},
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Runs a second start of the app itself (the `Pinwhistle` name) to its end.
    Result runApp(const QStringList& arguments,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    void drain();
    QString executable() const { return m_executable.isEmpty() ? executablePath() : m_executable; }
    Result runToEnd(const QString& program, const QStringList& arguments, const QByteArray& input,
                    std::chrono::milliseconds timeout) const;

    QTemporaryDir m_root;
    PrivateBus m_bus;
    QProcess m_process;
    QByteArray m_out;
    // Where the latest start's output begins in m_out.
    qsizetype m_startOfRun = 0;
    QByteArray m_err;
    bool m_started = false;
    std::function<void(QProcessEnvironment&)> m_environmentChange;
    QString m_executable;
};
