/*
 * Drives the colour and intensity popover of a note view through mouse clicks, key presses and
 * view model changes, and reads the outcome from its widgets, the view model and the note's file.
 * Two ways of saving are told apart: a swatch press saves during the click, while slider steps
 * wait on the fixture's clock until 0.8 s pass without a change. Tests that count saves clear
 * services->calls after opening the note, so the onSave counts leave out what that did.
 */
#include "support/NotePopoverTestSupport.h"

#include "noteview/GripDotsView.h"
#include "platform/FileSystem.h"

#include <QAccessible>
#include <QSlider>
#include <QTest>

namespace {

using namespace std::chrono_literals;

class ColorPopover : public NotePopoverFixture {
protected:
    QWidget* open(StickyNoteView& view) {
        view.setShowColorPicker(true);
        settle();
        return content(view, NotePopoverKind::colorPicker);
    }
    std::vector<QAbstractButton*> swatches(QWidget* root) {
        std::vector<QAbstractButton*> found;
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
            if (b->accessibleName().endsWith(u" color"))
                found.push_back(b);
        }
        // findChildren follows the object tree, not the layout, so the buttons are sorted by their
        // x in the window to get the order a reader sees.
        std::sort(found.begin(), found.end(), [](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
        });
        return found;
    }
    QString valueText(QWidget* root) {
        const QLabel* value = root->findChild<QLabel*>(QStringLiteral("intensityValue"));
        // A missing label gives an empty string, so the caller's comparison fails instead of
        // dereferencing null.
        return value ? value->text() : QString();
    }
};

TEST_F(ColorPopover, OpensFromTheDotsWithItsRowsAtTheirSizes) {
    writeNote("Hue.md", "Hue", "# Hue\n", "color: blue\n");
    StickyNoteView& view = openWithPopovers("Hue.md");
    QTest::mouseClick(&view.titleBar().gripDotsSlot(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(view.showColorPicker());
    QWidget* root = content(view, NotePopoverKind::colorPicker);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(view.popover(NotePopoverKind::colorPicker).popover()->anchor(),
              &view.titleBar().gripDotsSlot());
    EXPECT_EQ(root->width(), 300);
    EXPECT_EQ(labelTexts(root), (QStringList{"Color", "Intensity", "85%"}));
    for (const QString& name : {QStringLiteral("Color"), QStringLiteral("Intensity")}) {
        const auto labels = root->findChildren<QLabel*>();
        const QLabel* l = *std::find_if(labels.begin(), labels.end(),
                                        [&](const QLabel* x) { return x->text() == name; });
        EXPECT_EQ(l->width(), 55);
        EXPECT_EQ(l->font().pixelSize(), 12);
        EXPECT_EQ(l->font().weight(), QFont::Medium);
        EXPECT_EQ(l->palette().color(QPalette::WindowText),
                  l->palette().color(QPalette::PlaceholderText));
    }
    const QLabel* value = root->findChild<QLabel*>(QStringLiteral("intensityValue"));
    EXPECT_EQ(value->width(), 36);
    EXPECT_TRUE(value->alignment() & Qt::AlignRight);
    EXPECT_TRUE(QFontInfo(value->font()).fixedPitch());
    // The rows end together, 281 points after the first one starts.
    const std::vector<QAbstractButton*> row = swatches(root);
    ASSERT_EQ(row.size(), 8u);
    const int colorStart = root->findChildren<QLabel*>()[0]->geometry().left();
    // The label takes 55 and the eight swatches of 22 with seven gaps of 6 take 218, so 281 leaves
    // 8 between label and swatches.
    EXPECT_EQ(row.back()->mapTo(root, QPoint(22, 0)).x() - colorStart, 281);
    EXPECT_EQ(value->geometry().right() + 1 - colorStart, 281);
}

TEST_F(ColorPopover, SwatchesComeInOrderWithTheAccentRingOnTheCurrentColour) {
    writeNote("Hue.md", "Hue", "# Hue\n", "color: green\n");
    StickyNoteView& view = openWithPopovers("Hue.md");
    QWidget* root = open(view);
    ASSERT_NE(root, nullptr);
    const std::vector<QAbstractButton*> row = swatches(root);
    QStringList names;
    for (QAbstractButton* swatch : row) {
        names << swatch->accessibleName();
        EXPECT_EQ(swatch->size(), QSize(22, 22));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(swatch);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), swatch->accessibleName());
    }
    EXPECT_EQ(names, (QStringList{"yellow color", "pink color", "blue color", "green color",
                                  "purple color", "orange color", "white color", "black color"}));
    for (std::size_t i = 1; i < row.size(); ++i)
        EXPECT_EQ(row[i]->x() - row[i - 1]->geometry().right() - 1, 6);

    // The picture: each circle in its colour, the ring 15 points from the current one's centre.
    QWidget* swatchRow = row[0]->parentWidget();
    // The whole row is grabbed, not each swatch, because the ring lies outside the 22 × 22 square.
    // Geometry within the row then serves as image coordinates, at a device pixel ratio of 1.
    const QImage image = swatchRow->grab().toImage();
    const QColor accent = swatchRow->palette().color(QPalette::Highlight);
    const auto pixel = [&](QAbstractButton* swatch, int dx, int dy) {
        const QPoint centre = swatch->geometry().topLeft() + QPoint(11, 11);
        return image.pixelColor(centre + QPoint(dx, dy));
    };
    for (std::size_t i = 0; i < row.size(); ++i) {
        const SRGBColor c = NoteColor::allCases()[i].paletteColor();
        const QColor inside = pixel(row[i], 0, 0);
        EXPECT_NEAR(inside.redF(), c.red, 0.01) << i;
        EXPECT_NEAR(inside.blueF(), c.blue, 0.01) << i;
        const bool current = NoteColor::allCases()[i] == NoteColor::green;
        // The centre falls on the border between pixels 10 and 11, so the offsets differ by side:
        // counted from pixel 11, 14 to the right and 15 to the left are equally far out.
        for (const QPoint at : {QPoint(14, 0), QPoint(-15, 0), QPoint(0, 14), QPoint(0, -15)}) {
            const QColor ring = pixel(row[i], at.x(), at.y());
            EXPECT_EQ(ring == accent, current) << i << " at " << at.x() << "," << at.y();
        }
    }
}

