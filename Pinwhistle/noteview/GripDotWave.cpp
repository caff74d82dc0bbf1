/*
 * Looks up the order in which the dots light for a direction, by exact comparison with a fallback
 * at the end.
 */
#include "noteview/GripDotWave.h"

namespace GripDotWave {

Plan plan(const QString& direction) {
    if (direction == u"right")
        return {{{0, 4}, {1, 5}, {2, 6}, {3, 7}}, 0.05};
    if (direction == u"left")
        return {{{3, 7}, {2, 6}, {1, 5}, {0, 4}}, 0.05};
    if (direction == u"top")
        return {{{0, 1, 2, 3}, {4, 5, 6, 7}}, 0.05};
    if (direction == u"bottom")
        return {{{4, 5, 6, 7}, {0, 1, 2, 3}}, 0.05};
    if (direction == u"top-edge")
        return {{{0, 1, 2, 3}}, 0};
    if (direction == u"bottom-edge")
        return {{{4, 5, 6, 7}}, 0};
    if (direction == u"center")
        return {{{1, 2, 5, 6}, {0, 3, 4, 7}}, 0.08};
    // Dots with equal row + column light together: 1 and 4 both give 1. Five waves clear after
    // 0.35 s.
    return {{{0}, {1, 4}, {2, 5}, {3, 6}, {7}}, 0.05};
}

} // namespace GripDotWave
