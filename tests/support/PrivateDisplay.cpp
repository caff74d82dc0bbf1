/*
 * Runs an X server with its window manager and compositor, and separately a sound server with a
 * recorder, and waits for each to be usable. The display programs are forked by spawn() and
 * tracked as plain pids, where 0 means nothing is running; the sound programs are QProcess
 * members. The PrivateDisplay constructor must learn the display number before anything else,
 * since environment(), start() and the X11Probe checks all depend on m_name. As a started process
 * is not yet a ready one, pollUntil() asks from outside until the effect shows.
 */
#include "support/PrivateDisplay.h"

#include "support/X11Probe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Not owned: setCurrent() only stores the pointer, and the display's destructor clears it if it is
// still the current one.
PrivateDisplay* currentDisplay = nullptr;

// Polls a condition outside this process (a server coming up) with a bound.
bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    // The limit is checked only between calls, so a condition that blocks can overrun it. The
    // condition is tried at least once, and once more after the deadline has passed.
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QThread::msleep(5);
    }
    return true;
}

// For the QProcess members: up to 3 seconds to end by itself, then a kill.
void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Starts `program` with `environment`, its standard output on `outputFd` (/dev/null when -1)
// and its chatter on standard error dropped (Xvfb reports every display number it finds taken).
// The child dies with the test process, so that a crashed test leaves no server behind.
pid_t spawn(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment, int outputFd = -1) {
    // execve() does not search PATH, so the full path is found here, using this process's PATH and
    // not the one in `environment`.
    const QByteArray path = QStandardPaths::findExecutable(program).toLocal8Bit();
    if (path.isEmpty())
        return 0;
    // These arrays own the bytes that argv and envp point to, so they have to live until the exec.
    // They are filled before the fork because allocating memory in the child is not
    // async-signal-safe.
    std::vector<QByteArray> argStrings{path};
    for (const QString& argument : arguments)
        argStrings.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argStrings)
        argv.push_back(a.data());
    // execve() finds the end of both lists by a null pointer: for openbox, argv is its path,
    // "--sm-disable", further arguments if there are some, then null.
    argv.push_back(nullptr);
    std::vector<QByteArray> envStrings;
    for (const QString& entry : environment.toStringList())
        envStrings.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // Close-on-exec applies to this descriptor but not to the copies dup2() makes, so the program
    // keeps only its standard output and error.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int output = outputFd >= 0 ? outputFd : null;

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(null);
    // A failed fork gives -1, which must not be stored as a pid: kill() with -1 signals every
    // process it may. A failed exec is not seen here; the child just exits with 127, and the
    // caller's waiting finds out.
    return pid > 0 ? pid : 0;
}

} // namespace

PrivateDisplay* PrivateDisplay::current() {
    return currentDisplay;
}

void PrivateDisplay::setCurrent(PrivateDisplay* display) {
    currentDisplay = display;
}

PrivateDisplay::PrivateDisplay(QSize screen, WindowManagerConfig config) {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    int pipeFds[2];
    // The server gets the write end only as its standard output, which is the 1 passed to
    // -displayfd. Once this process closes its own copy, the server's death shows up as end of
    // file on the read end.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("no pipe for Xvfb");
        return;
    }
    // -displayfd: the server picks a free display number and writes it once it accepts clients.
    // -noreset: the short connections of X11Probe must not make it reset (and refuse clients
    // meanwhile) each time the last one closes.
    m_server = spawn(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
        QProcessEnvironment::systemEnvironment(), pipeFds[1]);
    ::close(pipeFds[1]);
    if (!m_server) {
        ::close(pipeFds[0]);
        m_error = QStringLiteral("Xvfb did not start");
        return;
    }
    QByteArray number;
    QDeadlineTimer deadline(10000);
    // The number may arrive in pieces, and only the newline proves it complete: "1" followed by
    // "2\n" is display 12. A poll that times out or is interrupted goes round again until the
    // deadline, while end of file stops at once.
    while (!number.contains('\n') && !deadline.hasExpired()) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (::poll(&fd, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char buffer[32];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, n);
    }
    ::close(pipeFds[0]);
    if (!number.contains('\n')) {
        m_error = QStringLiteral("Xvfb gave no display number");
        stop(m_server);
        return;
    }
    // Set before the window manager starts, because start() refuses to run without a name. It is
    // cleared again on failure, since isValid() looks at nothing else; an openbox already spawned
    // is left to the destructor.
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    if (!startWindowManager(config)) {
        m_name.clear();
        stop(m_server);
    }
}

