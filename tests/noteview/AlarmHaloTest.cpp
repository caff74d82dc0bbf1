/*
 * Checks the light drawn round a note at two levels: the numbers behind it (beats, envelopes,
 * layers, rings, colours) and the pixels a view paints from them. Time is an argument throughout,
 * so at() supplies dates whose phase in the beat and in the aura's turn is known, and no test
 * waits for a clock. Pixel tests build a view with halo(), paint it with render() at such a date,
 * and read the image through alphaAt(), isClear() or hues(). The geometry tests and the pixel
 * tests share one canvas and one inset, so a position worked out from the formulas can be looked
 * up directly in a render.
 */
#include "noteview/AlarmHalo.h"

#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The canvas is 392 by 312: a 280 by 200 note with a margin of 56 on each side. The note therefore
// covers x 56 to 336 and y 56 to 256, and the coordinates sampled below depend on that.
constexpr double inset = 56;
const QSizeF canvas(280 + 2 * inset, 200 + 2 * inset);

// A date whose sustained beat (period 2 s) and aura turn (1/3 per second) are known: a whole
// number of 6-second cycles after the reference date, plus `seconds`.
QDateTime at(double seconds) {
    // Six seconds is a multiple of both the 2 s beat and the 3 s turn, so at(0) starts both afresh
    // and at(3.9) is 1.9 s into a beat, or 0.95. The qint64 factor comes first because the
    // product, 24,000,000,000 ms, does not fit in 32 bits. Rounding keeps a value such as 0.24 s
    // from losing a millisecond to truncation.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference.addMSecs(qint64(6) * 1000 * 4000000 + qint64(std::llround(seconds * 1000)));
}

QImage render(AlarmHaloView& view, const QDateTime& date, bool reduceMotion, double ratio = 1) {
    QImage image(int(canvas.width() * ratio), int(canvas.height() * ratio),
                 QImage::Format_ARGB32_Premultiplied);
    // The ratio must be set before the painter is opened, so that view.paint() works in canvas
    // points at either resolution. The fill is needed too, as a new QImage holds uninitialised
    // pixels and isClear() counts on zero alpha where nothing was drawn.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter, canvas, date, reduceMotion);
    painter.end();
    return image;
}

AlarmHaloView halo(AlarmHaloStyle style, NoteColor color = NoteColor::yellow,
                   AlarmHaloRun run = AlarmHaloRun::sustained()) {
    // Radius 8, period 2 and three rings are the values the geometry tests pass directly, so a
    // render at at(0.24) shows beat 0.12 and can be checked against the same formulas.
    return AlarmHaloView({color, 8, inset, style, run, 2, 3});
}

