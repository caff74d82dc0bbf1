#pragma once

#include <QString>

#include <vector>

// The waves in which the 2 × 4 grip dots light up, by direction. Dots are numbered row × 4 +
// column: 0-3 the top row and 4-7 the bottom row, left to right. Used by the note title bar
// and the status-bar dots. Pure.
namespace GripDotWave {

struct Plan {
    std::vector<std::vector<int>> waves; // in the order they light; each wave lights together
    double interval = 0;                 // seconds between the starts of successive waves

    // When the whole plan has gone out again: interval × waves + 0.1 s.
    double clearTime() const { return interval * double(waves.size()) + 0.1; }

    friend bool operator==(const Plan&, const Plan&) = default;
};

// "left", "right", "top", "bottom", "top-edge", "bottom-edge" and "center" (exact,
// case-sensitive); any other text, "both" included, gives the diagonal from the top-left dot
// to the bottom-right one.
Plan plan(const QString& direction);

} // namespace GripDotWave
