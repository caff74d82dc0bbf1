#include "platform/AppBus.h"

#include "platform/SessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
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
    // Without a bus to reach, QtDBus would have libdbus start one.
    if (SessionBus::socketPaths().empty())
        return false;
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

namespace {
// An address no transport knows: libdbus refuses it at once and starts nothing.
constexpr char refusedAddress[] = "disabled:";
} // namespace

NoBusLaunch::NoBusLaunch()
    : m_hasBus(!SessionBus::socketPaths().empty()) {
    if (!m_hasBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", refusedAddress);
}

void NoBusLaunch::settle() {
    if (m_hasBus || m_settled)
        return;
    m_settled = true;
    // QtDBus keeps the outcome of its first attempt for the life of the process.
    QDBusConnection::sessionBus();
    if (qgetenv("DBUS_SESSION_BUS_ADDRESS") == refusedAddress)
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace AppBus

#include "AppBus.moc"
