/*
 * Checks the material behind a note: when it lets the desktop show through, which grey it takes
 * and how a corner radius cuts it. The first three tests ask a VisualEffectBlur directly or paint
 * it into an image; the last opens a real note view and reads a pixel while settings change. The
 * fixture supplies the desktop settings and the compositor flag, which the tests set before they
 * ask for a result.
 */
#include "support/NoteViewTestSupport.h"

#include <QPainter>

namespace {

class Material : public NoteViewFixture {};

TEST_F(Material, IsTranslucentOnlyWhileLiveWithoutReduceTransparencyAndWithACompositor) {
    using State = VisualEffectBlur::State;
    struct Row {
        State state;
        bool windowActive;
        bool reduceTransparency;
        bool compositor;
        bool translucent;
    };
    // An active state ignores the window's own activity, an inactive one stays opaque even in an
    // active window, and the third goes by windowActive. A missing compositor or reduced
    // transparency makes even an active material opaque.
    const Row rows[] = {
        {State::active, false, false, true, true},
        {State::active, false, false, false, false},
        {State::active, false, true, true, false},
        {State::inactive, true, false, true, false},
        {State::followsWindowActiveState, true, false, true, true},
        {State::followsWindowActiveState, false, false, true, false},
    };
    for (const Row& row : rows) {
        desktop.setReduceTransparency(row.reduceTransparency);
        compositor = row.compositor;
        VisualEffectBlur blur;
        blur.state = row.state;
        EXPECT_EQ(blur.isTranslucent(row.windowActive), row.translucent);
        EXPECT_NEAR(blur.fillColor(row.windowActive).alphaF(), row.translucent ? 0.8 : 1.0, 0.002);
    }
}

TEST_F(Material, IsTheGreyOfItsAppearance) {
    VisualEffectBlur blur;
    // Without an appearance of its own the material follows the desktop; once one is set, it wins
    // over the desktop in both directions.
    EXPECT_NEAR(blur.fillColor(false).redF(), 0.95, 0.003);
    desktop.setDark(true);
    EXPECT_NEAR(blur.fillColor(false).redF(), 0.15, 0.003);
    blur.appearance = VisualEffectBlur::Appearance::light;
    EXPECT_NEAR(blur.fillColor(false).redF(), 0.95, 0.003);
    desktop.setDark(false);
    blur.appearance = VisualEffectBlur::Appearance::dark;
    EXPECT_NEAR(blur.fillColor(false).greenF(), 0.15, 0.003);
}

TEST_F(Material, ACornerRadiusClipsTheFillAtEverySize) {
    for (const QSize size : {QSize(40, 30), QSize(300, 200)}) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        VisualEffectBlur blur;
        blur.cornerRadius = 8;
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            blur.paint(painter, QRectF(QPointF(), QSizeF(size)), false);
        }
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(image.pixelColor(size.width() - 1, size.height() - 1).alpha(), 0);
        // The middle of the top edge lies between the rounded corners, and (8, 8) is where the
        // corner arc has its centre, so both stay filled.
        EXPECT_EQ(image.pixelColor(size.width() / 2, 0).alpha(), 255);
        EXPECT_EQ(image.pixelColor(8, 8).alpha(), 255);
        blur.cornerRadius.reset();
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            blur.paint(painter, QRectF(QPointF(), QSizeF(size)), false);
        }
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 255);
    }
}

// The note's material: the black note's is dark and the white note's light in any appearance;
// it is translucent only while "windowTransparency" is on (followed live).
TEST_F(Material, TheNoteBodyFollowsTheTransparencySettingLive) {
    compositor = true;
    writeNote("M.md", "M", "", "color: black\nopacity: 0.15\n");
    StickyNoteView& view = open("M.md");
    const auto corner = [&] {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so the alpha read back is that of
        // the painted note.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(view.width() / 2, view.height() - 12);
    };
    EXPECT_LT(corner().alpha(), 250);
    AppSettings::setValue(SettingsKey::windowTransparency, false);
    EXPECT_FALSE(view.windowTransparency());
    // The view that is already open has to change, without being opened again.
    EXPECT_EQ(corner().alpha(), 255);
    // Black note material: grey 0.15 under a black tint of 0.15 × 0.66.
    EXPECT_NEAR(corner().redF(), 0.15 * (1 - 0.15 * 0.66), 0.01);
    // Switched on again first, so that only the desktop's reduced transparency can account for the
    // opaque pixel.
    AppSettings::setValue(SettingsKey::windowTransparency, true);
    desktop.setReduceTransparency(true);
    EXPECT_EQ(corner().alpha(), 255);
}

} // namespace
