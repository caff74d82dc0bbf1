#include "support/PrivateDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using namespace std::chrono_literals;

// Polls a condition outside this process (a server coming up) with a bound.
bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QThread::msleep(20);
    }
    return true;
}

void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

PrivateDisplay::PrivateDisplay(QSize screen) {
    if (!m_dir.isValid())
        return;
    // Xvfb picks a free display number itself and writes it to standard output.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(5000))
        return;
    QByteArray number;
    const bool announced = pollUntil(
        [&] {
            m_server.waitForReadyRead(50);
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        },
        10s);
    if (!announced || !number.contains('\n'))
        return;
    m_name = u':' + QString::fromLatin1(number.trimmed());

    // openbox with a configuration of ours: no key bindings to take a test's keys.
    const QString config = QDir(m_dir.path()).filePath(QStringLiteral("rc.xml"));
    QFile rc(config);
    if (rc.open(QIODevice::WriteOnly)) {
        rc.write("<?xml version=\"1.0\"?>\n<openbox_config "
                 "xmlns=\"http://openbox.org/3.4/rc\"><focus><focusNew>yes</focusNew>"
                 "</focus><keyboard></keyboard><mouse></mouse></openbox_config>\n");
        rc.close();
    }
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    m_windowManager.setProcessEnvironment(env);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--config-file"), config,
                                                      QStringLiteral("--sm-disable")});
    const bool managed = pollUntil(
        [&] {
            return run(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, 2s)
                .out.contains("window id");
        },
        10s);
    if (!managed)
        m_name.clear();
}

PrivateDisplay::~PrivateDisplay() {
    stopProcess(m_windowManager);
    stopProcess(m_server);
}

QProcessEnvironment PrivateDisplay::environment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("DISPLAY"), m_name);
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    base.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return base;
}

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
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--disable-shm=yes"),
                    QStringLiteral("--load=module-null-sink sink_name=capture"),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
                        dir.filePath(QStringLiteral("native"))});
    if (!m_daemon.waitForStarted(5000))
        return;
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
    return QStringLiteral("unix:") + QDir(m_dir.path()).filePath(QStringLiteral("native"));
}

bool PrivateAudio::startRecording() {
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
            return outputs.waitForFinished(2000) &&
                   !outputs.readAllStandardOutput().trimmed().isEmpty();
        },
        10s);
}

qint64 PrivateAudio::recordedBytes() const {
    return QFileInfo(QDir(m_dir.path()).filePath(QStringLiteral("recording.raw"))).size();
}

int PrivateAudio::peak(qint64 from) const {
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("recording.raw")));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from - from % 2))
        return 0;
    const QByteArray samples = file.readAll();
    int loudest = 0;
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
        const auto sample =
            qint16(quint16(quint8(samples[i])) | (quint16(quint8(samples[i + 1])) << 8));
        loudest = std::max(loudest, std::abs(int(sample)));
    }
    return loudest;
}
