/*
 * Checks symbol icons from the name to the coloured pixels: image draws a symbol at a size and
 * tint, pixmap and icon give the same for the screen, and tinted recolours an image that is
 * already there. The tests count or compare pixels instead of matching stored pictures, so small
 * differences in drawing do not break them. Unknown names give null images and one line in the
 * shared log.
 */
#include "platform/gui/SymbolIcon.h"

#include "store/DiagnosticLog.h"

#include <gtest/gtest.h>

namespace {

// Counts pixels with any coverage at all, so the faint ones at smoothed edges are included.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

TEST(SymbolIconTest, AShippedSymbolIsDrawnInItsTint) {
    ASSERT_TRUE(SymbolIcon::exists(QStringLiteral("bold")));
    const QImage image = SymbolIcon::image(QStringLiteral("bold"), 32, QColor(255, 0, 0))
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_GT(opaquePixels(image), 40);
    // The limit is 512 of the 1024 pixels.
    EXPECT_LT(opaquePixels(image), 32 * 32 / 2); // a stroked outline, not a filled square
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            // Compares colour at full alpha only, since rounding can shift the colour of partly
            // covered edge pixels.
            if (c.alpha() == 255) {
                ASSERT_EQ(c.rgb(), qRgb(255, 0, 0)) << x << "," << y;
            }
        }
    }
    // A filled shape covers more of its square than its outline.
    EXPECT_GT(opaquePixels(SymbolIcon::image(QStringLiteral("pin.fill"), 32)),
              opaquePixels(SymbolIcon::image(QStringLiteral("pin"), 32)));
}

TEST(SymbolIconTest, APixmapCarriesItsDevicePixelRatio) {
    const QPixmap pixmap = SymbolIcon::pixmap(QStringLiteral("xmark"), 12, QColor(Qt::black), 2.0);
    // Twelve logical pixels at a ratio of 2.0 make 24 real ones on each side.
    EXPECT_EQ(pixmap.size(), QSize(24, 24));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_FALSE(SymbolIcon::icon(QStringLiteral("xmark"), 12, Qt::black).isNull());
}

TEST(SymbolIconTest, AMissingSymbolGivesNothingAndIsLoggedOnce) {
    // Counts how often the name occurs in a snapshot of the log.
    const auto countMisses = [] {
        return static_cast<int>(
            DiagnosticLog::shared().snapshot().count(QStringLiteral("no.such.symbol")));
    };
    EXPECT_FALSE(SymbolIcon::exists(QStringLiteral("no.such.symbol")));
    const int logged = countMisses();
    // The log is shared by the process, so the test asks for at least one entry and then checks
    // that this number stays the same through the three calls below.
    EXPECT_GE(logged, 1);
    EXPECT_TRUE(SymbolIcon::image(QStringLiteral("no.such.symbol"), 16).isNull());
    EXPECT_TRUE(SymbolIcon::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::red, 1).isNull());
    EXPECT_TRUE(SymbolIcon::icon(QStringLiteral("no.such.symbol"), 16, Qt::red).isNull());
    EXPECT_EQ(countMisses(), logged);
}

TEST(SymbolIconTest, TintingKeepsEachPixelsCoverage) {
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 255));
    source.setPixel(1, 0, qRgba(0, 0, 0, 0));
    QImage half(1, 1, QImage::Format_ARGB32);
    // The colour 10, 20, 30 is there to be discarded; tinting keeps the alpha and replaces the
    // rest.
    half.setPixel(0, 0, qRgba(10, 20, 30, 128));

    const QImage red = SymbolIcon::tinted(source, QColor(255, 0, 0));
    EXPECT_EQ(red.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(red.pixel(1, 0)), 0);
    const QColor halfBlue = QColor::fromRgba(SymbolIcon::tinted(half, QColor(0, 0, 255, 128))
                                                 .convertToFormat(QImage::Format_ARGB32)
                                                 .pixel(0, 0));
    // The two alphas multiply: 128 of 255 times 128 is about 64, with 1 allowed for rounding. Blue
    // is still 255 because the format keeps colour apart from alpha.
    EXPECT_NEAR(halfBlue.alpha(), 64, 1);
    EXPECT_EQ(halfBlue.blue(), 255);
    // A null image stays null instead of becoming an empty picture.
    EXPECT_TRUE(SymbolIcon::tinted(QImage(), Qt::red).isNull());
}

} // namespace
