#pragma once

#include "store/NoteColor.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// The layouts that move every note window at once, as plain geometry: a screen's visible frame
// and the notes in their order in, one frame per note out, in input order. Window-system
// coordinates (origin at the bottom-left of the primary screen, y up). Nothing limits a layout
// to its screen: notes that do not fit continue past its bottom (tidy up, collapsed stack) or
// top (strip).
namespace NoteArrangement {

struct Placed {
    QString id;
    QRectF frame;
    friend bool operator==(const Placed&, const Placed&) = default;
};

struct ColoredNote {
    QString id;
    NoteColor color;
};

// The order of the colour stacks: the colours' own order.
const std::vector<NoteColor>& colorOrder();

// A grid of equal notes: as many columns as fit (at least one), each note into the column
// with the highest free top (the leftmost on a tie), from `padding` below the top.
std::vector<Placed> tidyUp(const QRectF& screen, const std::vector<QString>& ids,
                           const QSizeF& noteSize, double padding);

// One cascade per colour (in `colorOrder`; empty ones dropped), each note `cascadeOffset`
// right of and below the one before; stacks side by side `2 × padding` apart, wrapping to a
// new row below the tallest stack when the next would cross the right edge.
std::vector<Placed> stackByColor(const QRectF& screen, const std::vector<ColoredNote>& items,
                                 const std::vector<NoteColor>& colorOrder, const QSizeF& noteSize,
                                 double padding, double cascadeOffset);

// Columns hanging from 8 below the top with 8-point gaps along the right (or left) edge; each
// further column nearer the middle.
std::vector<Placed> sidebar(const QRectF& screen, const std::vector<QString>& ids,
                            const QSizeF& noteSize, bool startFromRight);

// Rows of notes from the bottom-left corner, 8 points apart, growing upward.
std::vector<Placed> bottomStrip(const QRectF& screen, const std::vector<QString>& ids,
                                const QSizeF& noteSize);

// Title bars 22 high, 1 point apart, from 24 points inside the top-left corner; each as wide
// as its note.
struct WideNote {
    QString id;
    double width = 0;
};
std::vector<Placed> collapsedStack(const QRectF& screen, const std::vector<WideNote>& items);

// The screen each frame is laid out on: the one with the largest overlap (an earlier screen on
// a tie), else the fallback screen. One group per screen that got frames, in screen order, with
// the indices of its frames in input order. Without screens: one group of everything on
// (0, 0, 1440, 900).
struct ScreenGroup {
    QRectF screen; // the screen's visible frame
    std::vector<std::size_t> members;
    friend bool operator==(const ScreenGroup&, const ScreenGroup&) = default;
};
struct Screen {
    QRectF frame;
    QRectF visible;
};
std::vector<ScreenGroup> groupByScreen(const std::vector<QRectF>& frames,
                                       const std::vector<Screen>& screens,
                                       std::size_t fallbackIndex);

} // namespace NoteArrangement
