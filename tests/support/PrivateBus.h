#pragma once

#include <QString>

// A session bus of one's own (dbus-daemon --session), so that tests running in parallel never
// see each other's bus names. Stopped when destroyed.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isValid() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

    // Points this process's DBUS_SESSION_BUS_ADDRESS at the bus; call before the first use of
    // QDBusConnection::sessionBus().
    void exportToEnvironment() const;

private:
    QString m_address;
    qint64 m_pid = 0;
};
