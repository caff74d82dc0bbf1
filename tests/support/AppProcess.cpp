/*
 * Builds a throwaway home under a temporary folder, runs a program inside it and collects what it
 * prints. The constructor lays out folders and settings, start() launches the app with what
 * environment() returns, and drain() moves the pipes' contents into two buffers that keep growing
 * across starts. log(), errors() and waitForLogLine() read those buffers after a drain(), the last
 * one only from m_startOfRun on. One-off runs go through runToEnd(), which has a QProcess of its
 * own and so leaves the long-running app and its buffers alone.
 */
#include "support/AppProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <csignal>

#ifndef PW_APP_PATH_DEFAULT
#define PW_APP_PATH_DEFAULT ""
#endif

AppProcess::AppProcess() {
    const QDir root(m_root.path());
    for (const char* sub : {"home/.config/brindlemoss", "home/.local/share", "home/.cache",
                            "home/Documents", "runtime", "vault"})
        root.mkpath(QString::fromLatin1(sub));
    // XDG_RUNTIME_DIR is expected to be accessible to its owner alone, and mkpath() follows the
    // umask, so the mode is set explicitly.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setSetting(QStringLiteral("vaultPath"), vaultPath());
    // A user past the first run: no onboarding, trigger hint or welcome notes, unless a test
    // removes these.
    for (const char* done : {"onboardingCompleted", "triggerHintShown", "welcomeNotesSeeded"})
        setSetting(QString::fromLatin1(done), true);
}

AppProcess::~AppProcess() {
    // The destructor's body runs before the members are destroyed, so the app ends while its
    // folder and bus still exist. After an explicit stop() this does nothing.
    stop(std::chrono::seconds(2));
}

QString AppProcess::executablePath() {
    // PW_APP from the environment wins over the path compiled in, so a test run can be pointed at
    // another build without recompiling.
    const QString fromEnv = qEnvironmentVariable("PW_APP");
    if (!fromEnv.isEmpty())
        return fromEnv;
#ifdef PW_APP_PATH
    return QStringLiteral(PW_APP_PATH);
#else
    return QStringLiteral(PW_APP_PATH_DEFAULT);
#endif
}

QString AppProcess::cliPath() {
    // Derived from executablePath(), so setExecutable() does not affect it: with /opt/a/Pinwhistle
    // there, this gives /opt/a/pinwhistle.
    return QFileInfo(executablePath()).absoluteDir().filePath(QStringLiteral("pinwhistle"));
}

bool AppProcess::hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

QString AppProcess::homePath() const {
    return QDir(m_root.path()).filePath(QStringLiteral("home"));
}
QString AppProcess::vaultPath() const {
    return QDir(m_root.path()).filePath(QStringLiteral("vault"));
}
QString AppProcess::settingsPath() const {
    return QDir(homePath()).filePath(QStringLiteral(".config/brindlemoss/Pinwhistle.conf"));
}