bool isClear(const QImage& image) {
    // Exact: a single pixel with alpha 1 makes the image count as drawn on.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

int alphaAt(const QImage& image, double x, double y) {
    // x and y are canvas points, scaled to the pixel that contains them by truncation; x = 42.27
    // reads column 42 at ratio 1. There is no range check, so callers must stay inside the canvas.
    const double r = image.devicePixelRatio();
    return qAlpha(image.pixel(int(x * r), int(y * r)));
}

// ---- Styles ----

TEST(AlarmHaloStyles, AreExactlyTheFourRawValues) {
    EXPECT_EQ(alarmHaloStyle(u"bloom"), AlarmHaloStyle::bloom);
    EXPECT_EQ(alarmHaloStyle(u"rings"), AlarmHaloStyle::rings);
    EXPECT_EQ(alarmHaloStyle(u"both"), AlarmHaloStyle::both);
    EXPECT_EQ(alarmHaloStyle(u"aura"), AlarmHaloStyle::aura);
    // Near misses: empty, wrong case, a leading space, a cut-off name and an unknown one. None is
    // trimmed or folded into a valid style.
    for (const char16_t* other : {u"", u"Aura", u" aura", u"ring", u"glow"})
        EXPECT_EQ(alarmHaloStyle(other), std::nullopt);
    for (AlarmHaloStyle style :
         {AlarmHaloStyle::bloom, AlarmHaloStyle::rings, AlarmHaloStyle::both, AlarmHaloStyle::aura})
        EXPECT_EQ(alarmHaloStyle(rawValue(style)), style);
}

TEST(AlarmHaloStyles, TheSettingGivesTheLookAndAnythingElseTheAura) {
    ScopedSettingsFile settings;
    EXPECT_EQ(storedAlarmHaloStyle(), AlarmHaloStyle::aura);
    AppSettings::setValue(SettingsKey::alarmHaloStyle, QStringLiteral("rings"));
    EXPECT_EQ(storedAlarmHaloStyle(), AlarmHaloStyle::rings);
    AppSettings::setValue(SettingsKey::alarmHaloStyle, QStringLiteral("sparkles"));
    EXPECT_EQ(storedAlarmHaloStyle(), AlarmHaloStyle::aura);
    // A number in place of a name must fall back as well, not be taken as an index into the
    // styles.
    AppSettings::setValue(SettingsKey::alarmHaloStyle, 3);
    EXPECT_EQ(storedAlarmHaloStyle(), AlarmHaloStyle::aura);
}

// ---- Curves ----

TEST(BloomEnvelopes, RiseOverAFifthAndFallOverTheRest) {
    // The rows hold the ends, the peak and the midpoint of each slope: 0.1 is halfway up to 0.2,
    // and 0.6 halfway down from 0.2 to 1. Outside 0 to 1 the value stays 0, so a date before or
    // after a run gives no light.
    const struct {
        double x, value;
    } rows[] = {{-0.5, 0}, {0, 0}, {0.1, 0.5}, {0.2, 1}, {0.6, 0.5}, {1, 0}, {1.2, 0}};
    for (const auto& row : rows)
        EXPECT_NEAR(BloomEnvelope::oneShot(row.x), row.value, 1e-12) << row.x;
    // Every comparison with NaN is false, so a plain range check could let it through into the
    // opacities.
    EXPECT_EQ(BloomEnvelope::oneShot(NAN), 0);
    double previous = 0;
    for (double x = 0.01; x < 0.2; x += 0.01) {
        EXPECT_GT(BloomEnvelope::oneShot(x), previous);
        previous = BloomEnvelope::oneShot(x);
    }
}

TEST(AlarmHaloBeats, CountSustainedPeriodsAndPlayAOneShotOnlyWhileItRuns) {
    // Sustained beats are the time within the period divided by the period: 0.5 / 2 = 0.25. A
    // one-shot is measured against its own length instead, 0.65 / 1.3 = 0.5, and ends at 11.3, so
    // 11.4 has no beat. An empty result, unlike 0, tells the caller that nothing is running.
    EXPECT_NEAR(*AlarmHaloGeometry::beat(AlarmHaloRun::sustained(), at(0.5), 2), 0.25, 1e-9);
    EXPECT_NEAR(*AlarmHaloGeometry::beat(AlarmHaloRun::sustained(), at(3.9), 2), 0.95, 1e-9);
    const AlarmHaloRun once = AlarmHaloRun::oneShot(at(10), 1.3);
    EXPECT_EQ(AlarmHaloGeometry::beat(once, at(9.9), 2), std::nullopt);
    EXPECT_NEAR(*AlarmHaloGeometry::beat(once, at(10.65), 2), 0.5, 1e-9);
    EXPECT_EQ(AlarmHaloGeometry::beat(once, at(11.4), 2), std::nullopt);
}

// ---- Classic shapes ----

TEST(AlarmHaloBloom, TenLayersFromTheNotesEdgeOutwardFadingAsTheySpread) {
    // A sustained beat of 0.25 is full strength: peak 0.34, spread the whole inset.
    const auto layers = AlarmHaloGeometry::bloom(canvas, inset, 8, 0.25, true);
    ASSERT_EQ(layers.size(), 10u);
    EXPECT_EQ(layers[0].rect, QRectF(56, 56, 280, 200));
    EXPECT_NEAR(layers[0].opacity, 0.34, 1e-12);
    EXPECT_NEAR(layers[0].cornerRadius, 8, 1e-12);
    EXPECT_EQ(layers[9].rect, QRectF(0, 0, canvas.width(), canvas.height()));
    // The outermost layer keeps a hundredth of the peak, 0.0034, so it is very faint but not zero.
    // Its corner radius grows by 0.7 of the spread: 39.2 + 8 = 47.2.
    EXPECT_NEAR(layers[9].opacity, 0.01 * 0.34, 1e-12);
    EXPECT_NEAR(layers[9].cornerRadius, 56 * 0.7 + 8, 1e-12);
    for (const auto& layer : layers)
        EXPECT_EQ(layer.lineWidth, 0);
    // At its weakest it spreads 42 % of the inset at peak 0.15.
    const auto weakest = AlarmHaloGeometry::bloom(canvas, inset, 8, 0.75, true);
    EXPECT_NEAR(weakest[0].opacity, 0.15, 1e-12);
    // 0.42 of 56 is 23.52, which puts the left edge at 32.48; the bloom shrinks and dims together
    // but never vanishes while sustained.
    EXPECT_NEAR(weakest[9].rect.left(), 56 - 0.42 * 56, 1e-9);
    // A one-shot bloom follows the envelope: nothing at its start.
    EXPECT_NEAR(AlarmHaloGeometry::bloom(canvas, inset, 8, 0.2, false)[0].opacity, 0.34, 1e-12);
    for (const auto& layer : AlarmHaloGeometry::bloom(canvas, inset, 8, 0, false))
        EXPECT_EQ(layer.opacity, 0);
}

TEST(AlarmHaloRings, AreBornAtTheNotesEdgeFourWideAndFadeOutTwoWideAtTheWindowsEdge) {
    // Just after a birth: ring 0 at the edge, corner radius 8, 4 points wide, still faint.
    const auto born = AlarmHaloGeometry::rings(canvas, inset, 8, 0.001, 3);
    ASSERT_EQ(born.size(), 3u);
    // By beat 0.001 the ring has moved out by about 0.12 points and thinned to 3.998, hence the
    // loose tolerances here.
    EXPECT_NEAR(born[0].rect.left(), 56, 0.2);
    EXPECT_NEAR(born[0].cornerRadius, 8, 0.1);
    EXPECT_NEAR(born[0].lineWidth, 4, 0.01);
    EXPECT_LT(born[0].opacity, 0.01);
    // Faded in 0.24 s (0.12 of the beat) after its birth.
    const auto grown = AlarmHaloGeometry::rings(canvas, inset, 8, 0.12, 3);
    // The values are about 0.62 for the opacity, 3.76 for the width and 42.27 for the left edge.
    // Position eases out with the power 2.2, so a ring covers much of its way early and slows
    // towards the window's edge, while its width shrinks linearly.
    EXPECT_NEAR(grown[0].opacity, std::pow(0.88, 1.5) * 0.75, 1e-9);
    EXPECT_NEAR(grown[0].lineWidth, 4 * (1 - 0.06), 1e-9);
    EXPECT_NEAR(grown[0].rect.left(), 56 - (1 - std::pow(0.88, 2.2)) * 56, 1e-9);
    // Near the end of its life it is at the window's edge, 2 points wide, and gone.
    const auto old = AlarmHaloGeometry::rings(canvas, inset, 8, 0.998, 1);
    // At 0.998 the opacity would be below 0.0001, and such a ring is left out of the list. At 0.96
    // it is about 0.006 and the ring is still returned, so callers must not count on getting as
    // many rings as they asked for.
    ASSERT_EQ(old.size(), 0u);
    const auto late = AlarmHaloGeometry::rings(canvas, inset, 8, 0.96, 1);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_LT(late[0].rect.left(), 1.0);
    EXPECT_NEAR(late[0].lineWidth, 2.08, 1e-9);
    // Rings are a third of a beat apart: with a 2 s period a new one every 0.67 s.
    const auto spread = AlarmHaloGeometry::rings(canvas, inset, 8, 0.5, 3);
    ASSERT_EQ(spread.size(), 3u);
    // Ring 1 runs a third of a beat ahead: at beat 0.5 its phase is 0.833 and its width about
    // 2.33. Ring 2 would be at 1.167 and wraps to 0.167, a young ring again.
    EXPECT_NEAR(spread[1].lineWidth, 4 * (1 - 0.5 * (1.0 / 3 + 0.5)), 1e-9);
    EXPECT_TRUE(AlarmHaloGeometry::rings(canvas, inset, 8, 0.5, 0).empty());
}

TEST(AlarmHaloRings, KeepTheirPhaseWithinABeatAtEveryBeat) {
    for (double beat = 0; beat < 1; beat += 0.0125) {
        for (const auto& ring : AlarmHaloGeometry::rings(canvas, inset, 8, beat, 3)) {
            // The phase has to wrap at 1. Ring 2 at beat 0.9 would otherwise reach 1.567, and a
            // negative base raised to 1.5 is NaN. Opacity must also be above 0, so at beat 0 the
            // ring being born is left out.
            EXPECT_TRUE(std::isfinite(ring.opacity) && ring.opacity > 0 && ring.opacity <= 0.75)
                << beat;
            EXPECT_TRUE(ring.lineWidth >= 2 && ring.lineWidth <= 4) << beat;
            EXPECT_TRUE(ring.rect.left() >= 0 && ring.rect.left() <= 56) << beat;
        }
    }
}

TEST(AlarmHaloStill, IsOneOutlineThreeWideAtHalfTheColour) {
    const auto still = AlarmHaloGeometry::stillFrame(canvas, inset, 8);
    // Radius 8 + 28 about a frame 19.6 points in, stroked inside its border.
    EXPECT_NEAR(still.rect.left(), 19.6 + 1.5, 1e-9);
    EXPECT_NEAR(still.rect.width(), canvas.width() - 2 * 19.6 - 3, 1e-9);
    EXPECT_NEAR(still.cornerRadius, 36 - 1.5, 1e-9);
    EXPECT_EQ(still.lineWidth, 3);
    EXPECT_EQ(still.opacity, 0.5);
}

// ---- The aura ----

TEST(AlarmAuraMotion, TurnsOnceInThreeSecondsAndBreathesEveryTwo) {
    const AlarmHaloRun sustained = AlarmHaloRun::sustained();
    EXPECT_NEAR(AlarmAura::lap(sustained, at(1.5), 1.0 / 3, false), 0.5, 1e-9);
    EXPECT_EQ(AlarmAura::lap(sustained, at(1.5), 1.0 / 3, true), 0);
    // The sustained level swings between 0.7 and 1.0 and never goes dark. Reduced motion holds it
    // at 0.9 and the lap at 0.
    EXPECT_NEAR(AlarmAura::level(sustained, at(0.5), 2, false), 1.0, 1e-9);
    EXPECT_NEAR(AlarmAura::level(sustained, at(1.5), 2, false), 0.7, 1e-9);
    EXPECT_EQ(AlarmAura::level(sustained, at(0.5), 2, true), 0.9);
    const AlarmHaloRun once = AlarmHaloRun::oneShot(at(10), 1.3);
    // A one-shot makes one full turn, from 0.6 to 1.6, and rests at those ends outside its run.
    // Halfway through it has done three quarters of the turn, 0.6 + 0.75 = 1.35, so it slows as it
    // ends.
    EXPECT_NEAR(AlarmAura::lap(once, at(9), 1.0 / 3, false), 0.6, 1e-12);
    EXPECT_NEAR(AlarmAura::lap(once, at(10.65), 1.0 / 3, false), 1.35, 1e-9);
    EXPECT_NEAR(AlarmAura::lap(once, at(12), 1.0 / 3, false), 1.6, 1e-12);
    // A one-shot aura fades in and out even with reduced motion.
    EXPECT_NEAR(AlarmAura::level(once, at(10.26), 2, true), 1.0, 1e-9);
    EXPECT_EQ(AlarmAura::level(once, at(11.4), 2, true), 0);
}

TEST(AlarmAuraPalette, IsARainbowForWhiteAndBlackAndHuesAroundTheNoteOtherwise) {
    for (NoteColor color : {NoteColor::white, NoteColor::black}) {
        const auto colours = AlarmAura::palette(color);
        ASSERT_EQ(colours.size(), 6u);
        // The first and last colours meet where the gradient closes its circle, so they must be
        // equal or a seam shows. The offsets below begin and end at 0 for the same reason.
        EXPECT_EQ(colours.front(), colours.back());
        EXPECT_NEAR(colours[2].redF(), 1.0, 1e-4);
        EXPECT_NEAR(colours[2].greenF(), 0.22, 1e-4);
        EXPECT_NEAR(colours[2].blueF(), 0.55, 1e-4);
    }
    const SRGBColor yellow = NoteColor(NoteColor::yellow).paletteColor();
    const double hue =
        QColor::fromRgbF(float(yellow.red), float(yellow.green), float(yellow.blue)).hsvHueF();
    const auto colours = AlarmAura::palette(NoteColor::yellow);
    ASSERT_EQ(colours.size(), 8u);
    const double offsets[] = {0.0, 0.05, 0.09, 0.04, -0.03, -0.08, -0.04, 0.0};
    for (int i = 0; i < 8; ++i) {
        // Adding 1 before fmod keeps the expected hue positive: 0.02 − 0.08 becomes 0.94.
        EXPECT_NEAR(colours[std::size_t(i)].hsvHueF(), std::fmod(hue + offsets[i] + 1, 1.0), 1e-3);
        EXPECT_NEAR(colours[std::size_t(i)].hsvSaturationF(), 0.9, 1e-3);
        EXPECT_NEAR(colours[std::size_t(i)].valueF(), 1.0, 1e-3);
    }
    // A hue near red wraps round below zero.
    for (const QColor& c : AlarmAura::palette(NoteColor::pink))
        EXPECT_GE(c.hsvHueF(), 0);
}

TEST(AlarmAuraGradient, RunsClockwiseFromItsStartAngle) {
    QImage image(101, 101, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Five colours make four quarters, with red at both ends. The direction is the opposite of the
    // way QConicalGradient counts its angles, which makes a mirrored result easy to produce. The
    // centre 50.5 is the middle of pixel 50.
    painter.fillRect(image.rect(), AlarmAura::angularGradient(
                                       QPointF(50.5, 50.5), 0,
                                       {Qt::red, Qt::yellow, Qt::green, Qt::blue, Qt::red}));
    painter.end();
    // A quarter turn clockwise from 3 o'clock is 6 o'clock on screen.
    const auto near = [&](int x, int y, QColor expected) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - expected.red()) < 8 &&
               std::abs(c.green() - expected.green()) < 8 &&
               std::abs(c.blue() - expected.blue()) < 8;
    };
    EXPECT_TRUE(near(50, 95, Qt::yellow));
    EXPECT_TRUE(near(5, 50, Qt::green));
    EXPECT_TRUE(near(50, 5, Qt::blue));
}

