#include "platform/AppBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QPointer>

#include <unistd.h>

namespace AppBus {

// The exported object; a separate class so that the bus sees only these three methods.
class ServiceObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ServiceObject(Service* owner)
        : m_owner(owner) {}

public slots:
    void Activate(const QVariantMap& platformData) {
        Q_UNUSED(platformData);
        if (!callerIsThisUser())
            return;
        if (m_owner && m_owner->onActivate)
            m_owner->onActivate();
    }

    void Open(const QStringList& uris, const QVariantMap& platformData) {
        Q_UNUSED(platformData);
        if (!callerIsThisUser())
            return;
        for (const QString& uri : uris) {
            if (m_owner && m_owner->onOpenURL)
                m_owner->onOpenURL(uri);
        }
    }

    void ActivateAction(const QString& name, const QVariantList& parameter,
                        const QVariantMap& platformData) {
        Q_UNUSED(name);
        Q_UNUSED(parameter);
        Q_UNUSED(platformData);
    }

private:
    // A session bus normally admits only its user, but a bus can be configured otherwise;
    // commands from another user are dropped.
    bool callerIsThisUser() {
        if (!calledFromDBus())
            return true;
        QDBusConnectionInterface* bus = connection().interface();
        if (!bus)
            return false;
        const QDBusReply<uint> uid = bus->serviceUid(message().service());
        return uid.isValid() && uid.value() == uint(::getuid());
    }

    QPointer<Service> m_owner;
};

Service::Service(QObject* parent)
    : QObject(parent) {}

Service::~Service() {
    if (m_registered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath);
        bus.unregisterService(serviceName);
    }
}

bool Service::registerOnBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Within one connection the bus answers "already owner" as success; such a second claim
    // must fail without giving the first one's name away.
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(serviceName);
    if (owner.isValid() && !owner.value().isEmpty())
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return false;
    m_object = std::make_unique<ServiceObject>(this);
    if (!bus.registerObject(objectPath, m_object.get(), QDBusConnection::ExportAllSlots)) {
        bus.unregisterService(serviceName);
        m_object.reset();
        return false;
    }
    m_registered = true;
    return true;
}

bool isRunning() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(serviceName);
    return owned.isValid() && owned.value();
}

std::optional<QString> ownerExecutable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return std::nullopt;
    const QDBusReply<uint> pid = bus.interface()->servicePid(serviceName);
    if (!pid.isValid() || pid.value() == 0)
        return std::nullopt;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid.value())).symLinkTarget();
    if (exe.isEmpty())
        return std::nullopt;
    return exe;
}

namespace {
SendResult call(const QString& method, const QVariantList& arguments,
                std::chrono::milliseconds timeout) {
    SendResult result;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        result.error = QStringLiteral("no session bus");
        return result;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
    message.setArguments(arguments);
    // Never start the app just to deliver a message.
    message.setAutoStartService(false);
    const QDBusMessage reply = bus.call(message, QDBus::Block, int(timeout.count()));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
            result.delivered = true;
            result.timedOut = true;
            return result;
        }
        result.error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return result;
    }
    result.delivered = true;
    return result;
}
} // namespace

SendResult openURLs(const QStringList& urls, std::chrono::milliseconds timeout) {
    return call(QStringLiteral("Open"), {urls, QVariantMap()}, timeout);
}

SendResult activate(std::chrono::milliseconds timeout) {
    return call(QStringLiteral("Activate"), {QVariantMap()}, timeout);
}

} // namespace AppBus

#include "AppBus.moc"
