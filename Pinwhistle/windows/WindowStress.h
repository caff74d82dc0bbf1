#pragma once

#include "platform/Clock.h"

#include <QString>

#include <functional>

class StickyWindowManager;
class VaultManager;

// A developer harness that times the note windows in place of the session's reopening: the
// restore of every open note, the search for touching windows (20 times) and a tidy up, each
// against a budget of one second, with the resident memory beside each figure. One line per
// step in the log (category "wstress", echoed to standard output, line-buffered); the process
// ends with 0 when every step kept its budget, else 2. It moves and writes the notes it
// arranges: run it on a scratch notes folder. Main thread only.
namespace WindowStress {

inline constexpr double budgetSeconds = 1;

// `PINWHISTLE_WINDOW_STRESS` is exactly "1".
bool isEnabled();

// The resident size in megabytes (2^20 bytes) from /proc/self/statm; −1 when it cannot be read.
double residentMegabytes();

// A step's line: "%-18s %6.0f ms   rss %5.0f MB" and "   OVER BUDGET" past the budget, with
// C-locale numbers.
QString phaseLine(const QString& name, double seconds, double megabytes);

struct Options {
    Clock* clock = nullptr;        // Clock::system() when none
    std::function<void(int)> exit; // QCoreApplication::exit when none
    // Runs at the end of each step's body, inside its timing (tests make a step slow).
    std::function<void(const QString& phase)> phaseHook;
};

// Returns at once; the run goes on through the clock and ends the process.
void run(StickyWindowManager& manager, VaultManager& vault, Options options = {});

} // namespace WindowStress
