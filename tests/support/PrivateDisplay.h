#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

#include <sys/types.h>

// An X server and window manager of one test's own (Xvfb and openbox), so that tests that type,
// click or depend on focus or stacking never share a pointer, a keyboard focus or a stacking
// order with another test running in parallel. The server picks a free display number itself.
// Tests may start and stop a compositor (xcompmgr) and the window manager. Everything started
// here is stopped when it is destroyed (and dies with the test process if that crashes).
// Processes are spawned directly, without a Qt event loop, so that the X11 test main can bring
// a display up before the QApplication that connects to it.
class PrivateDisplay {
public:
    enum class WindowManagerConfig {
        tests, // ours (support/openbox-rc.xml): click to focus, no key bindings at all
        stock, // openbox's own, which takes Alt+Space among others
    };

    explicit PrivateDisplay(QSize screen = {1024, 768},
                            WindowManagerConfig config = WindowManagerConfig::tests);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // The display the X11 test main brought up for this process, if any.
    static PrivateDisplay* current();
    static void setCurrent(PrivateDisplay* display);

    // The server and the window manager came up.
    bool isValid() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; } // ":N"
    QString error() const { return m_error; }
    // `base` with DISPLAY set to this server, no Wayland display and no Qt platform forced.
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

    // Each waits (bounded) until the program has taken its place: a window manager that
    // handles new windows, a compositor that owns its selection.
    bool startWindowManager(WindowManagerConfig config = WindowManagerConfig::tests);
    void stopWindowManager();
    bool hasWindowManager() const;
    bool startCompositor();
    void stopCompositor();
    bool hasCompositor() const;

private:
    bool start(pid_t& pid, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment);
    static void stop(pid_t& pid);

    QTemporaryDir m_dir;
    pid_t m_server = 0;
    pid_t m_windowManager = 0;
    pid_t m_compositor = 0;
    QString m_name;
    QString m_error;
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
