/*
 * Computes frames for arranging many notes at once, without touching any window. Each layout walks
 * its notes with a running position: the free top of each column, the current stack or row, or the
 * last y. As y points up, going down the screen means subtracting, and a frame's y is its top
 * minus its height. groupByScreen does the step before a layout: it sorts the current frames by
 * screen and returns, for each group, the visible frame to lay out in and the indices of its
 * members.
 */
#include "windows/NoteArrangement.h"

#include "windows/FrameGeometry.h"

#include <algorithm>
#include <cmath>

using namespace FrameGeometry;

namespace NoteArrangement {

namespace {

constexpr double sidebarMargin = 8;
constexpr double stripGap = 8;
constexpr double barInset = 24;
constexpr double barHeight = 22;
constexpr double barGap = 1;
constexpr QRectF screenWhenNone{0, 0, 1440, 900};

// How many notes of `width` fit side by side with `gap` between and around them: at least one.
int fitting(double available, double width, double gap) {
    return std::max(1, int(std::floor((available + gap) / (width + gap))));
}

} // namespace

const std::vector<NoteColor>& colorOrder() {
    // Built on the first call; later calls return the same list by reference.
    static const std::vector<NoteColor> order(NoteColor::allCases().begin(),
                                              NoteColor::allCases().end());
    return order;
}

std::vector<Placed> tidyUp(const QRectF& screen, const std::vector<QString>& ids,
                           const QSizeF& noteSize, double padding) {
    const double w = noteSize.width();
    const double h = noteSize.height();
    // One entry per column: the y where the top of its next note goes.
    std::vector<double> tops(std::size_t(fitting(screen.width(), w, padding)),
                             maxY(screen) - padding);
    std::vector<Placed> placed;
    placed.reserve(ids.size());
    for (const QString& id : ids) {
        // The first of the highest: max_element keeps the leftmost on a tie.
        const auto column = std::max_element(tops.begin(), tops.end());
        const auto index = double(column - tops.begin());
        // On a screen with its top at 900, padding 10 and notes 100 high, the first note gets y =
        // 890 - 100 = 790 and leaves its column's top at 780. As all notes are equally high, the
        // columns fill left to right, and the next round starts at y = 680.
        placed.push_back(
            {id, QRectF(minX(screen) + padding + index * (w + padding), *column - h, w, h)});
        *column -= h + padding;
    }
    return placed;
}

// The result is grouped by colour, not in the order of the items, so frames must be matched to
// notes by id. A note whose colour is missing from the order gets no frame.
std::vector<Placed> stackByColor(const QRectF& screen, const std::vector<ColoredNote>& items,
                                 const std::vector<NoteColor>& order, const QSizeF& noteSize,
                                 double padding, double cascade) {
    const double w = noteSize.width();
    const double h = noteSize.height();
    std::vector<Placed> placed;
    double x = minX(screen) + padding;
    double top = maxY(screen) - padding;
    double rowHeight = 0;
    for (const NoteColor color : order) {
        std::vector<QString> stack;
        for (const ColoredNote& item : items) {
            if (item.color == color)
                stack.push_back(item.id);
        }
        if (stack.empty())
            continue;
        // How far the last note is shifted from the first: three notes with a cascade of 20 give
        // 40. With notes of 200 by 100 the stack then covers 240 by 140.
        const double extent = double(stack.size() - 1) * cascade;
        // The second condition keeps the first stack of a row where it is. Without it, a stack
        // wider than the screen would wrap and leave an empty row above itself.
        if (x + w + extent + padding > maxX(screen) && x > minX(screen) + padding) {
            x = minX(screen) + padding;
            top -= rowHeight + padding;
            rowHeight = 0;
        }
        for (std::size_t j = 0; j < stack.size(); ++j)
            placed.push_back(
                {stack[j], QRectF(x + double(j) * cascade, top - h - double(j) * cascade, w, h)});
        x += w + extent + 2 * padding;
        rowHeight = std::max(rowHeight, extent + h);
    }
    return placed;
}

std::vector<Placed> sidebar(const QRectF& screen, const std::vector<QString>& ids,
                            const QSizeF& noteSize, bool startFromRight) {
    const double w = noteSize.width();
    const double h = noteSize.height();
    std::vector<Placed> placed;
    int column = 0;
    double previousY = maxY(screen);
    for (const QString& id : ids) {
        double y = previousY - sidebarMargin - h;
        // A note that would cross the bottom edge starts the next column at the top, while one
        // that ends exactly on the edge still belongs to this column.
        if (y < minY(screen)) {
            ++column;
            y = maxY(screen) - sidebarMargin - h;
        }
        // With the right edge at 1440 and notes 200 wide, the first column from the right has x =
        // 1440 - 200 - 8 = 1232, the second 1232 - 208 = 1024.
        const double step = double(column) * (sidebarMargin + w);
        const double x = startFromRight ? maxX(screen) - w - sidebarMargin - step
                                        : minX(screen) + sidebarMargin + step;
        placed.push_back({id, QRectF(x, y, w, h)});
        previousY = y;
    }
    return placed;
}

std::vector<Placed> bottomStrip(const QRectF& screen, const std::vector<QString>& ids,
                                const QSizeF& noteSize) {
    const double w = noteSize.width();
    const double h = noteSize.height();
    const int perRow = fitting(screen.width(), w, stripGap);
    std::vector<Placed> placed;
    double x = minX(screen) + stripGap;
    double y = minY(screen) + stripGap;
    int indexInRow = 0;
    for (const QString& id : ids) {
        // Wrapping happens just before a note is placed, so a full last row opens no empty one.
        // With notes 100 high, the rows start 8 and 116 above the bottom.
        if (indexInRow >= perRow) {
            x = minX(screen) + stripGap;
            y += h + stripGap;
            indexInRow = 0;
        }
        placed.push_back({id, QRectF(x, y, w, h)});
        x += w + stripGap;
        ++indexInRow;
    }
    return placed;
}

// On a screen with its top at 900 the first bar's top is 876 and its y 854. The next top is 23
// lower, at 853, which gives y = 831.
std::vector<Placed> collapsedStack(const QRectF& screen, const std::vector<WideNote>& items) {
    std::vector<Placed> placed;
    double top = maxY(screen) - barInset;
    for (const WideNote& item : items) {
        placed.push_back(
            {item.id, QRectF(minX(screen) + barInset, top - barHeight, item.width, barHeight)});
        top -= barHeight + barGap;
    }
    return placed;
}

std::vector<ScreenGroup> groupByScreen(const std::vector<QRectF>& frames,
                                       const std::vector<Screen>& screens,
                                       std::size_t fallbackIndex) {
    if (screens.empty()) {
        ScreenGroup all{screenWhenNone, {}};
        for (std::size_t i = 0; i < frames.size(); ++i)
            all.members.push_back(i);
        return {all};
    }
    // An index past the end means the last screen. The subtraction cannot wrap around, because an
    // empty list has already returned.
    fallbackIndex = std::min(fallbackIndex, screens.size() - 1);
    std::vector<std::vector<std::size_t>> members(screens.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Starting at area 0 and asking for strictly more does two things: a frame that overlaps
        // no screen stays with the fallback, and on a tie the earlier screen wins. A frame 100 by
        // 100 with 60 of its width on one screen and 40 on the next compares 6000 with 4000 and
        // goes to the first.
        std::size_t best = fallbackIndex;
        double bestArea = 0;
        for (std::size_t s = 0; s < screens.size(); ++s) {
            const QRectF overlap = frames[i].intersected(screens[s].frame);
            const double area = overlap.width() * overlap.height();
            if (area > bestArea) {
                bestArea = area;
                best = s;
            }
        }
        members[best].push_back(i);
    }
    std::vector<ScreenGroup> groups;
    // Overlap was measured on the full screen frames, but the group carries the visible frame, the
    // part a layout may use. Screens without members are left out.
    for (std::size_t s = 0; s < screens.size(); ++s) {
        if (!members[s].empty())
            groups.push_back({screens[s].visible, std::move(members[s])});
    }
    return groups;
}

} // namespace NoteArrangement