TEST(BoxBlurs, SpreadLightLikeAGaussianAndKeepAllOfIt) {
    QImage wide(61, 61, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::transparent);
    QPainter p(&wide);
    p.fillRect(QRect(20, 20, 21, 21), Qt::white);
    p.end();
    // The square spans 20 to 40, centred on 30, and leaves 20 pixels of margin, five times the
    // sigma of 4. Hardly any light can reach the border, so the sum must stay within 1 % and the
    // spread can be measured about x = 30. The painter is ended first, as the blur changes the
    // image's own pixels.
    BoxBlur::blur(wide, 4);
    double sum = 0, moment = 0;
    for (int y = 0; y < 61; ++y) {
        for (int x = 0; x < 61; ++x) {
            const double a = qAlpha(wide.pixel(x, y));
            sum += a;
            moment += a * (x - 30) * (x - 30);
        }
    }
    EXPECT_NEAR(sum, 21 * 21 * 255, 21 * 21 * 255 * 0.01);
    // A 21-wide square has variance (21² − 1) / 12 = 36.7 across; the blur adds about σ² = 16.
    EXPECT_NEAR(moment / sum, 36.67 + 16, 2.5);
    // Symmetric, and premultiplied colour never exceeds its alpha.
    EXPECT_EQ(wide.pixel(10, 30), wide.pixel(50, 30));
    // pixel() returns the stored, premultiplied channels for this format, so red can be compared
    // with alpha directly. Column 18 is two pixels outside the square and must be partly covered.
    const QRgb edge = wide.pixel(18, 30);
    EXPECT_LE(qRed(edge), qAlpha(edge));
    EXPECT_GT(qAlpha(edge), 0);
    EXPECT_LT(qAlpha(edge), 255);
}

