/*
 * Checks the drawn look of a note and of a single title bar slot, both through reported values and
 * through rendered pixels. A widget is painted into a transparent image at a device pixel ratio of
 * 1 or 2, and single pixels are compared with the colour that alpha blending predicts. Hovering is
 * simulated by sending enter and leave events, and a manual clock moves the animations. Reported
 * values such as tintOpacity() give the target, while the displayed ones follow the animation, so
 * the clock must be advanced before pixels are compared with a target.
 */
#include "support/NoteViewTestSupport.h"

#include "editor/StickyTextEditor.h"
#include "noteview/GripDotsView.h"
#include "noteview/TitlebarSlot.h"

#include <QEnterEvent>

#include <cmath>

namespace {

using namespace std::chrono_literals;

// The widget and its children drawn onto transparency at a device pixel ratio.
QImage renderAt(QWidget& widget, double ratio) {
    // The image has as many pixels as the widget has points times the ratio: a slot of 48 by 22
    // becomes 96 by 44 at ratio 2. Setting the ratio on the image lets the widget go on painting
    // in points.
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined data, so it must be cleared before alpha values mean anything.
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background, which would otherwise fill the
    // translucent parts and spoil the alpha checks.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A pixel at a point of the widget (in points).
QColor pixelAt(const QImage& image, QPointF point) {
    // Fractions are cut off, so a point selects the device pixel that contains it: x = 2.25 is
    // column 2 at ratio 1 and column 4 at ratio 2.
    const double r = image.devicePixelRatio();
    return image.pixelColor(QPoint(int(point.x() * r), int(point.y() * r)));
}

// Delivers the hover straight to the widget, so the position of the real pointer does not matter.
void enter(QWidget& widget) {
    QEnterEvent event(QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)),
                      widget.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

class NoteViewLook : public NoteViewFixture, public ::testing::WithParamInterface<double> {
protected:
    double ratio() const { return GetParam(); }
    // A point of the body below the text: only the material and the tint are drawn there.
    static QPointF bodyPoint(const StickyNoteView& view) {
        return QPointF(view.width() / 2.0, view.height() - 12);
    }
    // One second is longer than the animations timed in these tests, the longest being the 0.55 s
    // tint, so the displayed values have reached their targets afterwards.
    void settleAnimations() { advance(1s); }
};

// The material is translucent (alpha 0.8) with a compositor: the white tint shows in the alpha.
TEST_P(NoteViewLook, AWhiteNoteAtFullOpacityIsTinted0_462AndHovered0_539) {
    compositor = true;
    writeNote("White.md", "White", "", "color: white\nopacity: 1.00\n");
    StickyNoteView& view = openResigned("White.md");
    settleAnimations();
    EXPECT_NEAR(view.tintOpacity(), 0.462, 1e-9);
    // A tint of opacity h over a material of alpha 0.8 gives h + 0.8 * (1 - h). For 0.462 that is
    // 0.8924, or about 228 of 255; for 0.539 it is 0.9078, or about 231.
    const auto alphaFor = [](double h) { return (h + 0.8 * (1 - h)) * 255; };
    EXPECT_NEAR(pixelAt(renderAt(view, ratio()), bodyPoint(view)).alpha(), alphaFor(0.462), 1.5);
    enter(view);
    settleAnimations();
    EXPECT_NEAR(view.tintOpacity(), 0.539, 1e-9);
    EXPECT_NEAR(pixelAt(renderAt(view, ratio()), bodyPoint(view)).alpha(), alphaFor(0.539), 1.5);
}

// Opaque material (no compositor): the yellow tint over grey 0.95 shows in the blue channel.
TEST_P(NoteViewLook, AYellowNoteAt0_85IsTinted0_561AndHovered0_6545) {
    writeNote("Yellow.md", "Yellow", "");
    StickyNoteView& view = openResigned("Yellow.md");
    settleAnimations();
    // Blends the yellow's blue value of 5 with the grey by tint opacity. At 0.561 the result is
    // about 109 and at 0.6545 about 87, so the hover is well outside the tolerance of 1.5.
    const auto blueFor = [](double h) { return (5.0 / 255 * h + 0.95 * (1 - h)) * 255; };
    QColor body = pixelAt(renderAt(view, ratio()), bodyPoint(view));
    EXPECT_EQ(body.alpha(), 255);
    EXPECT_NEAR(view.tintOpacity(), 0.561, 1e-9);
    EXPECT_NEAR(body.blue(), blueFor(0.561), 1.5);
    enter(view);
    EXPECT_NEAR(view.displayedTintOpacity(), 0.561, 1e-3); // the hover animates
    advance(75ms);
    const double midway = view.displayedTintOpacity();
    // Both limits lie inside the range from 0.561 to 0.6545, so neither a jump to the target nor
    // an animation that has not moved would pass.
    EXPECT_GT(midway, 0.57);
    EXPECT_LT(midway, 0.645);
    settleAnimations();
    EXPECT_NEAR(view.tintOpacity(), 0.6545, 1e-9);
    body = pixelAt(renderAt(view, ratio()), bodyPoint(view));
    EXPECT_NEAR(body.blue(), blueFor(0.6545), 1.5);
    leave(view);
    settleAnimations();
    EXPECT_NEAR(view.displayedTintOpacity(), 0.561, 1e-9);
}

TEST_P(NoteViewLook, AnAlarmingNotePulsesItsTintAndRing) {
    writeNote("Ring.md", "Ring", "");
    StickyNoteView& view = openResigned("Ring.md");
    view.viewModel().setAlarming(true);
    const auto blueFor = [](double h) { return (5.0 / 255 * h + 0.95 * (1 - h)) * 255; };
    struct Step {
        bool pulse;
        double tint;
        double ringWidth;
    };
    // Gives 0.8875 for an opacity of 0.85. The ring opacities expected below are therefore about
    // 0.843 in the bright phase and 0.311 in the dim one.
    const double g = 0.85 * 0.75 + 0.25;
    // The bright phase comes twice, so that it is also reached from a fully settled dim phase.
    for (const Step step : {Step{true, 1.0, 3}, Step{false, 0.35, 1.5}, Step{true, 1.0, 3}}) {
        view.setReminderPulse(step.pulse);
        advance(200ms);
        // Half way through the 0.55 s tint animation.
        const double during = view.displayedTintOpacity();
        // The two tints add up to 1.35, so 1.35 minus this step's tint is the tint of the other
        // phase. The value must lie strictly between them, from 0.36 to 0.99, whichever way the
        // pulse is going.
        EXPECT_GT(during, std::min(step.tint, 1.35 - step.tint) + 0.01);
        EXPECT_LT(during, std::max(step.tint, 1.35 - step.tint) - 0.01);
        settleAnimations();
        EXPECT_DOUBLE_EQ(view.displayedTintOpacity(), step.tint);
        EXPECT_NEAR(pixelAt(renderAt(view, ratio()), bodyPoint(view)).blue(), blueFor(step.tint),
                    1.5);
        ASSERT_TRUE(view.ring());
        EXPECT_DOUBLE_EQ(view.ring()->width, step.ringWidth);
        EXPECT_DOUBLE_EQ(view.ring()->opacity, g * (step.pulse ? 0.95 : 0.35));
        // The animated ring must have landed exactly on its target, since the pixels below are
        // drawn from a settled view.
        EXPECT_EQ(view.displayedRing(), *view.ring());
        // The ring is stroked inside the border: 3 points reach x = 2.5, 1.5 points do not.
        const QImage ring = renderAt(*view.ringLayer(), ratio());
        const double y = view.height() / 2.0;
        // The three points are the outermost pixel, which both widths cover, one that only the 3
        // point ring reaches, and one beyond both.
        EXPECT_GT(pixelAt(ring, QPointF(0.25, y)).alpha(), 0);
        EXPECT_EQ(pixelAt(ring, QPointF(2.25, y)).alpha() > 0, step.ringWidth == 3);
        EXPECT_EQ(pixelAt(ring, QPointF(3.5, y)).alpha(), 0);
    }
    desktop.setReduceMotion(true);
    view.setReminderPulse(false);
    settleAnimations();
    // Switching the pulse off would normally lower the tint to 0.35; with reduced motion it stays
    // at full strength.
    EXPECT_DOUBLE_EQ(view.displayedTintOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(view.ring()->width, 1.5); // the ring still pulses
}

TEST_P(NoteViewLook, TheHoverRingIsThePaletteColourAt0_6) {
    writeNote("Hover.md", "Hover", "", "color: blue\n");
    StickyNoteView& view = openResigned("Hover.md");
    // An idle note has no ring at all, not one of zero opacity, so the optional is empty until the
    // hover.
    EXPECT_FALSE(view.ring());
    enter(view);
    settleAnimations();
    ASSERT_TRUE(view.ring());
    EXPECT_EQ(*view.ring(), (StickyNoteView::Ring{1.5, 0.6}));
    const QColor edge =
        pixelAt(renderAt(*view.ringLayer(), ratio()), QPointF(0.25, view.height() / 2.0));
    EXPECT_NEAR(edge.alphaF(), 0.6, 0.02);
    // pixelColor() returns the colour with the premultiplied alpha divided out, so blue can be
    // compared with the palette value directly, whatever the ring's opacity is.
    EXPECT_NEAR(edge.blueF(), 238.0 / 255, 0.02);
    leave(view);
    settleAnimations();
    EXPECT_FALSE(view.ring());
    EXPECT_EQ(
        pixelAt(renderAt(*view.ringLayer(), ratio()), QPointF(0.25, view.height() / 2.0)).alpha(),
        0);
}

// The darkest text pixel of the editor: the ink at the editor's opacity over the body.
TEST_P(NoteViewLook, TheEditorIsDimmedUnlessTheNoteIsActive) {
    writeNote("Dim.md", "Dim", "# Dim\nWWWW");
    StickyNoteView& view = openResigned("Dim.md");
    // Scans 80 by 50 points from the editor's top left corner, where the text starts, and returns
    // the lowest red value. Searching for the minimum avoids depending on where the font places
    // its strokes.
    const auto darkest = [&] {
        const QImage image = renderAt(view, ratio());
        const QRect editor = view.editorHost().geometry();
        int least = 255;
        for (int y = editor.top(); y < editor.top() + 50; ++y)
            for (int x = editor.left(); x < editor.left() + 80; ++x)
                least = std::min(least, pixelAt(image, QPointF(x + 0.5, y + 0.5)).red());
        return least;
    };
    settleAnimations();
    EXPECT_DOUBLE_EQ(view.displayedEditorOpacity(), 0.8);
    const int dimmed = darkest();
    enter(view);
    settleAnimations();
    EXPECT_DOUBLE_EQ(view.displayedEditorOpacity(), 1.0);
    const int full = darkest();
    // Ink black at 0.85 over the yellow body (red 1.0 under the tint): 38 at full opacity; at
    // 0.8 the body shows through by another fifth.
    EXPECT_NEAR(full, 255 * 0.15, 4);
    // The ink covers 0.85 * 0.8 = 0.68 of the body, which leaves 255 * 0.32, about 82, against 38
    // when the note is hovered.
    EXPECT_NEAR(dimmed, 255 * (1 - 0.85 * 0.8), 6);
}

// The title band at its colour's alpha, with a hairline of the ink one device pixel high.
TEST_P(NoteViewLook, TheTitleBandHasItsColoursAlphaAndAOnePixelHairline) {
    const struct {
        const char* color;
        double alpha;
    } rows[] = {{"yellow", 0.7},  {"pink", 0.6},    {"blue", 0.55},  {"green", 0.6},
                {"purple", 0.55}, {"orange", 0.65}, {"white", 0.85}, {"black", 0.75}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.color);
        writeNote("Band.md", "B", "", QByteArray("color: ") + row.color + "\n");
        StickyNoteView& view = openResigned("Band.md");
        NoteTitleBar& bar = view.titleBar();
        const QImage image = renderAt(bar, ratio());
        // This column is used for all three samples. Its pixel just above the hairline must equal
        // the one at y = 5, which shows that the band is flat there.
        const QPointF inside(bar.width() - 90.0, 5);
        EXPECT_NEAR(pixelAt(image, inside).alphaF(), row.alpha, 0.01);
        const double r = ratio();
        // The hairline has to be in the last device row and gone in the row before it, so a line
        // two pixels high at ratio 2 would fail.
        const int last = image.height() - 1;
        const QColor hairline = image.pixelColor(int(inside.x() * r), last);
        const QColor above = image.pixelColor(int(inside.x() * r), last - 1);
        EXPECT_EQ(above, pixelAt(image, inside));
        EXPECT_NE(hairline, above);
        // The next colour reuses Band.md, so the services and the store of this one are dropped
        // first.
        services.reset();
        store.reset();
        settle();
    }
}

TEST_P(NoteViewLook, DotsAreDrawnAt1_0Lit0_2Hovered0_1Idle) {
    writeNote("Dots.md", "Dots", "");
    StickyNoteView& view = openResigned("Dots.md");
    GripDotsView& dots = view.titleBar().gripDots();
    const auto centreAlpha = [&](int index) {
        return pixelAt(renderAt(dots, ratio()), dots.dotRect(index).center()).alphaF();
    };
    // The dot's own opacity is multiplied by the alpha of the ink: idle dots come out at 0.085,
    // hovered ones at 0.17 and lit ones at 0.85.
    const double ink = 0.85;
    EXPECT_NEAR(centreAlpha(0), 0.1 * ink, 0.01);
    enter(view.titleBar());
    settleAnimations();
    EXPECT_NEAR(centreAlpha(0), 0.2 * ink, 0.01);
    view.animateGripDots(QStringLiteral("center"));
    // Starts the first step, which is due at once. It lights only the two middle columns of the
    // two rows of four: 1 and 2 above, 5 and 6 below.
    clock.runDue();
    EXPECT_EQ(view.gripAnimDots(), (QSet<int>{1, 2, 5, 6}));
    advance(40ms); // lit dots grow and brighten over 0.15 s
    EXPECT_GT(dots.dotScale(1), 0.95);
    EXPECT_LT(dots.dotScale(1), 1.09);
    // Makes 160 ms since the start, just past the 150 ms of growth, so the inner dots are at full
    // size. The outer ones, lit at 80 ms, have had only 80 ms to grow.
    advance(120ms);
    EXPECT_NEAR(dots.dotScale(1), 1.1, 1e-9);
    EXPECT_NEAR(centreAlpha(1), 1.0 * ink, 0.01);
    EXPECT_LT(dots.dotScale(0), 1.1); // lit at 0.08 s, still growing
    // Dots 0 and 7 are opposite corners and light up together, so they must be at the same stage.
    EXPECT_NEAR(dots.dotScale(4 + 3), dots.dotScale(0), 1e-9);
    leave(view.titleBar());
    settleAnimations();
    EXPECT_NEAR(centreAlpha(4), 0.1 * ink, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Ratios, NoteViewLook, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1.0 ? "x1" : "x2"; });

// ---- The slot on its own ----

class SlotLook : public ::testing::TestWithParam<double> {
protected:
    SlotLook()
        : slot(TitlebarSlot::Separator::leading, 48, QColor::fromRgbF(0, 0, 0, 0.85f), false,
               new QWidget, clock) {
        slot.resize(48, 22);
    }
    // Must stay above the slot: members are built in the order of declaration, and the slot is
    // given the clock in its constructor.
    ManualClock clock;
    TitlebarSlot slot;
};

TEST_P(SlotLook, FillsShowHoverAndActiveStatesAndTheHairlineIsOneDevicePixel) {
    const double r = GetParam();
    const QPointF empty(40, 10);
    // Renders anew on each call, so it shows the slot's state at that moment.
    const auto fillAlpha = [&] { return pixelAt(renderAt(slot, r), empty).alphaF(); };
    const struct {
        bool hovered;
        bool active;
        // The two states add up: 0.07 for the hover and 0.10 for being active make 0.17.
        double fill;
    } rows[] = {{false, false, 0}, {true, false, 0.07}, {false, true, 0.10}, {true, true, 0.17}};
    for (const auto& row : rows) {
        row.hovered ? enter(slot) : leave(slot);
        slot.setActive(row.active);
        // Longer than the 0.12 s fade, so both the reported and the drawn fill are final.
        clock.advance(200ms);
        EXPECT_DOUBLE_EQ(slot.fillOpacity(), row.fill);
        EXPECT_NEAR(fillAlpha(), row.fill * 0.85, 0.006);
    }
    // Leaving an active slot fades back to 0.10 over 0.12 s (ease-out).
    leave(slot);
    clock.advance(60ms);
    // The last row left the slot at 0.17. Half way through, a linear fade would be at 0.135 and an
    // ease-out one is lower, but it must not have arrived at 0.10 yet.
    EXPECT_GT(slot.displayedFillOpacity(), 0.10);
    EXPECT_LT(slot.displayedFillOpacity(), 0.14);
    clock.advance(60ms);
    EXPECT_DOUBLE_EQ(slot.displayedFillOpacity(), 0.10);

    // Without a fill the hairline is the only thing painted near the left edge, so its neighbour
    // must be fully transparent.
    slot.setActive(false);
    clock.advance(200ms);
    const QImage image = renderAt(slot, r);
    const int bottom = image.height() - 1;
    EXPECT_NEAR(image.pixelColor(0, 5).alphaF(), 0.12 * 0.85, 0.006);
    EXPECT_EQ(image.pixelColor(1, 5).alpha(), 0);
    EXPECT_NEAR(image.pixelColor(0, bottom - 1).alphaF(), 0.12 * 0.85, 0.006);
    EXPECT_EQ(image.pixelColor(0, bottom).alpha(), 0); // stops a device pixel above the bottom
    // In points the line is 1 by 21 at ratio 1 and 0.5 by 21.5 at ratio 2, which is one device
    // pixel wide and one short of the bottom in both cases.
    EXPECT_EQ(slot.hairlineRect(r), QRectF(0, 0, 1 / r, 22 - 1 / r));
}

TEST_P(SlotLook, TheTrailingHairlineIsOnTheRightEdge) {
    TitlebarSlot trailing(TitlebarSlot::Separator::trailing, 28, Qt::black, false, new QWidget,
                          clock);
    trailing.resize(28, 22);
    const double r = GetParam();
    const QImage image = renderAt(trailing, r);
    // The last column is painted, while its neighbour and the left edge stay clear, so the line is
    // one device pixel wide here too.
    EXPECT_GT(image.pixelColor(image.width() - 1, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(image.width() - 2, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 5).alpha(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, SlotLook, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1.0 ? "x1" : "x2"; });

TEST(SlotSizing, WithoutAWidthASlotIsItsContentPlus16) {
    ManualClock clock;
    auto* content = new QWidget;
    content->setFixedSize(30, 10);
    TitlebarSlot slot(TitlebarSlot::Separator::trailing, std::nullopt, Qt::black, true, content,
                      clock);
    // The content is 30 wide and 16 is added around it, which makes 46. With a given width, as in
    // the slot below, the minimum and maximum are both pinned to it and no content is needed.
    EXPECT_EQ(slot.sizeHint().width(), 46);
    TitlebarSlot fixed(TitlebarSlot::Separator::trailing, 28, Qt::black, true, nullptr, clock);
    EXPECT_EQ(fixed.minimumWidth(), 28);
    EXPECT_EQ(fixed.maximumWidth(), 28);
}

} // namespace