QProcessEnvironment AppProcess::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = homePath();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"),
               QDir(m_root.path()).filePath(QStringLiteral("runtime")));
    // Without a bus of its own the child keeps whatever session bus address this process has.
    if (m_bus.isValid())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.remove(QStringLiteral("PINWHISTLE_CLI"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Runs last, so a test's change can override the entries above or put back one of the removed
    // variables.
    if (m_environmentChange)
        m_environmentChange(env);
    return env;
}

void AppProcess::setSetting(const QString& key, const QVariant& value) {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(key, value);
    // Writes the file now, so that an app started next reads the new value.
    settings.sync();
}

void AppProcess::removeSetting(const QString& key) {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}

QVariant AppProcess::setting(const QString& key) const {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    return settings.value(key);
}

bool AppProcess::start(const QStringList& arguments) {
    // Output of the previous run still waiting in QProcess has to reach the buffers before the
    // offset is taken, or it would be lost or counted as the new run's. If the earlier runs left
    // 120 bytes, the new one begins at 120.
    if (m_process.isOpen())
        drain();
    m_startOfRun = m_out.size();
    m_process.setProcessEnvironment(environment());
    m_process.setWorkingDirectory(m_root.path());
    m_process.start(executable(), arguments);
    m_started = m_process.waitForStarted(5000);
    return m_started;
}

bool AppProcess::isRunning() const {
    return m_process.state() == QProcess::Running;
}
qint64 AppProcess::pid() const {
    return m_process.processId();
}

void AppProcess::drain() {
    // Also what the app wrote that no event loop has read from the pipes yet: a file the app
    // wrote after a line must not be seen before that line.
    while (m_process.state() == QProcess::Running && m_process.waitForReadyRead(0)) {
    }
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
}

bool AppProcess::waitForLogLine(const QRegularExpression& pattern,
                                std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    // First byte not yet matched. It moves only past complete lines, so a line that arrives in two
    // pieces is tested whole.
    int checkedUpTo = int(m_startOfRun);
    for (;;) {
        drain();
        const int end = int(m_out.lastIndexOf('\n'));
        // With "a\nb" in a first run, end is 1: "a" is tested and checkedUpTo becomes 2. The "b"
        // waits until its newline makes end 3. Equality is allowed because it stands for an empty
        // line.
        if (end >= checkedUpTo) {
            const QString text = QString::fromUtf8(m_out.mid(checkedUpTo, end - checkedUpTo));
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                if (pattern.match(line).hasMatch())
                    return true;
            }
            checkedUpTo = end + 1;
        }
        // No more complete lines can be waited for, so what came in last is tested too, including
        // a final line without a newline. An app that has exited ends the wait early.
        if (timer.elapsed() > timeout.count() || m_process.state() != QProcess::Running) {
            drain();
            const QString rest = QString::fromUtf8(m_out.mid(checkedUpTo));
            return pattern.match(rest).hasMatch();
        }
        // Short waits keep the timeout and the process state checked about every 50 ms while the
        // app is silent.
        m_process.waitForReadyRead(50);
    }
}

QString AppProcess::log() {
    drain();
    return QString::fromUtf8(m_out);
}

QString AppProcess::errors() {
    drain();
    return QString::fromUtf8(m_err);
}

bool AppProcess::screenshot(const QString& pngPath) const {
    QProcess shot;
    // Uses this process's own DISPLAY, not environment(). The timeout command ends a hanging
    // import after 10 seconds and then exits nonzero; the 15 seconds below are only a backstop.
    shot.start(QStringLiteral("timeout"),
               {QStringLiteral("10"), QStringLiteral("import"), QStringLiteral("-window"),
                QStringLiteral("root"), pngPath});
    return shot.waitForFinished(15000) && shot.exitStatus() == QProcess::NormalExit &&
           shot.exitCode() == 0 && QFileInfo(pngPath).size() > 0;
}

int AppProcess::stop(std::chrono::milliseconds grace) {
    if (!m_started)
        return -1;
    // Cleared first, so each successful start() is reported once and a second stop() returns -1.
    m_started = false;
    // An app that has already ended by itself skips the signals, and its own exit code is still
    // returned below.
    if (m_process.state() == QProcess::Running) {
        m_process.terminate();
        if (!m_process.waitForFinished(int(grace.count()))) {
            m_process.kill();
            m_process.waitForFinished(5000);
            drain();
            return -1;
        }
    }
    drain();
    // Covers an app ended by a signal, including SIGTERM when it has no handler for it.
    if (m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

AppProcess::Result AppProcess::runCli(const QStringList& arguments, const QByteArray& input,
                                      std::chrono::milliseconds timeout) const {
    return runToEnd(cliPath(), arguments, input, timeout);
}

AppProcess::Result AppProcess::runApp(const QStringList& arguments,
                                      std::chrono::milliseconds timeout) const {
    return runToEnd(executable(), arguments, {}, timeout);
}

AppProcess::Result AppProcess::runToEnd(const QString& program, const QStringList& arguments,
                                        const QByteArray& input,
                                        std::chrono::milliseconds timeout) const {
    QProcess cli;
    cli.setProcessEnvironment(environment());
    cli.setWorkingDirectory(m_root.path());
    cli.start(program, arguments);
    Result result;
    // A program that cannot be started gives the default Result: exit code -1 and no output.
    if (!cli.waitForStarted(5000))
        return result;
    if (!input.isEmpty())
        cli.write(input);
    // Gives the program an end of input after the bytes written, without which one that reads
    // standard input to its end would wait until the timeout.
    cli.closeWriteChannel();
    if (!cli.waitForFinished(int(timeout.count()))) {
        cli.kill();
        cli.waitForFinished(2000);
    }
    // Read after a timeout as well, so a killed program's partial output is kept while its exit
    // code is -1.
    result.out = cli.readAllStandardOutput();
    result.err = cli.readAllStandardError();
    result.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    return result;
}