TEST_F(ColorPopover, APressWritesTheColourAtOnceAndTheCurrentOneWritesAgain) {
    writeNote("Hue.md", "Hue", "# Hue\n", "color: yellow\n");
    StickyNoteView& view = openWithPopovers("Hue.md");
    QWidget* root = open(view);
    services->calls.clear();
    QTest::mouseClick(buttonNamed(root, "blue color"), Qt::LeftButton);
    // Neither settle nor advance runs after the click, so a delayed save would fail here.
    EXPECT_EQ(services->count("onSave"), 1);
    EXPECT_TRUE(fileOf("Hue.md").contains("\ncolor: blue\n"));
    EXPECT_EQ(view.viewModel().color(), NoteColor::blue);
    EXPECT_TRUE(view.showColorPicker()); // it stays open for another choice

    // The second press leaves the bytes equal, so the stamp is what shows that a write took place.
    const FileStamp before = FileSystem::status(pathOf("Hue.md")).stamp;
    const QByteArray bytes = fileOf("Hue.md");
    QTest::mouseClick(buttonNamed(root, "blue color"), Qt::LeftButton);
    EXPECT_EQ(services->count("onSave"), 2);
    EXPECT_NE(FileSystem::status(pathOf("Hue.md")).stamp, before); // written once more
    EXPECT_EQ(fileOf("Hue.md"), bytes);
    // A press outside the circle, in the square's corner, is no press.
    QTest::mouseClick(buttonNamed(root, "pink color"), Qt::LeftButton, {}, QPoint(1, 1));
    // (1, 1) is about 14 points from the centre at (11, 11), beyond the radius of 11.
    EXPECT_EQ(services->count("onSave"), 2);
}

