/*
 * Draws the link badge overlay into small images and reads pixels back to check fill strengths,
 * checkbox marks, colour cells, flash ticks and clipping. Most tests need no editor: they fill the
 * overlay's lists by hand, call draw() and compare grey values with inkAt() or with a second image
 * drawn in another state. The last test uses a real text view and compares two grabs of its
 * viewport, taken before and after a selection is set.
 */
#include "EditorTestSupport.h"

#include "store/AppSettings.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

// The overlay drawn in black ink over white, so that a pixel of ink at alpha a reads
// 255 × (1 − a) in every channel.
class OverlayDrawingTest : public ::testing::Test {
protected:
    OverlayDrawingTest() { overlay.textColor = Qt::black; }

    QImage draw() const {
        QImage image(120, 60, QImage::Format_RGB32);
        // A new QImage has undefined contents, and the white ground is what makes the ink's alpha
        // readable.
        image.fill(Qt::white);
        QPainter painter(&image);
        overlay.draw(painter, QRectF(image.rect()), 12, 1);
        return image;
    }
    static int grey(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }
    // QRect's bottom() and right() are the last row and column inside it, hence the <=. QRect(62,
    // 12, 3, 14) covers x from 62 to 64 and y from 12 to 25. An empty area gives 255.
    static int darkest(const QImage& image, const QRect& area) {
        int value = 255;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                value = std::min(value, qGray(image.pixel(x, y)));
        return value;
    }
    // The counterpart of darkest(): it starts from 0, which is also its result for an empty area.
    static int lightest(const QImage& image, const QRect& area) {
        int value = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                value = std::max(value, qGray(image.pixel(x, y)));
        return value;
    }
    // The grey expected for ink at this alpha on white: 0.2 gives 255 × 0.8 = 204.
    static int inkAt(double alpha) { return int(std::lround(255 * (1 - alpha))); }

    // The badge lists run in parallel, one entry per badge, so all of them grow together. Each
    // badge starts in group 0, and without an icon its middle shows the plain fill.
    void addBadge(const QRectF& rect, bool editing) {
        overlay.badgeRects.push_back(rect);
        overlay.badgeURLs.push_back(QUrl(QStringLiteral("https://example.com")));
        overlay.badgeGroupIDs.push_back(0);
        overlay.badgeHasIcon.push_back(false);
        overlay.badgeIsEditing.push_back(editing);
        overlay.badgeIsDirectory.push_back(false);
    }
    // The cell is the square at the right end of the block: both end at x = 56 (10 + 46 and 38 +
    // 18).
    ColorSwatchBlock swatch(const QColor& color) const {
        return {QRectF(10, 10, 46, 18), QRectF(38, 10, 18, 18), color, QStringLiteral("#x")};
    }

    LinkBadgeOverlay overlay;
};

// Room for the rounding of 8-bit blending, in grey levels.
constexpr int tolerance = 2;

struct BadgeRow {
    const char* name;
    bool hovered;
    bool editing;
    // The expected alpha of the ink, which inkAt() turns into a grey value.
    double fill;
};

class BadgeAlphaTest : public OverlayDrawingTest, public ::testing::WithParamInterface<BadgeRow> {};

TEST_P(BadgeAlphaTest, ABadgeIsFilledWithTheInkAtItsAlpha) {
    addBadge(QRectF(10, 10, 60, 20), GetParam().editing);
    // Matches the group that addBadge() assigns, so the badge counts as hovered.
    if (GetParam().hovered)
        overlay.hoveredGroup = 0;
    const QImage image = draw();
    // The middle of the badge, which covers x from 10 to 70 and y from 10 to 30.
    EXPECT_NEAR(grey(image, 40, 20), inkAt(GetParam().fill), tolerance);
    EXPECT_EQ(grey(image, 100, 50), 255); // outside
}

