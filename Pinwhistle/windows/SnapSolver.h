#pragma once

#include <QRectF>

#include <optional>
#include <set>
#include <vector>

// Where a moving note window may snap, and which windows touch each other. Pure: frames in,
// lines out. Frames are in window-system coordinates (y up, see FrameGeometry).
//
// A line is an origin the moving frame may take: an x line its left edge, a y line its bottom
// edge. Lines come in a fixed order, because among equally near lines the first one wins.
namespace SnapSolver {

// Per neighbour, in the given order: when the frames overlap vertically, the edge lines
// n.minX - width - gap (ending `gap` left of it) and n.maxX + gap; when their mid-points are
// closer than min(sum of heights, 350), the aligned edges n.minX and n.maxX - width. Then the
// screen's edges, without a gap.
std::vector<double> linesX(const QRectF& frame, const std::vector<QRectF>& neighborFrames,
                           const std::optional<QRectF>& screenVisibleFrame, double gap);
// The same across: edge lines n.maxY + gap (above) first, then n.minY - height - gap.
std::vector<double> linesY(const QRectF& frame, const std::vector<QRectF>& neighborFrames,
                           const std::optional<QRectF>& screenVisibleFrame, double gap);

// Two frames touch when they overlap on one axis (strictly) and a pair of facing edges on the
// other axis lies within `threshold`. The indices reachable from `startIndex` through touching
// frames, the start included; empty for an index outside the list.
std::set<int> connectedComponent(int startIndex, const std::vector<QRectF>& frames,
                                 double threshold);

// The drag loops' constants.
inline constexpr double snapGap = 1;
inline constexpr double connectionThreshold = 2;

} // namespace SnapSolver
