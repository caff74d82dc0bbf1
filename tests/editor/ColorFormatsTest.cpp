/*
 * Checks that a colour literal and its parsed colour are turned into hex, CSS rgb and hsl, and
 * SwiftUI notations, and that copying puts both text and colour on the clipboard. Most cases pass
 * the colour in by hand, so formatting is tested apart from detection; one test joins the two by
 * formatting what the detector found.
 */
#include "editor/ColorFormats.h"
#include "editor/HexColorDetector.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FormatRow {
    const char* name;
    QString literal;
    QColor color; // as the detector reads the literal
    QString rgb;
    QString hsl;
    QString swiftUI;
};

void PrintTo(const FormatRow& row, std::ostream* os) {
    *os << row.name;
}

class ColorFormatsTest : public ::testing::TestWithParam<FormatRow> {};

// The hex form is compared with the literal itself, since it is passed through and not rebuilt
// from the colour.
TEST_P(ColorFormatsTest, WritesEveryNotation) {
    const FormatRow& row = GetParam();
    const ColorFormats formats(row.literal, row.color);
    EXPECT_EQ(formats.hex, row.literal);
    EXPECT_EQ(formats.rgb, row.rgb);
    EXPECT_EQ(formats.hsl, row.hsl);
    EXPECT_EQ(formats.swiftUI, row.swiftUI);
}

// Components are divided by 255 and rounded, so 128 gives 0.502 in SwiftUI, while the CSS alpha is
// written shorter as 0.5. For #FF0001 the hue is about 359.8, which rounds to 360 and must be
// written as 0. For #1e3 green is largest: 60 * (2 + (51 - 17) / 221) is about 129. Greys have no
// hue and get 0.
INSTANTIATE_TEST_SUITE_P(
    Literals, ColorFormatsTest,
    ::testing::Values(
        FormatRow{"orange", "#FF8000", QColor(255, 128, 0), "rgb(255 128 0)", "hsl(30 100% 50%)",
                  "Color(red: 1, green: 0.502, blue: 0)"},
        FormatRow{"half_transparent_orange", "#FF800080", QColor(255, 128, 0, 128),
                  "rgb(255 128 0 / 0.5)", "hsl(30 100% 50% / 0.5)",
                  "Color(red: 1, green: 0.502, blue: 0, opacity: 0.502)"},
        FormatRow{"blue", "#336699", QColor(0x33, 0x66, 0x99), "rgb(51 102 153)",
                  "hsl(210 50% 40%)", "Color(red: 0.2, green: 0.4, blue: 0.6)"},
        FormatRow{"black_short", "#000", QColor(0, 0, 0), "rgb(0 0 0)", "hsl(0 0% 0%)",
                  "Color(red: 0, green: 0, blue: 0)"},
        FormatRow{"black_long_is_the_same", "#000000", QColor(0, 0, 0), "rgb(0 0 0)",
                  "hsl(0 0% 0%)", "Color(red: 0, green: 0, blue: 0)"},
        FormatRow{"grey_has_no_hue", "#808080", QColor(128, 128, 128), "rgb(128 128 128)",
                  "hsl(0 0% 50%)", "Color(red: 0.502, green: 0.502, blue: 0.502)"},
        FormatRow{"hue_rounding_to_360_is_0", "#FF0001", QColor(255, 0, 1), "rgb(255 0 1)",
                  "hsl(0 100% 50%)", "Color(red: 1, green: 0, blue: 0.004)"},
        FormatRow{"green_hue_branch", "#1e3", QColor(0x11, 0xee, 0x33), "rgb(17 238 51)",
                  "hsl(129 87% 50%)", "Color(red: 0.067, green: 0.933, blue: 0.2)"},
        FormatRow{"white_transparent", "#ffffff00", QColor(255, 255, 255, 0),
                  "rgb(255 255 255 / 0)", "hsl(0 0% 100% / 0)",
                  "Color(red: 1, green: 1, blue: 1, opacity: 0)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorFormatsDetectorTest, DetectedColoursGiveTheExactComponents) {
    // The alpha is read from the last two digits, unlike QColor's own eight-digit names, which put
    // it first.
    const auto matches = HexColorDetector::matches(QStringLiteral("#FF800080"));
    // Stops the test here if nothing was found, because the next statement reads the first match.
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(ColorFormats(matches[0].hex, matches[0].color).swiftUI,
              QStringLiteral("Color(red: 1, green: 0.502, blue: 0, opacity: 0.502)"));
}

// Neither the case nor the three-digit form is normalised.
TEST(ColorFormatsCaseTest, HexIsKeptAsWritten) {
    EXPECT_EQ(ColorFormats(QStringLiteral("#abc"), QColor(0xaa, 0xbb, 0xcc)).hex,
              QStringLiteral("#abc"));
}

TEST(ColorFormatsCopyTest, ClipboardHoldsTextAndColour) {
    QClipboard* clipboard = QApplication::clipboard();
    ColorFormats::copy(QStringLiteral("rgb(1 2 3)"), QColor(1, 2, 3), *clipboard);
    // The clipboard keeps ownership of this object, so it is read at once and not deleted.
    const QMimeData* data = clipboard->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("rgb(1 2 3)"));
    // The colour travels as a QVariant beside the text and has to be cast back before it can be
    // compared.
    EXPECT_EQ(qvariant_cast<QColor>(data->colorData()), QColor(1, 2, 3));
}

} // namespace
