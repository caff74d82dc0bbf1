/*
 * Binds the app's three calls to the session bus and drains standard input with plain POSIX reads.
 */
#include "cli/CLIAppLink.h"

#include "platform/AppBus.h"

#include <cerrno>
#include <unistd.h>

AppLink AppLink::system() {
    AppLink link;
    link.isRunning = [] { return AppBus::isRunning(); };
    link.location = [] { return AppBus::ownerExecutable(); };
    link.open = [](const QString& url, std::chrono::milliseconds timeout) {
        const AppBus::SendResult result = AppBus::openURLs({url}, timeout);
        return Sent{result.error};
    };
    return link;
}

QByteArray readStandardInput() {
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            continue;
        }
        // A signal may interrupt the read before any byte arrives, so it is retried. End of input
        // and other errors alike return what was gathered.
        if (n < 0 && errno == EINTR)
            continue;
        return bytes;
    }
}