PrivateDisplay::~PrivateDisplay() {
    // Clients go before the server, so that they can end while their display still exists.
    stop(m_compositor);
    stop(m_windowManager);
    stop(m_server);
    if (currentDisplay == this)
        currentDisplay = nullptr;
}

QProcessEnvironment PrivateDisplay::environment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("DISPLAY"), m_name);
    // Either variable could lead a Qt program to a platform other than this X server.
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    base.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return base;
}

// A program that does not start or runs out of time gives exit code -1 and no output, even if it
// had printed something. Standard error is not returned.
PrivateDisplay::Result PrivateDisplay::run(const QString& program, const QStringList& arguments,
                                           std::chrono::milliseconds timeout,
                                           const QByteArray& input) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return {};
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput()};
}

QString PrivateDisplay::waitForWindow(const QString& name,
                                      std::chrono::milliseconds timeout) const {
    QString id;
    pollUntil(
        [&] {
            const Result found = run(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), name},
                                     2s);
            // xdotool prints one id per line, so "4194311\n6291460\n" gives "4194311". The id
            // stays empty if nothing matched in time.
            id = QString::fromLatin1(found.out).section(u'\n', 0, 0).trimmed();
            return !id.isEmpty();
        },
        timeout);
    return id;
}

bool PrivateDisplay::screenshot(const QString& pngPath) const {
    return run(QStringLiteral("import"),
               {QStringLiteral("-window"), QStringLiteral("root"), pngPath}, 10s)
               .exitCode == 0;
}

bool PrivateDisplay::start(pid_t& pid, const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
    if (m_name.isEmpty())
        return false;
    // Ends the program already held in this slot, whose pid would otherwise be overwritten and
    // could no longer be stopped.
    stop(pid);
    pid = spawn(program, arguments, environment);
    if (!pid)
        m_error = program + QStringLiteral(" did not start");
    // True means only that the fork worked; the callers poll for the program's effect.
    return pid != 0;
}

void PrivateDisplay::stop(pid_t& pid) {
    if (!pid)
        return;
    ::kill(pid, SIGTERM);
    // With WNOHANG, waitpid() returns 0 while the child runs and its pid once it has ended. This
    // also reaps the child, so no zombie is left.
    const bool ended = pollUntil([pid] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 5s);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // The caller's variable is reset, so a repeated stop does nothing and cannot signal a later
    // process that was given the same number.
    pid = 0;
}

bool PrivateDisplay::startWindowManager(WindowManagerConfig config) {
    QStringList arguments{QStringLiteral("--sm-disable")};
    if (config == WindowManagerConfig::tests)
        arguments << QStringLiteral("--config-file")
                  << QStringLiteral(PW_TEST_SUPPORT_DIR "/openbox-rc.xml");
    // openbox keeps its cache and session files in a home of its own.
    QProcessEnvironment env = environment();
    // Replaces only HOME; the rest comes from environment(), which already points at this display.
    env.insert(QStringLiteral("HOME"), m_dir.path());
    if (!start(m_windowManager, QStringLiteral("openbox"), arguments, env))
        return false;
    // openbox announces itself before it handles windows, and drops what is mapped meanwhile:
    // a test starts once a window of the probe's own has been taken into a frame.
    if (!pollUntil([this] { return hasWindowManager(); }) ||
        !X11Probe(m_name).windowManagerTakesWindows(10000)) {
        m_error = QStringLiteral("openbox did not take the display");
        return false;
    }
    return true;
}

void PrivateDisplay::stopWindowManager() {
    stop(m_windowManager);
    // The process is gone by now, but the server may still be dealing with its closed connection,
    // so this waits until a probe no longer sees a window manager.
    pollUntil([this] { return !hasWindowManager(); });
}

bool PrivateDisplay::hasWindowManager() const {
    return X11Probe(m_name).hasWindowManager();
}

