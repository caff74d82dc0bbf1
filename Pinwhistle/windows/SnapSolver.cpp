/*
 * Works out, from frames alone, the origins a moving frame may snap to and the group of frames
 * that hang together. The two line functions mirror each other on the x and y axes and return
 * unsorted candidates, leaving the choice to the caller. The group search is a breadth-first walk
 * over the touch test. No state is kept between calls.
 */
#include "windows/SnapSolver.h"

#include "windows/FrameGeometry.h"

#include <algorithm>
#include <cmath>
#include <deque>

using namespace FrameGeometry;

namespace {

// Caps the mid-point distance for aligned edges: two frames 300 high would reach 600, the cap
// leaves 350.
constexpr double alignmentReach = 350;

// Strict on both sides: frames that merely share an edge do not overlap.
bool overlapVertically(const QRectF& a, const QRectF& b) {
    return minY(a) < maxY(b) && maxY(a) > minY(b);
}

bool overlapHorizontally(const QRectF& a, const QRectF& b) {
    return minX(a) < maxX(b) && maxX(a) > minX(b);
}

// With a threshold of 2, a right edge at 100 touches a left edge at 101 or 99 if the frames
// overlap vertically. Frames that meet just at a corner do not touch.
bool touch(const QRectF& a, const QRectF& b, double threshold) {
    if (overlapVertically(a, b) && (std::fabs(maxX(a) - minX(b)) <= threshold ||
                                    std::fabs(minX(a) - maxX(b)) <= threshold))
        return true;
    return overlapHorizontally(a, b) && (std::fabs(maxY(a) - minY(b)) <= threshold ||
                                         std::fabs(minY(a) - maxY(b)) <= threshold);
}

} // namespace

namespace SnapSolver {

std::vector<double> linesX(const QRectF& frame, const std::vector<QRectF>& neighborFrames,
                           const std::optional<QRectF>& screenVisibleFrame, double gap) {
    std::vector<double> lines;
    lines.reserve(neighborFrames.size() * 4 + 2);
    for (const QRectF& n : neighborFrames) {
        if (overlapVertically(frame, n)) {
            // For a neighbour at x = 500, a width of 200 and a gap of 1 this gives 299, so the
            // right edge ends at 499.
            lines.push_back(minX(n) - frame.width() - gap);
            lines.push_back(maxX(n) + gap);
        }
        if (std::fabs(midY(frame) - midY(n)) < std::min(frame.height() + n.height(), alignmentReach)) {
            lines.push_back(minX(n));
            lines.push_back(maxX(n) - frame.width());
        }
    }
    if (screenVisibleFrame) {
        lines.push_back(minX(*screenVisibleFrame));
        lines.push_back(maxX(*screenVisibleFrame) - frame.width());
    }
    return lines;
}

std::vector<double> linesY(const QRectF& frame, const std::vector<QRectF>& neighborFrames,
                           const std::optional<QRectF>& screenVisibleFrame, double gap) {
    std::vector<double> lines;
    lines.reserve(neighborFrames.size() * 4 + 2);
    for (const QRectF& n : neighborFrames) {
        if (overlapHorizontally(frame, n)) {
            lines.push_back(maxY(n) + gap);
            lines.push_back(minY(n) - frame.height() - gap);
        }
        if (std::fabs(midX(frame) - midX(n)) < std::min(frame.width() + n.width(), alignmentReach)) {
            lines.push_back(minY(n));
            lines.push_back(maxY(n) - frame.height());
        }
    }
    if (screenVisibleFrame) {
        lines.push_back(minY(*screenVisibleFrame));
        lines.push_back(maxY(*screenVisibleFrame) - frame.height());
    }
    return lines;
}

std::set<int> connectedComponent(int startIndex, const std::vector<QRectF>& frames,
                                 double threshold) {
    const int count = int(frames.size());
    if (startIndex < 0 || startIndex >= count)
        return {};
    std::set<int> visited{startIndex};
    std::deque<int> queue{startIndex};
    while (!queue.empty()) {
        const int a = queue.front();
        queue.pop_front();
        for (int i = 0; i < count; ++i) {
            // The start is already in `visited`, and each index is marked as it is queued, so none
            // is queued twice and the walk ends.
            if (visited.count(i) || !touch(frames[std::size_t(a)], frames[std::size_t(i)], threshold))
                continue;
            visited.insert(i);
            queue.push_back(i);
        }
    }
    return visited;
}

} // namespace SnapSolver
