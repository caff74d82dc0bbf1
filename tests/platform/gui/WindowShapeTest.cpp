/*
 * Checks the pixel region that roundedRectShape builds for a size and a corner radius: exact rows
 * for a small shape, symmetry for a large one, then zero radius, empty size and oversized radius.
 * No window or display server is involved.
 */
#include "platform/gui/WindowServices.h"

#include <gtest/gtest.h>

namespace {

// The row spans of a region, top to bottom, as [left, right) pairs.
std::vector<std::pair<int, int>> rows(const QRegion& region, int height) {
    std::vector<std::pair<int, int>> result;
    for (int y = 0; y < height; ++y) {
        // The strip is one pixel high and far wider than the shapes. QRect::right() is the last
        // pixel inside, hence the + 1: a row covering pixels 2 to 5 becomes {2, 6}. A row without
        // pixels gives two equal ends.
        const QRect row = (region & QRect(-1000, y, 3000, 1)).boundingRect();
        result.emplace_back(row.left(), row.isEmpty() ? row.left() : row.right() + 1);
    }
    return result;
}

TEST(WindowShapeTest, CornersAreCutAlongTheArc) {
    const QRegion shape = WindowServices::roundedRectShape(QSize(8, 8), 4);
    // Measured at the middle of a row, an arc of radius 4 begins at 4 - sqrt(16 - 3.5 * 3.5),
    // about 2.06, in row 0 and at about 0.88 in row 1, which matches the 2 and 1 cut here.
    const std::vector<std::pair<int, int>> expected{{2, 6}, {1, 7}, {0, 8}, {0, 8},
                                                    {0, 8}, {0, 8}, {1, 7}, {2, 6}};
    EXPECT_EQ(rows(shape, 8), expected);
}

TEST(WindowShapeTest, ANoteShapeIsSymmetricAndOnlyLosesItsCorners) {
    const QSize size(280, 200);
    const QRegion shape = WindowServices::roundedRectShape(size, 8);
    EXPECT_EQ(shape.boundingRect(), QRect(QPoint(0, 0), size));
    for (const QPoint corner : {QPoint(0, 0), QPoint(279, 0), QPoint(0, 199), QPoint(279, 199)})
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
    for (const QPoint edge : {QPoint(8, 0), QPoint(0, 8), QPoint(140, 199), QPoint(279, 100)})
        EXPECT_TRUE(shape.contains(edge)) << edge.x() << "," << edge.y();
    for (int y = 0; y < size.height(); ++y) {
        for (const int x : {0, 1, 2, 3, 5, 8}) {
            const bool in = shape.contains(QPoint(x, y));
            EXPECT_EQ(shape.contains(QPoint(size.width() - 1 - x, y)), in);
            EXPECT_EQ(shape.contains(QPoint(x, size.height() - 1 - y)), in);
        }
    }
}

TEST(WindowShapeTest, EdgeCases) {
    EXPECT_EQ(WindowServices::roundedRectShape(QSize(30, 20), 0), QRegion(0, 0, 30, 20));
    EXPECT_TRUE(WindowServices::roundedRectShape(QSize(0, 20), 8).isEmpty());
    // A radius beyond half the shorter side is a stadium, never an inverted shape.
    const QRegion pill = WindowServices::roundedRectShape(QSize(40, 10), 50);
    EXPECT_EQ(pill.boundingRect(), QRect(0, 0, 40, 10));
    EXPECT_TRUE(pill.contains(QPoint(20, 0)));
    EXPECT_FALSE(pill.contains(QPoint(0, 0)));
}

} // namespace
