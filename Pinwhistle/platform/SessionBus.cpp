/*
 * Finds the session bus's socket, logs in over it and makes blocking method calls, building and
 * reading the wire format by hand. Connection::open walks the addresses from socketPaths, does the
 * text handshake and says Hello. After that each call turns a Call into bytes through message and
 * Writer, sends them, and reads whole messages through receive and parse until one answers its
 * serial. The socket is non-blocking, so waiting happens in poll, against a deadline fixed when
 * open or call starts. A Connection keeps its serial counter and unread bytes between calls
 * without a lock, so only one thread at a time may use it.
 */
#include "platform/SessionBus.h"

#include <QFile>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace SessionBus {
namespace {

using Clock = std::chrono::steady_clock;

// Message types and the flag as the D-Bus format numbers them; they travel in the second and third
// bytes of a message.
constexpr char methodCall = 1;
constexpr char methodReturn = 2;
constexpr char errorMessage = 3;
constexpr char noAutoStart = 0x2;

// Codes that stand before each header field's value; the protocol fixes the numbers, so they must
// not be reordered.
enum HeaderField : char {
    fieldPath = 1,
    fieldInterface = 2,
    fieldMember = 3,
    fieldErrorName = 4,
    fieldReplySerial = 5,
    fieldDestination = 6,
    fieldSignature = 8,
};

// "%2f" and the like in an address value.
QByteArray unescaped(const QByteArray& value) {
    return QByteArray::fromPercentEncoding(value);
}

// The socket one unix address names; none for other kinds and for listen-only forms.
std::optional<QByteArray> unixSocket(const QByteArray& address) {
    if (!address.startsWith("unix:"))
        return std::nullopt;
    // The first key that yields a socket wins: "unix:path=/run/user/1000/bus,guid=ab" returns at
    // "path" and never looks at "guid".
    for (const QByteArray& pair : address.mid(5).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = pair.left(equals);
        // Decoding comes after the splitting, so a comma or equals sign written as "%2c" or "%3d"
        // stays part of the value.
        const QByteArray value = unescaped(pair.mid(equals + 1));
        if (key == "path")
            return value;
        // The leading NUL is how Linux marks a name in the abstract namespace, which has no file
        // behind it.
        if (key == "abstract")
            return QByteArray(1, '\0') + value;
        if (key == "runtime" && value == "yes") {
            const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
            if (!runtime.isEmpty())
                return runtime + "/bus";
        }
    }
    return std::nullopt;
}

int connectTo(const QByteArray& socketPath, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as the whole array is refused too, since its terminating NUL would not fit.
    if (std::size_t(socketPath.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    // A file path counts its terminating NUL. An abstract name must not, because there every
    // counted byte is part of the name and one more would name a different socket.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + socketPath.size() +
                                       (socketPath.startsWith('\0') ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return fd;
    if (errno == EINPROGRESS || errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        int error = 0;
        socklen_t size = sizeof error;
        if (left.count() > 0 && ::poll(&p, 1, int(left.count())) == 1 &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}

// Writes values in the bus's marshalling, little-endian, aligned from the message's start.
class Writer {
public:
    void align(int boundary) {
        while (m_bytes.size() % boundary)
            m_bytes.append('\0');
    }
    void byte(char b) { m_bytes.append(b); }
    void u32(quint32 v) {
        // Numbers sit at multiples of four. With 5 bytes written, three zero bytes go in first and
        // the number starts at 8.
        align(4);
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((v >> (8 * i)) & 0xFF));
    }
    void string(const QString& s) { stringBytes(s.toUtf8()); }
    // The length leaves out the terminating NUL, which is written all the same; Reader::string
    // adds it back when it steps over the value.
    void stringBytes(const QByteArray& utf8) {
        u32(quint32(utf8.size()));
        m_bytes.append(utf8);
        m_bytes.append('\0');
    }
    // Unlike a string, a signature has a single length byte and needs no alignment.
    void signature(const QByteArray& s) {
        byte(char(s.size()));
        m_bytes.append(s);
        m_bytes.append('\0');
    }
    // An array's length goes first; it is filled in once its elements are written.
    qsizetype beginArray(int elementBoundary) {
        u32(0);
        const qsizetype lengthAt = m_bytes.size() - 4;
        // The padding before the first element is written even for an empty array, as the format
        // requires.
        align(elementBoundary);
        return lengthAt;
    }
    void endArray(qsizetype lengthAt, int elementBoundary) {
        // Finds the first element again by the same rounding as beginArray, so both need the same
        // boundary. The padding is not part of the length: with the length at 12 and a boundary of
        // 8, counting starts at 16.
        qsizetype start = lengthAt + 4;
        while (start % elementBoundary)
            ++start;
        const quint32 length = quint32(m_bytes.size() - start);
        for (int i = 0; i < 4; ++i)
            m_bytes[lengthAt + i] = char((length >> (8 * i)) & 0xFF);
    }
    const QByteArray& bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

// Writes one field as a struct: its code, then a variant made of a type signature and the value.
// Object paths and strings are marshalled alike, so this serves both "o" and "s".
void headerField(Writer& w, HeaderField code, const QByteArray& type, const QString& value) {
    w.align(8);
    w.byte(code);
    w.signature(type);
    w.string(value);
}

QByteArray message(const Call& call, quint32 serial) {
    // The body gets its own Writer because the header must state its size and types. Its alignment
    // still holds once appended, since the header is padded to 8, the largest boundary used here.
    Writer body;
    QByteArray types;
    for (const Argument& a : call.arguments) {
        switch (a.kind) {
        case Argument::Kind::string:
            types += 's';
            body.string(a.text);
            break;
        case Argument::Kind::strings: {
            types += "as";
            const qsizetype at = body.beginArray(4);
            for (const QString& s : a.texts)
                body.string(s);
            body.endArray(at, 4);
            break;
        }
        case Argument::Kind::emptyDictionary: {
            types += "a{sv}";
            const qsizetype at = body.beginArray(8);
            body.endArray(at, 8);
            break;
        }
        }
    }
    Writer w;
    // 'l' declares little-endian numbers, the order in which Writer::u32 puts them.
    w.byte('l');
    w.byte(methodCall);
    w.byte(noAutoStart);
    w.byte(1); // protocol version
    w.u32(quint32(body.size()));
    w.u32(serial);
    const qsizetype fields = w.beginArray(8);
    headerField(w, fieldPath, "o", call.path);
    if (!call.interface.isEmpty())
        headerField(w, fieldInterface, "s", call.interface);
    headerField(w, fieldMember, "s", call.member);
    headerField(w, fieldDestination, "s", call.destination);
    // A call without arguments has an empty body and needs no signature field. The value is itself
    // a signature, with a one-byte length, so headerField cannot write it.
    if (!types.isEmpty()) {
        w.align(8);
        w.byte(fieldSignature);
        w.signature("g");
        w.signature(types);
    }
    // The array is closed before the padding that follows, so that its length covers the fields
    // alone.
    w.endArray(fields, 8);
    w.align(8);
    return w.bytes() + body.bytes();
}

// Reads the values of a received message, in its own byte order.
class Reader {
public:
    // Keeps a reference, so the bytes must outlive the reader.
    Reader(const QByteArray& bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_big(bigEndian) {}
    // May step past the end; false then tells that nothing is left to read at that boundary.
    bool align(int boundary) {
        while (m_at % boundary)
            ++m_at;
        return m_at <= m_bytes.size();
    }
    std::optional<quint32> u32() {
        if (!align(4) || m_at + 4 > m_bytes.size())
            return std::nullopt;
        quint32 v = 0;
        for (int i = 0; i < 4; ++i) {
            // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and spoil
            // the higher bits.
            const auto b = quint32(static_cast<unsigned char>(m_bytes[m_at + i]));
            v |= m_big ? b << (8 * (3 - i)) : b << (8 * i);
        }
        m_at += 4;
        return v;
    }
    std::optional<char> byte() {
        if (m_at >= m_bytes.size())
            return std::nullopt;
        return m_bytes[m_at++];
    }
    std::optional<QByteArray> string() {
        const std::optional<quint32> length = u32();
        // The extra byte is the terminating NUL, which the length does not count.
        if (!length || m_at + qsizetype(*length) + 1 > m_bytes.size())
            return std::nullopt;
        const QByteArray s = m_bytes.mid(m_at, qsizetype(*length));
        m_at += qsizetype(*length) + 1;
        return s;
    }
    std::optional<QByteArray> signature() {
        const std::optional<char> length = byte();
        // A missing length byte becomes -1, so that one test below rejects it together with a
        // value that runs past the end.
        const qsizetype n = length ? qsizetype(static_cast<unsigned char>(*length)) : -1;
        if (n < 0 || m_at + n + 1 > m_bytes.size())
            return std::nullopt;
        const QByteArray s = m_bytes.mid(m_at, n);
        m_at += n + 1;
        return s;
    }
    qsizetype position() const { return m_at; }
    void seek(qsizetype at) { m_at = at; }

private:
    const QByteArray& m_bytes;
    bool m_big;
    qsizetype m_at = 0;
};

// Holds just what Connection::call needs to match an answer and report it; a field stays empty
// when the message did not carry it.
struct Received {
    char type = 0;
    std::optional<quint32> replySerial;
    QByteArray errorName;
    QByteArray signature;
    std::optional<quint32> firstNumber;
    std::optional<QByteArray> firstString;
};

// Walks the header fields, then reads at most the first value of the body. None means the message
// is malformed.
std::optional<Received> parse(const QByteArray& bytes) {
    if (bytes.size() < 16)
        return std::nullopt;
    const bool big = bytes[0] == 'B';
    Reader r(bytes, big);
    Received out;
    out.type = bytes[1];
    // The fixed part is 16 bytes: four single bytes, then the body length at 4, the serial at 8
    // and the length of the fields at 12.
    r.seek(4);
    const std::optional<quint32> bodyLength = r.u32();
    r.u32(); // serial
    const std::optional<quint32> fieldsLength = r.u32();
    if (!bodyLength || !fieldsLength)
        return std::nullopt;
    const qsizetype fieldsEnd = 16 + qsizetype(*fieldsLength);
    while (r.position() < fieldsEnd) {
        r.align(8);
        const std::optional<char> code = r.byte();
        const std::optional<QByteArray> type = r.signature();
        if (!code || !type)
            return std::nullopt;
        // Values of fields nobody asks for are read as well, because that is what moves the reader
        // on to the next field.
        if (*type == "u") {
            const std::optional<quint32> v = r.u32();
            if (!v)
                return std::nullopt;
            if (*code == fieldReplySerial)
                out.replySerial = v;
        } else if (*type == "s" || *type == "o") {
            const std::optional<QByteArray> v = r.string();
            if (!v)
                return std::nullopt;
            if (*code == fieldErrorName)
                out.errorName = *v;
        } else if (*type == "g") {
            const std::optional<QByteArray> v = r.signature();
            if (!v)
                return std::nullopt;
            if (*code == fieldSignature)
                out.signature = *v;
        } else {
            return std::nullopt; // no other kind of header field exists
        }
    }
    r.seek(fieldsEnd);
    r.align(8);
    // A boolean travels as a 32-bit number, so one read serves "b" and "u".
    if (out.signature.startsWith('b') || out.signature.startsWith('u'))
        out.firstNumber = r.u32();
    else if (out.signature.startsWith('s'))
        out.firstString = r.string();
    return out;
}

// Never negative, because poll takes a negative timeout as waiting without end. After the deadline
// it gives 0, which still lets poll report what is already there.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

std::vector<QByteArray> socketPaths() {
    std::vector<QByteArray> paths;
    // When set, the variable decides alone: if none of its addresses can be used the list stays
    // empty, and the runtime folder is not tried.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        for (const QByteArray& address : qgetenv("DBUS_SESSION_BUS_ADDRESS").split(';')) {
            if (std::optional<QByteArray> path = unixSocket(address.trimmed()))
                paths.push_back(*path);
        }
        return paths;
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &st) == 0 &&
        S_ISSOCK(st.st_mode))
        paths.push_back(runtime + "/bus");
    return paths;
}

// Takes ownership of the descriptor, which the destructor closes.
Connection::Connection(int fd)
    : m_fd(fd) {}

Connection::~Connection() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Connection::send(const QByteArray& bytes, Clock::time_point deadline) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(m_fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, millisecondsUntil(deadline)) == 1)
                continue;
        }
        return false;
    }
    return true;
}