bool PrivateDisplay::startCompositor() {
    if (!start(m_compositor, QStringLiteral("xcompmgr"), {}, environment()))
        return false;
    // On failure xcompmgr stays in its slot until the next start, stopCompositor() or the
    // destructor ends it.
    if (!pollUntil([this] { return hasCompositor(); })) {
        m_error = QStringLiteral("xcompmgr took no compositor selection");
        return false;
    }
    return true;
}

void PrivateDisplay::stopCompositor() {
    stop(m_compositor);
    pollUntil([this] { return !hasCompositor(); });
}

bool PrivateDisplay::hasCompositor() const {
    // A compositing manager owns the selection _NET_WM_CM_Sn for screen n; the server is started
    // with screen 0.
    return X11Probe(m_name).hasSelectionOwner(QStringLiteral("_NET_WM_CM_S0"));
}

PrivateAudio::PrivateAudio() {
    if (!m_dir.isValid())
        return;
    const QDir dir(m_dir.path());
    dir.mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    // Without these two the sound server is not pointed at the desktop's X server or session bus.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // Staying in the foreground keeps m_daemon the real server, which the destructor can then
    // stop. With -n no default script is loaded, so the two modules named here make up the setup,
    // and an idle time of -1 keeps the server up while no client is connected.
    m_daemon.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--disable-shm=yes"),
                    QStringLiteral("--load=module-null-sink sink_name=capture"),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
                        dir.filePath(QStringLiteral("native"))});
    if (!m_daemon.waitForStarted(5000))
        return;
    // The process runs before its socket accepts clients, so a pactl query is repeated until one
    // succeeds.
    m_ready = pollUntil(
        [&] {
            QProcess info;
            info.start(QStringLiteral("pactl"),
                       {QStringLiteral("--server=") + server(), QStringLiteral("info")});
            return info.waitForFinished(2000) && info.exitCode() == 0;
        },
        10s);
}

PrivateAudio::~PrivateAudio() {
    stopProcess(m_recorder);
    stopProcess(m_daemon);
}

QString PrivateAudio::server() const {
    // Must name the same socket path that the constructor gives to module-native-protocol-unix.
    return QStringLiteral("unix:") + QDir(m_dir.path()).filePath(QStringLiteral("native"));
}

bool PrivateAudio::startRecording() {
    // parec writes straight to this file, so no event loop is needed to collect the sound. A new
    // start truncates it, which makes offsets from an earlier recording meaningless.
    m_recorder.setStandardOutputFile(QDir(m_dir.path()).filePath(QStringLiteral("recording.raw")));
    m_recorder.start(QStringLiteral("parec"),
                     {QStringLiteral("--server=") + server(), QStringLiteral("-d"),
                      QStringLiteral("capture.monitor"), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                      QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    if (!m_recorder.waitForStarted(5000))
        return false;
    // What plays before the recorder is connected is lost.
    return pollUntil(
        [&] {
            QProcess outputs;
            outputs.start(QStringLiteral("pactl"),
                          {QStringLiteral("--server=") + server(), QStringLiteral("list"),
                           QStringLiteral("short"), QStringLiteral("source-outputs")});
            // A listed source output shows that the recorder is connected to the monitor.
            return outputs.waitForFinished(2000) &&
                   !outputs.readAllStandardOutput().trimmed().isEmpty();
        },
        10s);
}

qint64 PrivateAudio::recordedBytes() const {
    // Raw 16-bit mono at 44100 Hz grows by 88200 bytes per second. A missing file counts as 0.
    return QFileInfo(QDir(m_dir.path()).filePath(QStringLiteral("recording.raw"))).size();
}

int PrivateAudio::peak(qint64 from) const {
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("recording.raw")));
    // Samples are two bytes long, so an odd offset is rounded down to a sample's start: 1001
    // becomes 1000. An unreadable recording gives 0, the same as silence.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from - from % 2))
        return 0;
    const QByteArray samples = file.readAll();
    int loudest = 0;
    // The file may still be growing, so a last byte without its partner is ignored.
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
        // The low byte comes first: 0x34, 0x12 is 0x1234, or 4660, and 0x00, 0xC0 is -16384, which
        // counts as 16384. Going through quint8 keeps a negative char from spreading its sign over
        // the other byte.
        const auto sample =
            qint16(quint16(quint8(samples[i])) | (quint16(quint8(samples[i + 1])) << 8));
        loudest = std::max(loudest, std::abs(int(sample)));
    }
    return loudest;
}