// Hovering doubles the alpha in both states: 0.1 becomes 0.2 at rest, and 0.05 becomes 0.1 on the
// caret's line.
INSTANTIATE_TEST_SUITE_P(States, BadgeAlphaTest,
                         ::testing::Values(BadgeRow{"at_rest", false, false, 0.1},
                                           BadgeRow{"hovered", true, false, 0.2},
                                           BadgeRow{"on_the_caret_line", false, true, 0.05},
                                           BadgeRow{"hovered_on_the_caret_line", true, true, 0.1}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(OverlayDrawingTest, AHoveredLinkLightsEveryFragmentOfItsGroup) {
    addBadge(QRectF(10, 5, 60, 18), false);
    addBadge(QRectF(10, 30, 30, 18), false);
    // Replaces the zeros from addBadge(); the shared 4 makes the two rectangles one link.
    overlay.badgeGroupIDs = {4, 4};
    overlay.hoveredGroup = 4;
    const QImage image = draw();
    EXPECT_NEAR(grey(image, 40, 14), inkAt(0.2), tolerance);
    EXPECT_NEAR(grey(image, 25, 39), inkAt(0.2), tolerance);
}

TEST_F(OverlayDrawingTest, ADoneTaskIsACrossedBoxAndAnOpenTaskAnEmptyOne) {
    overlay.checkboxes = {{QRectF(10, 10, 20, 16), true}, {QRectF(60, 10, 20, 16), false}};
    const QImage image = draw();
    // Box (13, 13, 14, 12), its centre (20, 19): the cross meets there.
    EXPECT_LT(grey(image, 20, 19), 60);
    EXPECT_LT(grey(image, 17, 16), 120); // on one arm of the cross
    // Between the arms, inside the box: only the 15 % fill.
    EXPECT_NEAR(grey(image, 20, 15), inkAt(0.15), 12);
    // The open box: its centre is white, its edge dark.
    EXPECT_EQ(grey(image, 70, 19), 255);
    // The visible box is inset by 3 pixels, so the left edge of the second one is at x = 63, and
    // the scanned columns 62 to 64 take it in.
    EXPECT_LT(darkest(image, QRect(62, 12, 3, 14)), 150);
}

TEST_F(OverlayDrawingTest, ATranslucentColourSitsOnACheckerboard) {
    overlay.colorSwatches = {swatch(QColor(255, 0, 0, 128))};
    const QImage image = draw();
    // Cell (38, 10, 18, 18): squares of round(18 / 4) = 5, grey first on the first row.
    const QRgb onGrey = image.pixel(40, 12);
    // With squares of 5 pixels the first one spans x from 38 to 42 and the next from 43 to 47, so
    // 40 and 45 fall on different squares of the same row.
    const QRgb onWhite = image.pixel(45, 12);
    EXPECT_NEAR(qGreen(onGrey), 102, 4);  // 0.8 grey under 50 % red
    EXPECT_NEAR(qGreen(onWhite), 127, 4); // white under 50 % red
    EXPECT_NEAR(qRed(onWhite), 255, 2);
    // An opaque colour hides the board.
    overlay.colorSwatches = {swatch(QColor(255, 0, 0))};
    const QImage opaque = draw();
    // Equal pixels over a grey and a white square mean that none of the board shows through.
    EXPECT_EQ(opaque.pixel(40, 12), opaque.pixel(45, 12));
}

struct TickRow {
    const char* name;
    QColor color;
    // Tells which way the pixels must change: a dark tick lowers the darkest value, a white one
    // raises the lightest.
    bool darkTick;
};

class SwatchTickTest : public OverlayDrawingTest, public ::testing::WithParamInterface<TickRow> {};

TEST_P(SwatchTickTest, TheFlashTickContrastsWithTheColour) {
    overlay.colorSwatches = {swatch(GetParam().color)};
    overlay.flashingCopyButton = overlay.colorSwatches[0].cellRect;
    overlay.flashProgress = 1;
    const QImage flashing = draw();
    // The same cell without a flash is the baseline, so the colour's own brightness cancels out of
    // the comparison.
    overlay.flashProgress = 0;
    overlay.flashingCopyButton.reset();
    const QImage plain = draw();
    // The cell inset by 3 pixels on each side, which keeps its border out of the measurement.
    const QRect cell(41, 13, 12, 12);
    if (GetParam().darkTick) {
        EXPECT_LT(darkest(flashing, cell), darkest(plain, cell) - 100);
    } else {
        // Pure blue has a grey value of only 39, so a white tick clears the margin of 100 easily.
        EXPECT_GT(lightest(flashing, cell), lightest(plain, cell) + 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colours, SwatchTickTest,
    ::testing::Values(TickRow{"light_colour_gets_a_black_tick", QColor(255, 255, 0), true},
                      TickRow{"dark_colour_gets_a_white_tick", QColor(0, 0, 255), false},
                      // Below half opacity the tick is the ink (black here).
                      TickRow{"translucent_colour_gets_the_ink", QColor(255, 255, 255, 100), true}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(OverlayDrawingTest, ACopyButtonDarkensAndShowsTheCheckmarkWhileItFlashes) {
    overlay.codeCopyButtons = {{QRectF(10, 10, 18, 18), QStringLiteral("code")}};
    const QImage rest = draw();
    // Equal to the button's own rectangle, which is how the overlay knows which shape is flashing.
    overlay.flashingCopyButton = QRectF(10, 10, 18, 18);
    overlay.flashProgress = 1;
    const QImage flash = draw();
    // Inside the button, outside its 12 × 12 icon: the fill only.
    EXPECT_NEAR(grey(rest, 12, 19), inkAt(0.22), tolerance);
    EXPECT_NEAR(grey(flash, 12, 19), inkAt(0.5), tolerance);
    // The icon changes from the copy symbol to the checkmark.
    int differing = 0;
    for (int y = 13; y < 25; ++y)
        for (int x = 13; x < 25; ++x)
            differing += qGray(rest.pixel(x, y)) != qGray(flash.pixel(x, y));
    EXPECT_GT(differing, 20);
    // The fill alone reads 199, so some pixel of the icon has to be darker than 139.
    EXPECT_LT(darkest(rest, QRect(13, 13, 12, 12)), inkAt(0.22) - 60); // the copy symbol shows
}

TEST_F(OverlayDrawingTest, NothingOutsideTheDirtyRectangleIsDrawn) {
    addBadge(QRectF(10, 10, 60, 20), false);
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The dirty rectangle starts at x = 80 and the badge ends at x = 70, so they do not meet.
    overlay.draw(painter, QRectF(80, 0, 40, 60), 12, 1);
    painter.end();
    EXPECT_EQ(grey(image, 40, 20), 255);
}

// ---- In the text view -----------------------------------------------------------------

class OverlayPaintTest : public EditorFixture {};

TEST_F(OverlayPaintTest, AScrolledSelectionIsDrawnOverItsText) {
    AppSettings::setValue(SettingsKey::showFormatToolbar, false);
    QString text;
    // Enough lines to make the note taller than the viewport, so that it can scroll to 420.
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("line number %1 of the note\n").arg(i);
    open(text);
    const qsizetype word = positionOf(QStringLiteral("number 40"));
    placeCaret(0);
    view()->verticalScrollBar()->setValue(420);
    QApplication::processEvents();
    const QImage plain = view()->viewport()->grab().toImage();
    view()->setSelectedRange({word, 6});
    // Setting a selection may scroll the view to show it. Both grabs need the same offset, or
    // every line of text would count as changed.
    view()->verticalScrollBar()->setValue(420);
    QApplication::processEvents();
    const QImage selected = view()->viewport()->grab().toImage();

    // What changed is the selection's rectangle, where the scrolled text now is.
    QRect changed;
    // Grows a rectangle around each pixel that differs between the two grabs; it stays null if the
    // selection drew nothing.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != selected.pixel(x, y))
                changed = changed.united(QRect(x, y, 1, 1));
    // boundingRect() gives document coordinates, so the scroll offset is taken off to get to the
    // viewport.
    const QRectF expected = view()->boundingRect({word, 6}).translated(0, -420);
    ASSERT_FALSE(changed.isNull());
    EXPECT_NEAR(changed.left(), expected.left(), 1.5);
    // QRect's right() is the last column inside it, while QRectF's is the edge beyond it, hence
    // the + 1 here and for the bottom.
    EXPECT_NEAR(changed.right() + 1, expected.right(), 1.5);
    EXPECT_NEAR(changed.top(), expected.top(), 1.5);
    EXPECT_NEAR(changed.bottom() + 1, expected.bottom(), 1.5);
    // The text still shows through the fill: dark glyph pixels inside it.
    int glyphPixels = 0;
    for (int y = changed.top(); y <= changed.bottom(); ++y)
        for (int x = changed.left(); x <= changed.right(); ++x)
            glyphPixels += qAlpha(selected.pixel(x, y)) > 200;
    EXPECT_GT(glyphPixels, 10);
}

} // namespace
