/*
 * Passes notification requests to the desktop's service over the session bus and brings its
 * replies and signals back. Requests that need an answer go through call(), which runs their
 * callback once the reply, an error or the timeout arrives. Signals from the bus are checked for
 * their arguments and then for their sender before they are emitted again as Qt signals. Without a
 * bus connection nothing is sent, and the callbacks run with a negative answer before the method
 * returns.
 */
#include "platform/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

class BusNotifications final : public DesktopNotifications {
    Q_OBJECT
public:
    explicit BusNotifications(QObject* parent)
        : DesktopNotifications(parent)
        , m_bus(QDBusConnection::sessionBus()) {
        if (!m_bus.isConnected())
            return;
        // Any sender reaches the slots, which keep only the service's own signals: a match on
        // the well-known name alone would also take what another client sends under it.
        m_bus.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(QDBusMessage)));
        m_bus.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onNotificationClosed(QDBusMessage)));
    }

    void checkAvailability(std::function<void(bool)> answer) override {
        if (!m_bus.isConnected()) {
            answer(false);
            return;
        }
        // The capabilities themselves are not read: a normal reply means true, while an error or a
        // timeout means false.
        call(QDBusMessage::createMethodCall(service, path, interface,
                                            QStringLiteral("GetCapabilities")),
             [answer = std::move(answer)](const QDBusMessage& reply) {
                 answer(reply.type() == QDBusMessage::ReplyMessage);
             });
    }

    void notify(const Request& request,
                std::function<void(std::optional<quint32>)> shown) override {
        if (!m_bus.isConnected()) {
            shown(std::nullopt);
            return;
        }
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
        // Order and D-Bus types must match the signature of Notify, so the casts fix the unsigned
        // and signed 32-bit arguments. The 0 is the id to replace, meaning that a new notification
        // is shown.
        message << request.appName << quint32(0) << request.appIcon << request.summary
                << request.body << request.actions << request.hints
                << qint32(request.expireTimeout);
        call(message, [shown = std::move(shown)](const QDBusMessage& reply) {
            const QVariantList args = reply.arguments();
            // An error reply can carry arguments too, its message text, so the reply type is
            // checked as well as the id's type.
            if (reply.type() != QDBusMessage::ReplyMessage || args.isEmpty() ||
                args.constFirst().typeId() != QMetaType::UInt) {
                shown(std::nullopt);
                return;
            }
            shown(args.constFirst().toUInt());
        });
    }

    void close(quint32 id) override {
        if (!m_bus.isConnected())
            return;
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface,
                                                              QStringLiteral("CloseNotification"));
        message << id;
        // The reply is dropped; that the bubble has gone is learned from the NotificationClosed
        // signal.
        m_bus.asyncCall(message);
    }

private slots:
    void onActionInvoked(const QDBusMessage& message) {
        const QVariantList args = message.arguments();
        // The sender is checked last because that check asks the bus and waits for its reply,
        // which a malformed signal should not cost.
        if (args.size() < 2 || args[0].typeId() != QMetaType::UInt || !fromService(message))
            return;
        emit actionInvoked(args[0].toUInt(), args[1].toString());
    }

    void onNotificationClosed(const QDBusMessage& message) {
        const QVariantList args = message.arguments();
        if (args.isEmpty() || args[0].typeId() != QMetaType::UInt || !fromService(message))
            return;
        emit notificationClosed(args[0].toUInt());
    }

private:
    // The sender is the unique name that owns the service's name now.
    bool fromService(const QDBusMessage& message) const {
        // There is no bus interface without a connection; the signal then counts as foreign.
        QDBusConnectionInterface* bus = m_bus.interface();
        if (!bus)
            return false;
        const QDBusReply<QString> owner = bus->serviceOwner(service);
        // Both sides are unique names: a signal from ":1.42" passes only while ":1.42" owns the
        // service's name. When nobody owns it, the signal is dropped.
        return owner.isValid() && !owner.value().isEmpty() && owner.value() == message.service();
    }

    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done) {
        // As a child of this object the watcher dies with it, so a callback still waiting then is
        // never run. After 5000 ms without an answer the call finishes with an error, so `done`
        // still runs.
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [done = std::move(done)](QDBusPendingCallWatcher* w) {
                    // Deleted later, since the watcher is still emitting its own signal here.
                    w->deleteLater();
                    done(w->reply());
                });
    }

    QDBusConnection m_bus;
};

} // namespace

std::unique_ptr<DesktopNotifications> DesktopNotifications::sessionBus(QObject* parent) {
    return std::make_unique<BusNotifications>(parent);
}

#include "DesktopNotifications.moc"
