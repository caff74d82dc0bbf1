/*
 * Tests how SessionBus finds the session bus, connects to it and calls methods on it. Environment
 * variables steer the search, so each test sets them for its own scope and restores them
 * afterwards. The connection test starts a private daemon and points the address variable at it,
 * which keeps the user's real bus out of the test.
 */
#include "platform/SessionBus.h"

#include "support/PrivateBus.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

}

// Stands outside the unnamed namespace because GoogleTest finds it by the namespace of QString,
// the global one.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Sets (or, with none, removes) an environment variable for one scope.
class ScopedVariable {
public:
    // The old value is saved in the initializer list, before the body overwrites it. An unset
    // variable is saved as none, so the destructor removes it again instead of leaving it empty.
    ScopedVariable(const char* name, const std::optional<QByteArray>& value)
        : m_name(name)
        , m_saved(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(name, value);
    }
    ~ScopedVariable() { set(m_name, m_saved); }

private:
    static void set(const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Keeps the pointer without copying the text, so the name must outlive the object, as a string
    // literal does.
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

TEST(SessionBusTest, TheBusIsFoundFromItsAddressAndNeverStarted) {
    QTemporaryDir runtime;
    // An empty folder replaces the real runtime folder, so a bus of the running session cannot
    // turn up in the results.
    const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const struct {
        const char* address; // none: the variable is not set
        std::vector<QByteArray> sockets;
    } rows[] = {
        {"unix:path=/run/user/1000/bus", {"/run/user/1000/bus"}},
        {"unix:abstract=/tmp/dbus-Ab3,guid=1f", {QByteArray(1, '\0') + "/tmp/dbus-Ab3"}},
        {"unix:path=/tmp/with%20space", {"/tmp/with space"}},
        {"tcp:host=localhost,port=1;unix:path=/tmp/b", {"/tmp/b"}},
        {"autolaunch:", {}},
        {"disabled:", {}},
        {"unix:tmpdir=/tmp", {}},
        {"", {}},
    };
    for (const auto& row : rows) {
        const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", QByteArray(row.address));
        // Only unix entries with a path or an abstract name yield sockets. An abstract one starts
        // with a NUL byte, %20 is decoded to a space, the guid is left out, and a tcp entry is
        // skipped in favour of the one after it.
        EXPECT_EQ(SessionBus::socketPaths(), row.sockets) << row.address;
    }
    const ScopedVariable none("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    EXPECT_TRUE(SessionBus::socketPaths().empty()) << "no $XDG_RUNTIME_DIR/bus yet";
    // The user's bus at $XDG_RUNTIME_DIR/bus, as systemd sets it up.
    const QByteArray bus = QFile::encodeName(runtime.path()) + "/bus";
    // Zeroed first, so the copied path is followed by a NUL; the path has to be shorter than
    // sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bus.constData(), std::size_t(bus.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file, and closing the descriptor does not delete it. The search
    // therefore finds the path, while a connection is refused because nobody listens.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_EQ(SessionBus::socketPaths(), std::vector<QByteArray>{bus});
    EXPECT_EQ(SessionBus::Connection::open(1s), nullptr) << "nothing listens there";
}

TEST(SessionBusTest, AConnectionAsksTheBusAndCallsMethods) {
    PrivateBus daemon;
    ASSERT_TRUE(daemon.isValid());
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", daemon.address().toUtf8());
    // Declared after the daemon, so the connection is closed before the daemon goes away.
    const std::unique_ptr<SessionBus::Connection> bus = SessionBus::Connection::open(5s);
    ASSERT_NE(bus, nullptr);
    // The bus owns this name itself, which makes it a sure positive case without another service.
    EXPECT_EQ(SessionBus::nameHasOwner(*bus, "org.freedesktop.DBus", 5s), true);
    EXPECT_EQ(SessionBus::nameHasOwner(*bus, "com.example.Nobody", 5s), false);
    const std::optional<quint32> pid = SessionBus::ownerProcessId(*bus, "org.freedesktop.DBus", 5s);
    ASSERT_TRUE(pid);
    EXPECT_GT(*pid, 0u);
    EXPECT_FALSE(SessionBus::ownerProcessId(*bus, "com.example.Nobody", 5s));

    // A call to a name nobody owns is refused by the bus, which starts no service for it (an
    // auto-starting call would be answered ServiceUnknown).
    const SessionBus::Reply refused =
        bus->call({"com.example.Nobody",
                   "/com/example/Nobody",
                   "org.freedesktop.Application",
                   "Open",
                   {SessionBus::Argument::strings({"pinwhistle://tidy", "é"}),
                    SessionBus::Argument::emptyDictionary()}},
                  5s);
    // A refusal comes back as a reply of kind error with name and text, so callers have to look at
    // the kind before they use the result.
    EXPECT_EQ(refused.kind, SessionBus::Reply::Kind::error);
    EXPECT_EQ(refused.errorName, QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"));
    EXPECT_FALSE(refused.errorMessage.isEmpty());
}

TEST(SessionBusTest, NoBusGivesNoConnection) {
    // Here even the socket file is absent, unlike the bound but silent socket above; both end in a
    // null connection.
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/nonexistent"));
    EXPECT_EQ(SessionBus::Connection::open(1s), nullptr);
}

} // namespace
