#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The desktop's notification bubbles (org.freedesktop.Notifications on the session bus). The
// service shows what it is given at once; anything scheduled is the caller's timer. Calls never
// block: answers come later on the main thread, a missing service answers none.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString appName;
        QString appIcon; // an icon name or a file path
        QString summary;
        QString body;
        // Pairs of action key and label, as the service takes them ("default", "Open").
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = -1; // milliseconds; -1 lets the service decide
    };

    using QObject::QObject;

    // Whether a service answers (GetCapabilities): the permission to show notifications.
    virtual void checkAvailability(std::function<void(bool available)> answer) = 0;
    // Shows a notification; `shown` receives the id the service gave it, or none when it
    // failed.
    virtual void notify(const Request& request,
                        std::function<void(std::optional<quint32> id)> shown) = 0;
    // Takes a shown notification away (CloseNotification).
    virtual void close(quint32 id) = 0;

    // The session bus's service, connected on first use.
    static std::unique_ptr<DesktopNotifications> sessionBus(QObject* parent = nullptr);

signals:
    // The user chose an action of a notification: only when the service itself (the bus name's
    // owner) says so, never another client of the bus.
    void actionInvoked(quint32 id, const QString& actionKey);
    // The notification went away (expired, dismissed, closed).
    void notificationClosed(quint32 id);
};
