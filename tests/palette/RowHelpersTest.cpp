/*
 * Covers three small helpers behind the palette's rows: the spoken label of a note, the one-line
 * preview of its matching lines, and the colour inversion of an image. Each is called directly
 * with hand-made values, so no store or window is involved.
 */
#include "palette/NoteRow.h"
#include "palette/PixelGhost.h"
#include "palette/SearchView.h"

#include "PaletteTestSupport.h"

#include <gtest/gtest.h>

namespace {

Note coloured(NoteColor color, const QString& title, bool pinned) {
    Note note = paletteNote("n.md", title);
    note.title = title; // blank titles kept as given
    note.color = color;
    note.isPinned = pinned;
    return note;
}

TEST(SearchViewLabel, ColourTitleAndPinned) {
    EXPECT_EQ(SearchView::label(coloured(NoteColor::blue, "Groceries", true)),
              QStringLiteral("Blue note, Groceries, pinned"));
    EXPECT_EQ(SearchView::label(coloured(NoteColor::yellow, "", false)),
              QStringLiteral("Yellow note, Untitled"));
    // A title of nothing but white space, line breaks included, reads as Untitled like an empty
    // one.
    EXPECT_EQ(SearchView::label(coloured(NoteColor::yellow, " \n\t", false)),
              QStringLiteral("Yellow note, Untitled"));
    EXPECT_EQ(SearchView::label(coloured(NoteColor::white, "  Plan ", false)),
              QStringLiteral("White note, Plan"));
}

TEST(NoteRowPreview, JoinsTrimsAndCuts) {
    EXPECT_EQ(NoteRow::inlinePreview({}), QString());
    EXPECT_EQ(NoteRow::inlinePreview({QString(250, u'x')}), QString(200, u'x'));
    // Tabs, spaces and no-break spaces are trimmed from each piece before the pieces are joined
    // with three spaces. Line breaks are not trimmed, as the next check shows.
    EXPECT_EQ(NoteRow::inlinePreview({"\tone  ", "two ", " three\u00A0"}),
              QStringLiteral("one   two   three"));
    EXPECT_EQ(NoteRow::inlinePreview({"\nkeeps line breaks\n"}),
              QStringLiteral("\nkeeps line breaks\n"));
}

// The limit of 200 counts whole characters, not UTF-16 units. So 150 accented letters in 300 units
// stay uncut, and 210 faces are cut to 200, which take 400 units.
TEST(NoteRowPreview, CutsWholeCharacters) {
    QString accents;
    for (int i = 0; i < 150; ++i)
        accents += QStringLiteral("e\u0301");
    EXPECT_EQ(NoteRow::inlinePreview({accents}), accents) << "150 characters in 300 units";
    QString faces;
    for (int i = 0; i < 210; ++i)
        faces += QStringLiteral("😀");
    EXPECT_EQ(NoteRow::inlinePreview({faces}), faces.left(400));
}

TEST(PixelGhostInverted, InvertsColourAndKeepsAlpha) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 255, 0, 128));
    const QImage inverted = PixelGhost::inverted(image);
    EXPECT_EQ(inverted.pixel(0, 0), qRgba(0, 255, 255, 255));
    EXPECT_EQ(inverted.pixel(1, 0), qRgba(255, 0, 255, 128));
    EXPECT_EQ(image.pixel(0, 0), qRgba(255, 0, 0, 255)) << "the given image stays";

    // In a premultiplied image colours run from 0 to alpha, so inversion has to work against
    // alpha: at alpha 128 a green of 128 becomes 0 and a red of 0 becomes 128, which reads back as
    // 255. The tolerance of 2 allows for rounding in the conversions.
    QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage back = PixelGhost::inverted(premultiplied).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(back.pixel(1, 0)), 128);
    EXPECT_NEAR(qRed(back.pixel(1, 0)), 255, 2);
    EXPECT_NEAR(qGreen(back.pixel(1, 0)), 0, 2);
}

TEST(PixelGhostInverted, ANullImageComesBackAsGiven) {
    const QImage none;
    const QImage back = PixelGhost::inverted(none);
    EXPECT_TRUE(back.isNull());
    EXPECT_EQ(back.cacheKey(), none.cacheKey());
}

} // namespace
