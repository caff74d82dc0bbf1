/*
 * Answers two questions about the X display without linking any X library here. displayAnswers()
 * parses $DISPLAY and tries a plain socket connection, local or TCP, which it closes at once.
 * screens() calls a function looked up in a module that is loaded on first use, and converts its
 * plain C structs to ScreenGeometry's type. The two paths share no state, so neither has to run
 * before the other.
 */
#include "platform/X11ScreensModule.h"

#include "platform/Module.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace X11ScreensModule {
namespace {

bool connectsUnix(const QByteArray& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    // With >=, a path keeps one byte for its terminating NUL, which the zeroed struct supplies.
    if (std::size_t(path.size()) + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), std::size_t(path.size()));
    // An abstract name starts with a NUL and ends where the length says, while a path counts its
    // final NUL. For "/tmp/.X11-unix/X0", 17 characters, both forms add 18 to the offset.
    const socklen_t length =
        socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return connected;
}

// An X server over TCP (ssh forwards displays as localhost:10), within a short bound.
bool connectsTcp(const QByteArray& host, int display) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Display 10 becomes port 6010.
    if (::getaddrinfo(host.constData(), QByteArray::number(6000 + display).constData(), &hints,
                      &found) != 0)
        return false;
    bool connected = false;
    for (addrinfo* a = found; a && !connected; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            // A refused connection also wakes poll(), so SO_ERROR has to tell success from
            // failure. The two seconds apply to each address tried.
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            connected = ::poll(&p, 1, 2000) == 1 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return connected;
}

using Entry = int (*)(PinwhistleScreen*, int);

Entry entry() {
    // A failed load is remembered too: the static is set once, and later calls return the same
    // null.
    static const Entry loaded = [] {
        void* module = Module::open(QStringLiteral("libpinwhistle-x11.so"));
        return module ? reinterpret_cast<Entry>(::dlsym(module, "pinwhistle_x11_screens"))
                      : nullptr;
    }();
    return loaded;
}

} // namespace

std::vector<ScreenGeometry::Screen> screens() {
    std::vector<ScreenGeometry::Screen> result;
    const Entry read = entry();
    if (!read)
        return result;
    PinwhistleScreen found[16];
    // The module may report more screens than fit: with 20, the first 16 are used. A negative
    // count yields an empty list.
    const int count = std::min(read(found, 16), 16);
    for (int i = 0; i < count; ++i) {
        const double* f = found[i].frame;
        const double* v = found[i].visible;
        result.push_back({QRectF(f[0], f[1], f[2], f[3]), QRectF(v[0], v[1], v[2], v[3])});
    }
    return result;
}

bool displayAnswers() {
    // "[host]:display[.screen]"; a host of "" or "unix" is this machine's socket.
    const QByteArray name = qgetenv("DISPLAY");
    if (name.startsWith('/'))
        return connectsUnix(name, false);
    // The last colon separates host from display, so earlier colons stay in the host.
    // "localhost:10.0" gives "localhost" and 10.
    const qsizetype colon = name.lastIndexOf(':');
    if (colon < 0)
        return false;
    const QByteArray host = name.left(colon);
    bool ok = false;
    QByteArray number = name.mid(colon + 1);
    if (const qsizetype dot = number.indexOf('.'); dot >= 0)
        number.truncate(dot);
    const int display = number.toInt(&ok);
    if (!ok || display < 0)
        return false;
    if (host.isEmpty() || host == "unix") {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(display);
        return connectsUnix(socket, true) || connectsUnix(socket, false);
    }
    return connectsTcp(host, display);
}

} // namespace X11ScreensModule
