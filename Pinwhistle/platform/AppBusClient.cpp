// The sending side of the app's bus presence, spoken through SessionBus: the command line and a
// second start load neither QtDBus nor libdbus for it, and never start a bus.
#include "platform/AppBus.h"
#include "platform/SessionBus.h"

#include <QFileInfo>

#include <mutex>

namespace AppBus {
namespace {

constexpr std::chrono::milliseconds busQueryTimeout{2000};

// One connection for the whole process, opened on first use; none while there is no bus.
struct Shared {
    std::mutex mutex;
    std::unique_ptr<SessionBus::Connection> connection;
};

Shared& shared() {
    static Shared s;
    return s;
}

SessionBus::Connection* connection(std::unique_lock<std::mutex>&) {
    Shared& s = shared();
    if (!s.connection)
        s.connection = SessionBus::Connection::open(busQueryTimeout);
    return s.connection.get();
}

SendResult call(const QString& method, std::vector<SessionBus::Argument> arguments,
                std::chrono::milliseconds timeout) {
    SendResult result;
    std::unique_lock lock(shared().mutex);
    SessionBus::Connection* bus = connection(lock);
    if (!bus) {
        result.error = QStringLiteral("no session bus");
        return result;
    }
    const SessionBus::Reply reply =
        bus->call({serviceName, objectPath, interfaceName, method, std::move(arguments)}, timeout);
    switch (reply.kind) {
    case SessionBus::Reply::Kind::returned:
        result.delivered = true;
        break;
    case SessionBus::Reply::Kind::timedOut:
        // The message went out; an app that does not answer in time is no failure.
        result.delivered = true;
        result.timedOut = true;
        break;
    case SessionBus::Reply::Kind::error:
        result.error = reply.errorMessage.isEmpty() ? reply.errorName : reply.errorMessage;
        break;
    case SessionBus::Reply::Kind::noBus:
        result.error = QStringLiteral("the session bus went away");
        shared().connection.reset();
        break;
    }
    return result;
}

} // namespace

bool isRunning() {
    std::unique_lock lock(shared().mutex);
    SessionBus::Connection* bus = connection(lock);
    return bus && SessionBus::nameHasOwner(*bus, serviceName, busQueryTimeout).value_or(false);
}

std::optional<QString> ownerExecutable() {
    std::unique_lock lock(shared().mutex);
    SessionBus::Connection* bus = connection(lock);
    if (!bus)
        return std::nullopt;
    const std::optional<quint32> pid =
        SessionBus::ownerProcessId(*bus, serviceName, busQueryTimeout);
    if (!pid || *pid == 0)
        return std::nullopt;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(*pid)).symLinkTarget();
    if (exe.isEmpty())
        return std::nullopt;
    return exe;
}

SendResult openURLs(const QStringList& urls, std::chrono::milliseconds timeout) {
    return call(QStringLiteral("Open"),
                {SessionBus::Argument::strings(urls), SessionBus::Argument::emptyDictionary()},
                timeout);
}

SendResult activate(std::chrono::milliseconds timeout) {
    return call(QStringLiteral("Activate"), {SessionBus::Argument::emptyDictionary()}, timeout);
}

} // namespace AppBus
