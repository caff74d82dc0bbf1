#pragma once

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread (through a self-pipe), so
// that a terminated app shuts down through its normal path and exits 0.
namespace UnixSignals {
void onTermination(std::function<void(int signal)> handler);
}
