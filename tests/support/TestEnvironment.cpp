/*
 * Gives a test process its own home directories and settings file, turns stray Qt warnings into
 * test failures, and waits for conditions while events run. The message handler and the
 * ExpectedWarning objects meet in one mutex-guarded list of patterns: a warning that matches an
 * active entry is counted there, any other is reported. isolateHome() has to come first because Qt
 * reads the variables it sets, and the handler has to be installed before an ExpectedWarning can
 * have an effect.
 */
#include "support/TestEnvironment.h"

#include "store/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

namespace TestEnvironment {
namespace {

// An entry is switched off through `active`, not erased, so the indexes held by other
// ExpectedWarning objects stay right.
struct Expectation {
    QRegularExpression pattern;
    int seen = 0;
    bool active = true;
};

// Qt calls the handler on whichever thread logs, so each access to the list takes this lock.
QMutex expectationsMutex;
std::vector<Expectation>& expectations() {
    static std::vector<Expectation> list;
    return list;
}

QtMessageHandler previousHandler = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        bool expected = false;
        {
            QMutexLocker lock(&expectationsMutex);
            for (Expectation& e : expectations()) {
                // The search is unanchored, so a pattern may match part of a message. The first
                // active match takes the count: of two overlapping patterns only the older one
                // sees the warning.
                if (e.active && e.pattern.match(message).hasMatch()) {
                    ++e.seen;
                    expected = true;
                    break;
                }
            }
        }
        if (!expected) {
            // Failures are recorded on the thread that runs the test.
            const std::string text = message.toStdString();
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ADD_FAILURE() << "unexpected Qt warning: " << text;
            else
                std::fprintf(stderr, "unexpected Qt warning off the main thread: %s\n",
                             text.c_str());
        }
    }
    // Expected warnings are passed on too, so they still appear in the output.
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

// Points every per-user location at a folder of this process, before Qt reads any of them.
void isolateHome(const QString& root) {
    const QDir dir(root);
    const struct {
        const char* var;
        const char* sub;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& f : folders) {
        const QString path = dir.filePath(QString::fromLatin1(f.sub));
        QDir().mkpath(path);
        qputenv(f.var, QFile::encodeName(path));
    }
    // Qt warns about a runtime directory that others can access, so it gets mode 0700.
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(dir.filePath(QStringLiteral("home/Documents")));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(dir.filePath(QStringLiteral("home/Documents"))));
}

QString homePath() {
    return qEnvironmentVariable("HOME");
}

void installMessageHandler() {
    previousHandler = qInstallMessageHandler(handler);
    // The offscreen platform says so each time a window asks for what it cannot do: raise,
    // masks, size hints, grabs (menus).
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen")) {
        // No ExpectedWarning owns this entry, so it stays active until the process ends.
        QMutexLocker lock(&expectationsMutex);
        expectations().push_back(
            Expectation{QRegularExpression(QStringLiteral(
                            "^This plugin does not support (raise\\(\\)|setting window masks|"
                            "propagateSizeHints\\(\\)|grabbing the (keyboard|mouse))$")),
                        0, true});
    }
}

ExpectedWarning::ExpectedWarning(const QString& pattern) {
    QMutexLocker lock(&expectationsMutex);
    expectations().push_back(Expectation{QRegularExpression(pattern), 0, true});
    // An index, since a later push_back may move the entries and leave a pointer dangling.
    m_index = int(expectations().size()) - 1;
}

ExpectedWarning::~ExpectedWarning() {
    QMutexLocker lock(&expectationsMutex);
    expectations()[std::size_t(m_index)].active = false;
}

int ExpectedWarning::seen() const {
    QMutexLocker lock(&expectationsMutex);
    return expectations()[std::size_t(m_index)].seen;
}

// The condition is tested once more after the timeout, so a change made by the last round of
// events still counts. The short sleep keeps the loop from spinning when no events are pending.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace TestEnvironment

ScopedSettingsFile::ScopedSettingsFile() {
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("Pinwhistle.conf"));
    AppSettings::useFile(m_path);
}

// Runs before the members are destroyed, so the settings leave the temporary folder before it is
// deleted.
ScopedSettingsFile::~ScopedSettingsFile() {
    AppSettings::useDefaultFile();
}
