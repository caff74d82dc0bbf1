/*
 * Carries a signal out of the handler, where few calls are allowed, into Qt's event loop. The
 * handler writes the signal number as one byte to a socket pair; a notifier on the other end reads
 * it and calls the callback. The pair and notifier are set up before the handlers, so an early
 * signal has somewhere to go.
 */
#include "platform/UnixSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace UnixSignals {
namespace {
int pipeFds[2] = {-1, -1};

void writeSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &byte, 1);
}
} // namespace

void onTermination(std::function<void(int signal)> handler) {
    if (pipeFds[0] < 0) {
        // The write end is then made non-blocking, since a full buffer must not stall a signal
        // handler.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0)
            return;
        ::fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
    }
    auto* notifier =
        new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [handler = std::move(handler)] {
                         unsigned char byte = 0;
                         if (::read(pipeFds[0], &byte, 1) == 1)
                             handler(int(byte));
                     });
    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace UnixSignals
