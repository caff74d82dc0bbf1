/*
 * Checks how a shortcut string such as ⌃⌥N turns into drawn pieces. The tests follow the stages:
 * one glyph to a symbol name, a whole string to a layout of symbol and text pieces, the layout to
 * a measured size, and finally to pixels. The widget is checked for taking its scale from the
 * palette it sits in. Painting is judged by counting inked columns, so no reference picture is
 * needed.
 */
#include "palette/KeyboardShortcutGlyph.h"
#include "palette/PaletteScale.h"
#include "platform/gui/SymbolIcon.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Kind = KeyboardShortcutGlyph::Piece::Kind;
using Pieces = QList<KeyboardShortcutGlyph::Piece>;

TEST(ShortcutGlyphSymbols, FifteenKeyGlyphsAndNothingElse) {
    const std::pair<const char*, const char*> table[] = {
        {"⌘", "command"},
        {"⌥", "option"},
        {"⌃", "control"},
        {"⇧", "shift"},
        {"⇪", "capslock"},
        {"⌫", "delete.left"},
        {"⌦", "delete.right"},
        {"↩", "return"},
        {"⎋", "escape"},
        {"⇥", "arrow.right.to.line"},
        {"⇤", "arrow.left.to.line"},
        {"↑", "arrow.up"},
        {"↓", "arrow.down"},
        {"←", "arrow.left"},
        {"→", "arrow.right"},
    };
    // Both sides matter: the glyph must map to the name, and the name must exist as an icon, or a
    // mapped key would have nothing to draw.
    for (const auto& [glyph, symbol] : table) {
        EXPECT_EQ(KeyboardShortcutGlyph::symbolName(QString::fromUtf8(glyph)),
                  QString::fromLatin1(symbol))
            << glyph;
        EXPECT_TRUE(SymbolIcon::exists(QString::fromLatin1(symbol))) << symbol;
    }
    // The whole string has to be one known glyph. A doubled glyph or one carrying a combining
    // accent gives no name, and neither does ⏎, although the similar ↩ does.
    for (const char* other : {"⏎", "K", "", "⌘⌘", "⌘\u0301"})
        EXPECT_EQ(KeyboardShortcutGlyph::symbolName(QString::fromUtf8(other)), std::nullopt)
            << other;
}

TEST(ShortcutGlyphLayout, SymbolsForKeyGlyphsTextForTheRest) {
    EXPECT_EQ(KeyboardShortcutGlyph::layout(QStringLiteral("⌃⌥N"), 13, 1).pieces,
              (Pieces{{Kind::symbol, "control"}, {Kind::symbol, "option"}, {Kind::text, "N"}}));
    EXPECT_EQ(KeyboardShortcutGlyph::layout(QStringLiteral("⌘,"), 13, 1).pieces,
              (Pieces{{Kind::symbol, "command"}, {Kind::text, ","}}));
    EXPECT_EQ(KeyboardShortcutGlyph::layout(QStringLiteral("⌘⌫"), 13, 1).pieces,
              (Pieces{{Kind::symbol, "command"}, {Kind::symbol, "delete.left"}}));
    // Text is split into single characters too, so F12 gives three pieces and not one word.
    EXPECT_EQ(KeyboardShortcutGlyph::layout(QStringLiteral("F12"), 13, 1).pieces,
              (Pieces{{Kind::text, "F"}, {Kind::text, "1"}, {Kind::text, "2"}}));
    EXPECT_TRUE(KeyboardShortcutGlyph::layout(QString(), 13, 1).pieces.isEmpty());
    // Scale multiplies both the size and the gap: 13 × 1.15 = 14.95, and a gap of 1 becomes 1.15.
    const KeyboardShortcutGlyph::Layout larger =
        KeyboardShortcutGlyph::layout(QStringLiteral("⇧⌘M"), 13, 1.15);
    EXPECT_DOUBLE_EQ(larger.size, 14.95);
    EXPECT_DOUBLE_EQ(larger.spacing, 1.15);
    EXPECT_TRUE(
        KeyboardShortcutGlyph::measure(KeyboardShortcutGlyph::layout(QString(), 13, 1), QFont())
            .isEmpty())
        << "nothing to draw";
}

