/*
 * Starts a dbus-daemon that moves itself to the background, and keeps the address and pid it
 * prints for clients and for the destructor.
 */
#include "support/PrivateBus.h"

#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

PrivateBus::PrivateBus() {
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--fork"),
                  QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
    // With --fork the started process ends once the daemon is up, so its end is the signal to read
    // the output. A failure leaves the address empty and isValid() false.
    if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0)
        return;
    const QList<QByteArray> lines = daemon.readAllStandardOutput().split('\n');
    if (lines.size() < 2)
        return;
    m_address = QString::fromUtf8(lines[0].trimmed());
    m_pid = lines[1].trimmed().toLongLong();
}

PrivateBus::~PrivateBus() {
    // A pid of 0 would make kill() signal this process's whole group.
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGTERM);
}

void PrivateBus::exportToEnvironment() const {
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}