std::optional<QByteArray> Connection::receive(Clock::time_point deadline) {
    for (;;) {
        // Bytes already read are looked at first, since one recv may bring several messages and
        // poll would not report those again.
        if (m_pending.size() >= 16) {
            const bool big = m_pending[0] == 'B';
            Reader r(m_pending, big);
            r.seek(4);
            const quint32 body = r.u32().value_or(0);
            r.seek(12);
            const quint32 fields = r.u32().value_or(0);
            qsizetype total = 16 + qsizetype(fields);
            // The header is padded to 8 before the body: 61 bytes of fields give 77, rounded up to
            // 80, and a body of 4 makes 84 in all.
            total = (total + 7) / 8 * 8 + qsizetype(body);
            if (m_pending.size() >= total) {
                QByteArray whole = m_pending.left(total);
                m_pending.remove(0, total);
                return whole;
            }
        }
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero means that the bus closed the connection.
        if (n <= 0)
            return std::nullopt;
        m_pending.append(buffer, n);
    }
}

std::unique_ptr<Connection> Connection::open(std::chrono::milliseconds timeout) {
    // One deadline covers all the addresses and steps below, so time spent on the first socket is
    // missing for the next.
    const Clock::time_point deadline = Clock::now() + timeout;
    for (const QByteArray& path : socketPaths()) {
        const int fd = connectTo(path, deadline);
        if (fd < 0)
            continue;
        // From here the connection owns the descriptor, so each `continue` below also closes it.
        std::unique_ptr<Connection> c(new Connection(fd));
        // The user id goes out as the hex of its decimal digits: 1000 becomes "31303030".
        const QByteArray uid = QByteArray::number(qulonglong(::getuid())).toHex();
        // The protocol wants a single NUL byte before the first command.
        if (!c->send(QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n", deadline))
            continue;
        // The answer to AUTH is one line; nothing else arrives before BEGIN.
        QByteArray line;
        while (!line.contains("\r\n") && line.size() < 512) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, millisecondsUntil(deadline)) != 1)
                break;
            char buffer[512];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                break;
            line.append(buffer, n);
        }
        if (!line.startsWith("OK ") || !c->send("BEGIN\r\n", deadline))
            continue;
        // The bus accepts no other call until Hello has given the connection its name.
        const Reply hello =
            c->call({QStringLiteral("org.freedesktop.DBus"),
                     QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus"),
                     QStringLiteral("Hello"),
                     {}},
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
        if (hello.kind == Reply::Kind::returned)
            return c;
    }
    return nullptr;
}