TEST_F(ColorPopover, KeysMoveTheSliderAndOneSaveFollowsTheLastStep) {
    writeNote("Dim.md", "Dim", "# Dim\n", "opacity: 1.0\n");
    StickyNoteView& view = openWithPopovers("Dim.md");
    QWidget* root = open(view);
    auto* slider = root->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(valueText(root), u"100%");
    services->calls.clear();
    for (int step = 0; step < 20; ++step) { // three more than it takes
        QTest::keyClick(slider, Qt::Key_Left);
        // Steps 100 ms apart fall within the 0.8 s delay, so each real one puts the save off
        // again. (1.00 - 0.15) / 0.05 = 17 presses reach the lowest value; the three after it must
        // not restart the delay.
        advance(100ms);
    }
    // An exact comparison of doubles: the value has to be 0.15 itself, without the drift that
    // repeated subtraction of 0.05 can leave.
    EXPECT_EQ(view.viewModel().opacity(), 0.15);
    EXPECT_EQ(valueText(root), u"15%");
    // The last real step was the 17th, 0.4 s ago.
    EXPECT_EQ(services->count("onSave"), 0);
    advance(399ms);
    EXPECT_EQ(services->count("onSave"), 0);
    // 0.4 s in the loop, 0.399 s and this 0.001 s make up the 0.8 s.
    advance(1ms);
    EXPECT_EQ(services->count("onSave"), 1);
    EXPECT_TRUE(fileOf("Dim.md").contains("\nopacity: 0.15\n"));
    advance(3s);
    EXPECT_EQ(services->count("onSave"), 1);
}

struct PercentRow {
    const char* opacity;
    const char16_t* text;
};

void PrintTo(const PercentRow& row, std::ostream* os) {
    *os << row.opacity;
}

class IntensityLabel : public ColorPopover, public ::testing::WithParamInterface<PercentRow> {};

TEST_P(IntensityLabel, ShowsTheRoundedPercentAndOpeningWritesNothing) {
    writeNote("Dim.md", "Dim", "# Dim\n", QByteArray("opacity: ") + GetParam().opacity + "\n");
    StickyNoteView& view = openWithPopovers("Dim.md");
    const double opacity = view.viewModel().opacity();
    services->calls.clear();
    QWidget* root = open(view);
    EXPECT_EQ(valueText(root), QString::fromUtf16(GetParam().text));
    advance(2s);
    // 0.33 lies between two slider positions, 0.30 and 0.35, so placing the slider must not write
    // its rounded position back to the note.
    EXPECT_EQ(view.viewModel().opacity(), opacity);
    EXPECT_EQ(services->count("onSave"), 0);
}

// 0.29 and 0.57 times 100 come out just below 29 and 57 in doubles, so truncating would show 28%
// and 56%.
INSTANTIATE_TEST_SUITE_P(Values, IntensityLabel,
                         ::testing::Values(PercentRow{"0.85", u"85%"}, PercentRow{"0.33", u"33%"},
                                           PercentRow{"0.29", u"29%"}, PercentRow{"0.57", u"57%"},
                                           PercentRow{"0.15", u"15%"}));

TEST_F(ColorPopover, FollowsTheViewModelWhileOpen) {
    writeNote("Dim.md", "Dim", "# Dim\n", "opacity: 0.5\ncolor: pink\n");
    StickyNoteView& view = openWithPopovers("Dim.md");
    QWidget* root = open(view);
    auto* slider = root->findChild<QSlider*>();
    services->calls.clear();
    view.viewModel().setOpacity(0.7);
    EXPECT_EQ(valueText(root), u"70%");
    // One slider unit is 0.05, so 0.7 / 0.05 = 14.
    EXPECT_EQ(slider->value(), 14);
    view.viewModel().setColor(NoteColor::black);
    // Long enough for the 0.8 s delay to run out had either change started it.
    advance(2s);
    EXPECT_EQ(services->count("onSave"), 0); // changes from elsewhere are saved elsewhere
}

} // namespace
