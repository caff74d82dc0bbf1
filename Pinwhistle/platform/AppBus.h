#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The app's presence on the session bus: it owns the name below and implements
// org.freedesktop.Application at the object path below, so that a second launch, the command
// line and other programs can hand it "pinwhistle:" URLs.
namespace AppBus {

inline const QString serviceName = QStringLiteral("com.brindlemoss.Pinwhistle");
inline const QString objectPath = QStringLiteral("/com/brindlemoss/Pinwhistle");
inline const QString interfaceName = QStringLiteral("org.freedesktop.Application");

// The receiving side, owned by the running app. Each URL of an Open call reaches `onOpenURL`
// on the main thread, as the caller wrote it (a parsed URL would have lower-cased its host);
// callers of another user are refused.
class Service : public QObject {
    Q_OBJECT
public:
    using URLHandler = std::function<void(const QString&)>;
    using ActivateHandler = std::function<void()>;

    explicit Service(QObject* parent = nullptr);
    ~Service() override;

    // Claims the bus name. False when another process owns it or there is no session bus.
    bool registerOnBus();
    bool isRegistered() const { return m_registered; }

    URLHandler onOpenURL;
    ActivateHandler onActivate;

private:
    friend class ServiceObject;
    bool m_registered = false;
    std::unique_ptr<QObject> m_object;
};

struct SendResult {
    bool delivered = false; // the message went out (an unanswered call counts as delivered)
    bool timedOut = false;
    QString error; // set when the call failed
};

// Keeps libdbus from starting a session bus where there is none (its X11 autolaunch runs
// dbus-launch, whose daemon outlives the app): every use of QtDBus's session bus in this process
// then fails quietly, and programs the app starts see the environment it was given. Made before
// the application object, settled right after it.
class NoBusLaunch {
public:
    NoBusLaunch();
    NoBusLaunch(const NoBusLaunch&) = delete;
    NoBusLaunch& operator=(const NoBusLaunch&) = delete;

    // Makes QtDBus take its one attempt at the session bus now and gives back the environment.
    void settle();
    bool hasBus() const { return m_hasBus; }

private:
    bool m_hasBus = true;
    bool m_settled = false;
};

// The sending side, for a second launch and the command line, speaking the bus protocol itself
// (SessionBus): none of these loads QtDBus, starts a bus or starts the app.
bool isRunning();
// The running owner's executable (/proc/<pid>/exe), when it can be found.
std::optional<QString> ownerExecutable();
// Calls Open with the URLs and waits at most `timeout` for the answer.
SendResult openURLs(const QStringList& urls,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
SendResult activate(std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace AppBus