// ---- Renders at fixed times ----

TEST(AlarmHaloRenders, BloomGlowsFromTheNotesEdgeAndFadesToTheWindowsEdge) {
    AlarmHaloView view = halo(AlarmHaloStyle::bloom);
    const QImage image = render(view, at(0.5), false);
    // Every layer covers the note's edge; only the outermost reaches the canvas edge.
    const int atEdge = alphaAt(image, 57, 150);
    const int halfway = alphaAt(image, 28, 150);
    const int outside = alphaAt(image, 1, 150);
    EXPECT_GT(atEdge, halfway);
    EXPECT_GT(halfway, outside);
    // The outermost layer alone gives about 0.0034 × 255 = 0.9, so 3 leaves room for rounding.
    EXPECT_LE(outside, 3);
    const QColor colour = image.pixelColor(57, 150);
    EXPECT_GT(colour.red(), colour.blue()); // yellow light
}

TEST(AlarmHaloRenders, RingsStartAtTheNotesEdge) {
    AlarmHaloView view = halo(AlarmHaloStyle::rings);
    // Ring 0 is 0.24 s old at t = 0.24: fully faded in, a little outside the note's edge.
    const QImage image = render(view, at(0.24), false);
    const double left = 56 - (1 - std::pow(0.88, 2.2)) * 56;
    EXPECT_GT(alphaAt(image, left, 156), 60);
    // Four points further out, near 38.3, is the gap between this ring and the next, whose phase
    // of 0.453 puts it near 14.9.
    EXPECT_EQ(alphaAt(image, left - 4, 156), 0);
    EXPECT_EQ(alphaAt(image, 150, 156), 0); // nothing over the note
}

