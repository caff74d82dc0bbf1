#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// A small client of the session bus that speaks the D-Bus wire protocol itself: what the command
// line and a second start of the app need (is a name owned, by which process, one method call)
// without loading QtDBus or libdbus. It never starts a bus: an address of "autolaunch:" or none
// at all means there is no bus. It never starts a service either (calls carry NO_AUTO_START).
namespace SessionBus {

// The sockets the session bus may listen on, in the order to try: the unix addresses of
// $DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when that socket exists. Empty when there
// is no bus to reach (no address, only "autolaunch:", or kinds this client does not speak).
// Abstract socket names begin with a NUL character.
std::vector<QByteArray> socketPaths();

// A value of a call's body: a string, an array of strings, or an empty string-to-variant
// dictionary (the "platform data" of org.freedesktop.Application).
struct Argument {
    enum class Kind { string, strings, emptyDictionary } kind = Kind::string;
    QString text;
    QStringList texts;

    static Argument string(QString s) { return {Kind::string, std::move(s), {}}; }
    static Argument strings(QStringList list) { return {Kind::strings, {}, std::move(list)}; }
    static Argument emptyDictionary() { return {Kind::emptyDictionary, {}, {}}; }
};

struct Call {
    QString destination;
    QString path;
    QString interface;
    QString member;
    std::vector<Argument> arguments;
};

struct Reply {
    enum class Kind { returned, error, timedOut, noBus } kind = Kind::noBus;
    QString errorName;
    QString errorMessage; // the error's first string argument, when it has one
    // The first value of a returned body, when it is a boolean or an unsigned integer.
    std::optional<quint32> number;
};

// One authenticated connection to the bus.
class Connection {
public:
    // Connects, authenticates as this user and says Hello, each step within `timeout`. None
    // when there is no bus or it does not answer.
    static std::unique_ptr<Connection> open(std::chrono::milliseconds timeout);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends the call and waits at most `timeout` for its answer.
    Reply call(const Call& call, std::chrono::milliseconds timeout);

private:
    explicit Connection(int fd);
    bool send(const QByteArray& bytes, std::chrono::steady_clock::time_point deadline);
    // The next whole message, or none when the deadline passes or the bus goes away.
    std::optional<QByteArray> receive(std::chrono::steady_clock::time_point deadline);

    int m_fd = -1;
    quint32 m_serial = 0;
    QByteArray m_pending; // bytes read past the last whole message
};

// The bus's own calls, on `connection`.
std::optional<bool> nameHasOwner(Connection& connection, const QString& name,
                                 std::chrono::milliseconds timeout);
std::optional<quint32> ownerProcessId(Connection& connection, const QString& name,
                                      std::chrono::milliseconds timeout);

} // namespace SessionBus
