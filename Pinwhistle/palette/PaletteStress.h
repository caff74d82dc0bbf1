#pragma once

#include <QString>

#include <cstdint>

class SearchWindowController;

// The palette's developer harness. When one of its switches is on, the app starts it instead
// of reopening the notes: it drives the palette as a user would, samples the panel's frame,
// logs what it saw (categories "stress" and "probe") and ends the process with a status that
// tells the result. Switches are read from the environment at each use; a flag is on only
// when its value is exactly "1".
//
//   PINWHISTLE_PALETTE_STRESS=1   the typing run: cycles of "n" "no" "not" "note" "not" "no"
//                                 "n" "", the largest panel height against the cap; exits 0
//                                 ("clean") or 2 ("RUNAWAY")
//   PINWHISTLE_PALETTE_STRESS_CYCLES   its number of cycles, 40 by default (a negative number
//                                 runs none)
//   PINWHISTLE_PALETTE_NO_CLAMP=1 with the typing run only: the panel takes any height
//   PINWHISTLE_BROWSE_PROBE=1     the browse-height probe; exits 0 ("OK") or 3 ("TOO SHORT")
//   PINWHISTLE_SCROLL_PROBE=1     the scroll probe; exits 0 ("SCROLLED"), 3 ("DID NOT
//                                 SCROLL") or 4 (no scrollable list)
//   PINWHISTLE_SCROLL_PROBE_BROWSE=1, PINWHISTLE_SCROLL_PROBE_QUERY=<text>  its mode and query
namespace PaletteStress {

bool isEnabled();
bool isBrowseProbe();
bool isScrollProbe();
bool bypassClamp();

// The typing run's cycles: PINWHISTLE_PALETTE_STRESS_CYCLES read as a decimal integer (an
// optional sign and digits, in the 64-bit range), 40 when absent or anything else; 0 for a
// negative number.
std::int64_t cycles();
// The same rule for a value.
std::int64_t cyclesFrom(const QByteArray& value, bool present);
// The query typed at step i of the run (eight steps a cycle).
QString query(std::int64_t step);

// Each starts its run and returns; the run ends the process.
void run(SearchWindowController& controller);
void runBrowseProbe(SearchWindowController& controller);
void runScrollProbe(SearchWindowController& controller);

} // namespace PaletteStress