TEST(AlarmHaloRenders, AOneShotClassicHaloDrawsNothingOutsideItsRun) {
    for (AlarmHaloStyle style :
         {AlarmHaloStyle::bloom, AlarmHaloStyle::rings, AlarmHaloStyle::both}) {
        AlarmHaloView view = halo(style, NoteColor::blue, AlarmHaloRun::oneShot(at(10), 1.3));
        // The run lasts from 10 to 11.3. An earlier or later paint must leave no trace at all, for
        // the combined look as well as for its two parts.
        EXPECT_TRUE(isClear(render(view, at(9.5), false)));
        EXPECT_TRUE(isClear(render(view, at(11.5), false)));
        EXPECT_FALSE(isClear(render(view, at(10.4), false)));
    }
}

TEST(AlarmHaloRenders, WithReducedMotionTheClassicLooksAreOneStillOutline) {
    AlarmHaloView bloom = halo(AlarmHaloStyle::bloom);
    AlarmHaloView rings = halo(AlarmHaloStyle::rings);
    AlarmHaloView both = halo(AlarmHaloStyle::both);
    const QImage still = render(bloom, at(0.3), true);
    // Whole images are compared across different times and styles, so neither the date nor the
    // choice of classic look may affect the still frame.
    EXPECT_EQ(still, render(bloom, at(1.7), true));
    EXPECT_EQ(still, render(rings, at(0.9), true));
    EXPECT_EQ(still, render(both, at(0.1), true));
    EXPECT_FALSE(bloom.isAnimating(true));
    EXPECT_TRUE(bloom.isAnimating(false));
    // The stroke fully covers column 21 at half opacity, about 127 of 255.
    EXPECT_GT(alphaAt(still, 19.6 + 1.5, 156), 100);
    EXPECT_EQ(alphaAt(still, 10, 156), 0);
}