Reply Connection::call(const Call& call, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    // The first serial is 1, as the protocol does not allow 0. A new one for each call also keeps
    // a late answer to a timed-out call from being taken for this one's.
    const quint32 serial = ++m_serial;
    // Starts out as noBus, which is what the early returns below report.
    Reply reply;
    if (!send(message(call, serial), deadline))
        return reply; // the bus went away
    for (;;) {
        const std::optional<QByteArray> bytes = receive(deadline);
        if (!bytes) {
            // receive does not say why it gave up, so the clock tells a passed deadline from a
            // lost connection.
            reply.kind = Clock::now() >= deadline ? Reply::Kind::timedOut : Reply::Kind::noBus;
            return reply;
        }
        const std::optional<Received> m = parse(*bytes);
        if (!m)
            return reply;
        // A message without a reply serial compares unequal to any number and is skipped here too.
        if (m->replySerial != serial || (m->type != methodReturn && m->type != errorMessage))
            continue; // a signal, such as NameAcquired after Hello
        if (m->type == methodReturn) {
            reply.kind = Reply::Kind::returned;
            reply.number = m->firstNumber;
        } else {
            reply.kind = Reply::Kind::error;
            reply.errorName = QString::fromUtf8(m->errorName);
            if (m->firstString)
                reply.errorMessage = QString::fromUtf8(*m->firstString);
        }
        return reply;
    }
}

namespace {

// The values follow the order of the fields in Call.
Call busCall(const QString& member, const QString& name) {
    return {QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"),
            member,
            {Argument::string(name)}};
}

} // namespace

// None means that the bus gave no usable answer, which callers must keep apart from a plain "no
// owner".
std::optional<bool> nameHasOwner(Connection& connection, const QString& name,
                                 std::chrono::milliseconds timeout) {
    const Reply reply = connection.call(busCall(QStringLiteral("NameHasOwner"), name), timeout);
    if (reply.kind != Reply::Kind::returned || !reply.number)
        return std::nullopt;
    return *reply.number != 0;
}

// A name without an owner makes the bus answer with an error, which gives none here.
std::optional<quint32> ownerProcessId(Connection& connection, const QString& name,
                                      std::chrono::milliseconds timeout) {
    const Reply reply =
        connection.call(busCall(QStringLiteral("GetConnectionUnixProcessID"), name), timeout);
    if (reply.kind != Reply::Kind::returned)
        return std::nullopt;
    return reply.number;
}

} // namespace SessionBus
