#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

// An X server and window manager of one test's own (Xvfb and openbox), so that tests that type,
// click or depend on focus never share a pointer or a keyboard focus with another test running
// in parallel. Everything it started is stopped when it is destroyed.
class PrivateDisplay {
public:
    explicit PrivateDisplay(QSize screen = {1024, 768});
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool isValid() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; } // ":N"
    // `base` with DISPLAY set to this server and no Wayland display.
    QProcessEnvironment
    environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    struct Result {
        int exitCode = -1;
        QByteArray out;
    };
    // Runs a tool (xdotool, xclip, xprop, import) on this display to its end.
    Result run(const QString& program, const QStringList& arguments,
               std::chrono::milliseconds timeout = std::chrono::seconds(10),
               const QByteArray& input = {}) const;
    // The id of the first window whose name matches, waiting (bounded) until one is mapped.
    QString waitForWindow(const QString& name,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool screenshot(const QString& pngPath) const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_name;
};

// A sound server of one test's own (PulseAudio with a null sink), and a recording of what is
// played to it.
class PrivateAudio {
public:
    PrivateAudio();
    ~PrivateAudio();
    PrivateAudio(const PrivateAudio&) = delete;
    PrivateAudio& operator=(const PrivateAudio&) = delete;

    bool isValid() const { return m_ready; }
    // For PULSE_SERVER.
    QString server() const;
    // Records the null sink's monitor from now on (once this returns true).
    bool startRecording();
    // The loudest sample recorded so far (from byte `from` of the recording on), 0 to 32767.
    int peak(qint64 from = 0) const;
    // How much has been recorded so far, for a later peak() of what follows.
    qint64 recordedBytes() const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_recorder;
    bool m_ready = false;
};