TEST(AlarmHaloRenders, TheAuraCirclesAndStandsStillWithReducedMotion) {
    AlarmHaloView view = halo(AlarmHaloStyle::aura);
    EXPECT_TRUE(view.isAnimating(false));
    EXPECT_FALSE(view.isAnimating(true));
    // One second apart is a third of a turn, and the breathing level differs too.
    const QImage first = render(view, at(0.2), false);
    const QImage later = render(view, at(1.2), false);
    EXPECT_NE(first, later);
    // The thin band hugs the note's edge; the light is gone at the window's edge.
    EXPECT_GT(alphaAt(first, 55, 156) + alphaAt(first, 196, 54), 40);
    EXPECT_LT(alphaAt(first, 1, 1), 4);
    const QImage still = render(view, at(0.2), true);
    EXPECT_EQ(still, render(view, at(2.7), true));
    // A one-shot aura still fades in and out.
    AlarmHaloView flash =
        halo(AlarmHaloStyle::aura, NoteColor::yellow, AlarmHaloRun::oneShot(at(10), 1.3));
    // Reduced motion stops the turning, but the level still follows the envelope, so a one-shot
    // aura needs repainting while a sustained one does not.
    EXPECT_TRUE(flash.isAnimating(true));
    EXPECT_TRUE(isClear(render(flash, at(9.9), true)));
    EXPECT_FALSE(isClear(render(flash, at(10.26), true)));
    EXPECT_TRUE(isClear(render(flash, at(11.4), true)));
}