// The child glyph has to follow a scale that is set on its parent after the glyph was built, while
// the parentless one stays at 13. The parent owns the glyph made with new, so nothing deletes it
// here.
TEST(ShortcutGlyphWidget, DrawsAtThePalettesScale) {
    QWidget palette;
    auto* glyph = new KeyboardShortcutGlyph(QStringLiteral("⌃⌥N"), 13, QFont::DemiBold, Qt::black,
                                            0.8, &palette);
    KeyboardShortcutGlyph outside(QStringLiteral("⌃⌥N"), 13, QFont::DemiBold, Qt::black, 0.8);
    EXPECT_DOUBLE_EQ(glyph->currentLayout().size, 13);
    PaletteScale::setEnvironment(&palette, 1.15);
    EXPECT_DOUBLE_EQ(glyph->currentLayout().size, 14.95);
    EXPECT_DOUBLE_EQ(outside.currentLayout().size, 13);
    EXPECT_GT(glyph->sizeHint().width(), outside.sizeHint().width());
    EXPECT_NEAR(glyph->ink().alphaF(), 0.8, 1e-3);
}

// Counts the columns in [from, to) that hold at least one pixel with alpha above 64, so faint
// smoothing at the edges does not count. Both bounds must lie within the image, as they are passed
// to pixel() unchecked.
int inkedColumns(const QImage& image, int from, int to) {
    int columns = 0;
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 64) {
                ++columns;
                // One inked pixel settles the column; going on would count it again.
                break;
            }
        }
    }
    return columns;
}

// Draws two shortcuts as a footer would, kept in the build folder to be looked at.
TEST(ShortcutGlyphWidget, PaintsSymbolsAndTextInTheInk) {
    const QFont base;
    const QColor ink(30, 30, 30, 220);
    const auto first = KeyboardShortcutGlyph::layout(QStringLiteral("⌃⌥N"), 26, 1);
    const auto second = KeyboardShortcutGlyph::layout(QStringLiteral("⇧⌘M"), 26, 1);
    // One font serves both shortcuts because both layouts have the same size, 26 at scale 1.
    const QFont font = KeyboardShortcutGlyph::textFont(base, first, QFont::DemiBold);
    const QSizeF size = KeyboardShortcutGlyph::measure(first, font);
    const QSizeF size2 = KeyboardShortcutGlyph::measure(second, font);
    // The first shortcut starts at x = 4 and the second at its width + 30, so 40 extra columns
    // leave 10 free on the right.
    QImage image(int(size.width() + size2.width()) + 40, int(size.height()) + 8,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read below.
        QPainter painter(&image);
        KeyboardShortcutGlyph::paint(painter, QPointF(4, 4), first, font, ink);
        KeyboardShortcutGlyph::paint(painter, QPointF(size.width() + 30, 4), second, font, ink);
    }
    // The copy on white is only for viewing. No check depends on it or on whether it was saved.
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, image);
    QDir().mkpath(QStringLiteral(PW_BUILD_DIR "/test-output"));
    onWhite.save(QStringLiteral(PW_BUILD_DIR "/test-output/shortcut-glyphs.png"));

    // Pieces are 26 wide with a gap of 1, so from x = 4 they start at offsets 0, 27 and 54, which
    // gives the ranges below.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Each of the six pieces leaves ink in its own stretch.
    EXPECT_GT(inkedColumns(argb, 4, 4 + 26), 10) << "the control symbol";
    EXPECT_GT(inkedColumns(argb, 4 + 27, 4 + 53), 10) << "the option symbol";
    EXPECT_GT(inkedColumns(argb, 4 + 54, int(size.width()) + 4), 6) << "the letter";
    // The first shortcut ends at width + 4 and the second starts at width + 30. The range stays
    // two columns away from each, so smoothed edges cannot fail it.
    EXPECT_EQ(inkedColumns(argb, int(size.width()) + 6, int(size.width()) + 28), 0)
        << "the gap between the two";
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            // Alpha 220 marks pixels the ink covers fully; partly covered edges are skipped. There
            // the colour survives premultiplying: 30 × 220 / 255 is stored as 26, and 26 × 255 /
            // 220 comes back as 30.
            if (qAlpha(p) == 220) {
                ASSERT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)), qRgb(30, 30, 30)) << x << "," << y;
            }
        }
    }
}

} // namespace
