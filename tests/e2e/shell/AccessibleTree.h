/*
 * Finds what the app has on screen by asking its accessibility bus over D-Bus, so that tests can
 * look up a widget by name and role and click at its place. prepare must run before the app
 * starts; an object made for the same app then connects on its first query and keeps that
 * connection. Every query walks the whole tree anew, from the registry through the applications to
 * their windows and widgets, and nothing found is cached. Both buses are reached through
 * connection names fixed for the process, which the destructor releases for the next test.
 */
#pragma once

// The app's windows and widgets as a screen reader finds them (AT-SPI): names, roles, where
// they are on screen. The app's own session bus starts the accessibility bus when the app asks
// for it; that bus lives and dies with the test's app.
#include "support/AppProcess.h"
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QMap>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <vector>

class AccessibleTree {
public:
    // A copy of what the app answered during one walk; it does not follow the widget if that later
    // moves or goes.
    struct Element {
        QString window; // the name of the window it is in
        QString name;
        QString role;
        QRect extents; // on the screen
    };

    // Call before the app starts: it makes the app always answer screen readers, and has the
    // bus launcher its session bus starts put the accessibility bus in the app's runtime folder
    // (so that tests running side by side never share one) and on the test's display.
    static void prepare(AppProcess& app, const PrivateDisplay& display) {
        app.setEnvironmentChange([](QProcessEnvironment& env) {
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        });
        // Qt can only send a string map as a D-Bus argument once its type is registered, so this
        // comes before the call below.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QDBusConnection bus = QDBusConnection::connectToBus(app.busAddress(), busName("app"));
        // Changes the environment the bus gives to services it starts from now on, which is why it
        // has to happen before anything asks for the accessibility bus.
        QDBusMessage update = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
        const QMap<QString, QString> environment{
            {QStringLiteral("XDG_RUNTIME_DIR"),
             app.environment().value(QStringLiteral("XDG_RUNTIME_DIR"))},
            {QStringLiteral("DISPLAY"), display.name()}};
        update << QVariant::fromValue(environment);
        const QDBusMessage reply = bus.call(update);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    explicit AccessibleTree(const AppProcess& app)
        : m_appBus(app.busAddress()) {}
    // Ends the bus launcher before the app's folders go: it removes its socket from the
    // runtime folder as it exits, which must not race the folder's removal.
    ~AccessibleTree() {
        QDBusConnection bus = QDBusConnection::connectToBus(m_appBus, busName("app"));
        // Asking who owns the name does not start the service. If the launcher never ran, the
        // reply is an error and there is nothing to end.
        QDBusMessage owner = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        owner << QStringLiteral("org.a11y.Bus");
        const QDBusMessage reply = bus.call(owner, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const pid_t launcher = pid_t(reply.arguments().first().toUInt());
            // The check above zero matters: kill with 0 would signal the test's own process group.
            // The wait is bounded at five seconds.
            if (launcher > 0 && ::kill(launcher, SIGTERM) == 0)
                TestEnvironment::waitUntil([&] { return hasEnded(launcher); },
                                           std::chrono::seconds(5));
        }
        // connectToBus returns the existing connection when its name is already in use. Left open,
        // these would give the next test the old app's buses whatever address it passed.
        QDBusConnection::disconnectFromBus(busName("app"));
        QDBusConnection::disconnectFromBus(busName("a11y"));
    }
    // A copy's destructor would end the launcher and close the shared connections while the other
    // object still used them.
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    // Everything on screen now, depth first.
    std::vector<Element> showing() {
        std::vector<Element> found;
        // No accessibility bus yet means an empty result, not a failure, so waitFor can simply
        // poll again.
        if (!connect())
            return found;
        const QString root = QStringLiteral("/org/a11y/atspi/accessible/root");
        // The registry's children are applications and theirs are the windows. Neither the
        // registry nor the applications appear in the result; the null window name tells walk that
        // it is at the top.
        for (const auto& [app, appPath] :
             children(QStringLiteral("org.a11y.atspi.Registry"), root)) {
            for (const auto& [service, window] : children(app, appPath))
                walk(service, window, QString(), found);
        }
        return found;
    }

    // The element on screen with that name and role, once there is one.
    std::optional<Element> waitFor(const QString& name, const QString& role,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::optional<Element> element;
        // Each poll walks the tree afresh and takes the first match in depth-first order. If the
        // time runs out, the result stays empty.
        TestEnvironment::waitUntil(
            [&] {
                for (const Element& e : showing()) {
                    if (e.name == name && e.role == role) {
                        element = e;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return element;
    }

    // The names on screen, in every window or in the window of that name.
    QStringList names(const std::optional<QString>& window = std::nullopt) {
        QStringList found;
        for (const Element& e : showing()) {
            if ((!window || e.window == *window) && !e.name.isEmpty())
                found << e.name;
        }
        return found;
    }

private:
    // Gone, or a zombie that is no one's to reap here.
    static bool hasEnded(pid_t pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        // The state letter follows the command name, which is in parentheses and may itself
        // contain some, hence the last one. In "812 (a) b) Z 1" it is at index 9, and index 11
        // holds the Z.
        const qsizetype end = line.lastIndexOf(')');
        // With no parenthesis there was nothing to read, as when the process goes between open and
        // read, so that counts as ended too.
        return end < 0 || line.mid(end + 2, 1) == "Z";
    }

    static QString busName(const char* which) {
        return QStringLiteral("accessible-tree-") + QString::fromLatin1(which);
    }

    bool connect() {
        // Once made, the connection is kept for the object's life; later calls only report whether
        // it still holds.
        if (m_a11y)
            return m_a11y->isConnected();
        QDBusConnection bus = QDBusConnection::connectToBus(m_appBus, busName("app"));
        const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        // Returning before m_a11y is set lets the next query ask for the address again.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        m_a11y =
            QDBusConnection::connectToBus(reply.arguments().first().toString(), busName("a11y"));
        return m_a11y->isConnected();
    }

    // Needs connect to have succeeded, since m_a11y is dereferenced unchecked. Errors come back as
    // the reply, for the caller to examine.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return m_a11y->call(message);
    }

    std::vector<std::pair<QString, QString>> children(const QString& service, const QString& path) {
        std::vector<std::pair<QString, QString>> list;
        const QDBusMessage reply = call(service, path, QStringLiteral("org.a11y.atspi.Accessible"),
                                        QStringLiteral("GetChildren"));
        // A widget that goes away in the middle of a walk answers with an error and is treated as
        // having no children.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return list;
        // The reply is an array of structures, which Qt leaves undecoded, so it is read by hand.
        // Each child carries its own service name, as it need not be on its parent's connection.
        const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QString childService;
            QDBusObjectPath childPath;
            argument.beginStructure();
            argument >> childService >> childPath;
            argument.endStructure();
            list.emplace_back(childService, childPath.path());
        }
        argument.endArray();
        return list;
    }

    bool isShowing(const QString& service, const QString& path) {
        const QDBusMessage reply = call(service, path, QStringLiteral("org.a11y.atspi.Accessible"),
                                        QStringLiteral("GetState"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        QList<uint> words;
        const QVariant value = reply.arguments().first();
        // The state words may arrive still undecoded or already as a list, so both forms are read.
        if (value.canConvert<QDBusArgument>()) {
            const QDBusArgument argument = value.value<QDBusArgument>();
            argument >> words;
        } else {
            words = value.value<QList<uint>>();
        }
        // States are numbered bits spread over 32-bit words. Number 25 falls in the first word, so
        // a first word of 0x02000000 means showing and nothing else.
        constexpr uint showingBit = 1u << 25;
        return !words.isEmpty() && (words.first() & showingBit);
    }

    void walk(const QString& service, const QString& path, const QString& window,
              std::vector<Element>& found) {
        // A hidden element ends the descent, so its whole subtree is left out without being asked.
        if (!isShowing(service, path))
            return;
        Element element;
        const QDBusMessage name = call(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
            {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        // The Properties interface wraps the value in a variant, which has to be unwrapped before
        // it can be read as text.
        if (!name.arguments().isEmpty())
            element.name = name.arguments().first().value<QDBusVariant>().variant().toString();
        const QDBusMessage role = call(service, path, QStringLiteral("org.a11y.atspi.Accessible"),
                                       QStringLiteral("GetRoleName"));
        if (!role.arguments().isEmpty())
            element.role = role.arguments().first().toString();
        // The argument must be an unsigned integer to match the method's signature; 0 selects
        // screen coordinates, not window ones.
        const QDBusMessage extents =
            call(service, path, QStringLiteral("org.a11y.atspi.Component"),
                 QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))}); // screen
        if (!extents.arguments().isEmpty()) {
            const QDBusArgument argument = extents.arguments().first().value<QDBusArgument>();
            int x = 0, y = 0, width = 0, height = 0;
            argument.beginStructure();
            argument >> x >> y >> width >> height;
            argument.endStructure();
            element.extents = QRect(x, y, width, height);
        }
        // At the top, the element is the window and gives its own name; below that, the name is
        // handed down unchanged.
        element.window = window.isNull() ? element.name : window;
        // Added before its children are visited, which puts each parent ahead of its descendants.
        found.push_back(element);
        for (const auto& [childService, child] : children(service, path))
            walk(childService, child, element.window, found);
    }

    QString m_appBus;
    // Empty until the session bus has given the accessibility bus's address.
    std::optional<QDBusConnection> m_a11y;
};