// The hues found in the aura's bright pixels.
std::vector<double> hues(const QImage& image) {
    std::vector<double> out;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            // Dividing by a small alpha magnifies rounding in the stored channels, so faint pixels
            // would give unreliable hues. It also rules out a division by zero.
            if (c.alpha() < 60)
                continue;
            // pixel() gives premultiplied channels, so they are divided by the alpha to get the
            // real colour back: red 0.4 at alpha 102 becomes 1.0.
            const QColor straight =
                QColor::fromRgbF(c.redF() * 255 / c.alpha(), c.greenF() * 255 / c.alpha(),
                                 c.blueF() * 255 / c.alpha());
            // Near-grey pixels have no meaningful hue, and a pure grey reports -1, which would
            // pass as the lowest hue in the rainbow test.
            if (straight.hsvSaturationF() > 0.3)
                out.push_back(straight.hsvHueF());
        }
    }
    return out;
}

TEST(AlarmHaloRenders, WhiteAndBlackNotesGetARainbowAndAYellowNoteHuesAroundYellow) {
    for (NoteColor color : {NoteColor::white, NoteColor::black}) {
        AlarmHaloView view = halo(AlarmHaloStyle::aura, color);
        const auto found = hues(render(view, at(0.5), false));
        // This must stop the test when nothing was found, as the iterators from an empty range
        // cannot be dereferenced.
        ASSERT_FALSE(found.empty());
        const auto [low, high] = std::minmax_element(found.begin(), found.end());
        // From orange to violet and pink.
        EXPECT_LT(*low, 0.1);
        EXPECT_GT(*high, 0.8);
    }
    AlarmHaloView yellow = halo(AlarmHaloStyle::aura, NoteColor::yellow);
    const auto found = hues(render(yellow, at(0.5), false));
    ASSERT_FALSE(found.empty());
    for (double h : found)
        EXPECT_TRUE(h > 0.02 && h < 0.30) << h;
}

TEST(AlarmHaloRenders, LookTheSameAtTwiceThePixels) {
    for (AlarmHaloStyle style : {AlarmHaloStyle::rings, AlarmHaloStyle::aura}) {
        AlarmHaloView one = halo(style);
        // Each resolution gets a view of its own, so nothing one might keep from its render can
        // serve the other.
        AlarmHaloView two = halo(style);
        const QImage single = render(one, at(0.7), false);
        const QImage twice = render(two, at(0.7), false, 2);
        const QImage halved =
            twice.scaled(single.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        long long difference = 0;
        for (int y = 0; y < single.height(); ++y) {
            for (int x = 0; x < single.width(); ++x)
                difference += std::abs(qAlpha(single.pixel(x, y)) - qAlpha(halved.pixel(x, y)));
        }
        // The mean difference in alpha per pixel, out of 255. An average tolerates small
        // differences along edges but not a halo that is misplaced, or blurred by pixels instead
        // of points.
        EXPECT_LT(double(difference) / (single.width() * single.height()), 3.0)
            << rawValue(style).toStdString();
    }
}

// Each look at a fixed time, written to the build folder for looking at.
TEST(AlarmHaloRenders, WriteAPictureOfEachLook) {
    const struct {
        AlarmHaloStyle style;
        NoteColor color;
        const char* name;
    } looks[] = {{AlarmHaloStyle::bloom, NoteColor::yellow, "bloom"},
                 {AlarmHaloStyle::rings, NoteColor::blue, "rings"},
                 {AlarmHaloStyle::both, NoteColor::pink, "both"},
                 {AlarmHaloStyle::aura, NoteColor::yellow, "aura-yellow"},
                 {AlarmHaloStyle::aura, NoteColor::white, "aura-white"}};
    for (const auto& look : looks) {
        AlarmHaloView view = halo(look.style, look.color);
        QImage picture(int(canvas.width()) * 2, int(canvas.height()) * 2,
                       QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        // An opaque dark ground makes the light visible in the saved picture. The note is painted
        // after the halo, at 0.9 opacity, so it covers the light beneath it almost completely.
        picture.fill(QColor(0x30, 0x30, 0x34));
        QPainter painter(&picture);
        view.paint(painter, canvas, at(0.7), false);
        const SRGBColor c = look.color.paletteColor();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), 0.9f));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(inset, inset, 280, 200), 8, 8);
        painter.end();
        // Only the saving is checked; the look itself is left to the eye.
        EXPECT_TRUE(picture.save(
            QStringLiteral(PW_BUILD_DIR "/halo-%1.png").arg(QString::fromLatin1(look.name))));
    }
}

} // namespace
