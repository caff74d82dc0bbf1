/*
 * Checks the two floating toolbars of the editor: which one a selection brings up, where it sits,
 * how it fades, how it is coloured and what its buttons do. Tests open a text with a manual clock,
 * select a piece of it by searching, and advance the clock to move the fades without waiting.
 * Positions are compared with the view's own rectangle for the selection. The fixture also
 * installs its own desktop settings for the length of a test, so reduced motion can be switched on
 * without touching the real ones.
 */
#include "EditorTestSupport.h"

#include "editor/MarkdownFormatToolbar.h"
#include "platform/ManualClock.h"
#include "platform/gui/DesktopSettings.h"
#include "store/AppSettings.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

using namespace std::chrono_literals;

class FormatToolbarTest : public EditorFixture {
protected:
    void SetUp() override { previous = DesktopSettings::install(&desktop); }
    void TearDown() override {
        // The host goes first. It belongs to the base class and would otherwise outlive the
        // desktop settings and the clock, which are members of this class and destroyed earlier.
        host.reset();
        DesktopSettings::install(previous);
    }

    void openWithClock(const QString& text, NoteColor color = NoteColor::yellow) {
        open(text, color);
        // The view exists only once open has run, and the clock must be set before a selection
        // starts a fade.
        view()->setClock(clock);
    }
    // Selects from the first match of the needle. The length may differ from the needle's: a
    // needle that begins with a line break and backticks, with length 2, selects the break and one
    // backtick.
    void select(const QString& needle, qsizetype length = -1) {
        const qsizetype at = view()->text().indexOf(needle);
        ASSERT_GE(at, 0);
        view()->setSelectedRange({at, length < 0 ? needle.size() : length});
    }
    // Where the toolbar's pill should be for the selection, by the placement rule.
    QPointF expectedOrigin(const FormatToolbarChrome& toolbar) const {
        const QRectF b = view()->boundingRect(view()->selectedRange());
        const double w = toolbar.pillSize().width();
        // Centred on the selection, kept 4 from the right edge, then at least 4 from the left. The
        // left limit is applied last and wins: 224 wide in a viewport of 200 gives -28 at most, so
        // 4.
        const double x =
            std::max(std::min(b.center().x() - w / 2, view()->viewport()->width() - w - 4), 4.0);
        // The pill is 28 high with a gap of 6, so a selection whose top is above 38 has no room
        // over it and gets the toolbar underneath.
        const double above = b.top() - 28 - 6;
        return {x, above >= 4 ? above : b.bottom() + 6};
    }
    // A toolbar may not have been created yet, so null counts as not visible. isHidden asks about
    // the widget itself and not about its parents.
    static bool visible(const FormatToolbarChrome* toolbar) {
        return toolbar && !toolbar->isHidden();
    }
    // Longer than either fade, 150 ms in and 100 ms out, so a running one is over afterwards.
    void settle() { clock.advance(500ms); }

    DesktopSettings desktop;
    DesktopSettings* previous = nullptr;
    ManualClock clock;
};

constexpr double tolerance = 1.0; // widget positions are whole pixels

// The last line has no line break, so tests can lengthen it by appending words.
const QString lines = QStringLiteral("first line\nsecond line\nthird line\nfourth line\nfifth");

TEST_F(FormatToolbarTest, ASelectionBelowTheFirstLinesGetsTheToolbarSixPointsAboveIt) {
    openWithClock(lines + QStringLiteral(" and a sixth line with words"));
    select(QStringLiteral("with"));
    FormatToolbarPopup* toolbar = view()->formatToolbar();
    ASSERT_TRUE(visible(toolbar));
    // The pointer itself is tested: the code toolbar isn't even created for a selection in plain
    // text.
    EXPECT_FALSE(view()->codeToolbar());
    const QRectF rect = view()->toolbarRect(*toolbar);
    const QRectF selected = view()->boundingRect(view()->selectedRange());
    // Eight buttons of 28 make the width of 224.
    EXPECT_EQ(rect.size(), QSizeF(224, 28));
    EXPECT_NEAR(rect.bottom() + 6, selected.top(), tolerance);
    EXPECT_NEAR(rect.center().x(), selected.center().x(), tolerance);
    EXPECT_NEAR(rect.left(), expectedOrigin(*toolbar).x(), tolerance);
}

TEST_F(FormatToolbarTest, ASelectionOnTheFirstLineGetsTheToolbarSixPointsBelowIt) {
    openWithClock(lines);
    select(QStringLiteral("first"));
    const QRectF rect = view()->toolbarRect(*view()->formatToolbar());
    const QRectF selected = view()->boundingRect(view()->selectedRange());
    EXPECT_NEAR(rect.top(), selected.bottom() + 6, tolerance);
}

TEST_F(FormatToolbarTest, ASelectionNearTheRightEdgeKeepsTheToolbarFourPointsInside) {
    openWithClock(lines + QStringLiteral(" and a long tail that ends far to the right"));
    select(QStringLiteral("right"));
    const QRectF rect = view()->toolbarRect(*view()->formatToolbar());
    EXPECT_NEAR(rect.right(), view()->viewport()->width() - 4, tolerance);
}

TEST_F(FormatToolbarTest, InANarrowNoteTheToolbarSitsAtFourAndOverhangs) {
    openWithClock(lines);
    host->resize(200, 300);
    // Delivers pending layout work after the resize, so the selection is placed against the narrow
    // viewport.
    QApplication::processEvents();
    select(QStringLiteral("third"));
    const QRectF rect = view()->toolbarRect(*view()->formatToolbar());
    // The pill keeps its full width in a narrow note and isn't squeezed; it runs past the right
    // edge instead.
    EXPECT_EQ(rect.left(), 4);
    EXPECT_EQ(rect.width(), 224);
    EXPECT_GT(rect.right(), view()->viewport()->width());
}

// The rectangle must not change when the view scrolls by 40, which means it is measured against
// the text and not the viewport.
TEST_F(FormatToolbarTest, TheToolbarScrollsWithTheText) {
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("line number %1\n").arg(i);
    openWithClock(text);
    select(QStringLiteral("line number 30"));
    // Brings the selection into view before the first measurement, so that the only scrolling in
    // between is the one under test.
    view()->ensureCursorVisible();
    FormatToolbarPopup* toolbar = view()->formatToolbar();
    const QRectF before = view()->toolbarRect(*toolbar);
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->value() + 40);
    EXPECT_EQ(view()->toolbarRect(*toolbar), before);
}

struct KindRow {
    const char* name;
    const char16_t* needle;
    qsizetype length;
    bool code;
};

void PrintTo(const KindRow& row, std::ostream* os) {
    *os << row.name;
}

class ToolbarKindTest : public FormatToolbarTest, public ::testing::WithParamInterface<KindRow> {};

TEST_P(ToolbarKindTest, ASelectionTouchingAFencedBlockByOneUnitGetsTheCodeToolbar) {
    // The line break before the fence is at 10 and the block starts at 11. Two units from 10 reach
    // one unit into the block, while "text" with its line break ends at 11 and stays outside.
    openWithClock(QStringLiteral("intro text\n```js\nlet a = 1;\n```\nafter"));
    select(QString::fromUtf16(GetParam().needle), GetParam().length);
    EXPECT_EQ(visible(view()->codeToolbar()), GetParam().code);
    EXPECT_EQ(visible(view()->formatToolbar()), !GetParam().code);
    if (GetParam().code) {
        // Three buttons of 28.
        EXPECT_EQ(view()->codeToolbar()->pillSize(), QSize(84, 28));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Selections, ToolbarKindTest,
    ::testing::Values(KindRow{"inside_the_code", u"let", 3, true},
                      KindRow{"one_unit_of_the_opening_fence", u"\n```js", 2, true},
                      KindRow{"ending_where_the_block_starts", u"text\n", 5, false},
                      KindRow{"after_the_block", u"after", 5, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(FormatToolbarTest, PresentingOneToolbarFadesTheOtherOut) {
    openWithClock(QStringLiteral("intro text\n```\ncode\n```\n"));
    select(QStringLiteral("intro"));
    // Lets the first toolbar appear fully, so the fade-out seen below comes from the change of
    // selection.
    settle();
    select(QStringLiteral("code"));
    EXPECT_TRUE(view()->formatToolbar()->isFadingOut());
    settle();
    EXPECT_FALSE(visible(view()->formatToolbar()));
    EXPECT_TRUE(visible(view()->codeToolbar()));
}

// Changing the setting alone isn't expected to do anything here; each change is followed by a new
// selection before the result is checked.
TEST_F(FormatToolbarTest, TheSettingIsReadAtEverySelectionChange) {
    AppSettings::setValue(SettingsKey::showFormatToolbar, false);
    openWithClock(lines);
    select(QStringLiteral("second"));
    EXPECT_FALSE(visible(view()->formatToolbar()));
    AppSettings::setValue(SettingsKey::showFormatToolbar, true);
    select(QStringLiteral("third"));
    EXPECT_TRUE(visible(view()->formatToolbar()));
    AppSettings::setValue(SettingsKey::showFormatToolbar, false);
    select(QStringLiteral("fourth"));
    settle();
    EXPECT_FALSE(visible(view()->formatToolbar()));
}

TEST_F(FormatToolbarTest, ACaretHidesTheToolbar) {
    openWithClock(lines);
    select(QStringLiteral("third"));
    settle();
    placeCaret(3);
    EXPECT_TRUE(view()->formatToolbar()->isFadingOut());
    settle();
    EXPECT_FALSE(visible(view()->formatToolbar()));
}

// The clock is moved to just past or just short of the middle of each fade, where the easing curve
// can be told from a straight line.
TEST_F(FormatToolbarTest, FadesInOverAHundredAndFiftyAndOutOverAHundredMilliseconds) {
    openWithClock(lines);
    select(QStringLiteral("third"));
    FormatToolbarPopup* toolbar = view()->formatToolbar();
    EXPECT_EQ(toolbar->opacity(), 0);
    clock.advance(80ms);
    EXPECT_GT(toolbar->opacity(), 0.5); // ease-out: more than half way at half the time
    EXPECT_LT(toolbar->opacity(), 1);
    // 160 ms in all, beyond the 150 of the fade-in.
    clock.advance(80ms);
    EXPECT_EQ(toolbar->opacity(), 1);

    placeCaret(0);
    clock.advance(48ms);
    EXPECT_GT(toolbar->opacity(), 0.5); // ease-in: less than half gone at half the time
    EXPECT_TRUE(visible(toolbar));
    // 112 ms in all, beyond the 100 of the fade-out; only then is the toolbar hidden as well as
    // transparent.
    clock.advance(64ms);
    EXPECT_EQ(toolbar->opacity(), 0);
    EXPECT_FALSE(visible(toolbar));
}

TEST_F(FormatToolbarTest, PresentingAToolbarThatFadesOutCancelsTheFade) {
    openWithClock(lines);
    select(QStringLiteral("third"));
    settle();
    FormatToolbarPopup* toolbar = view()->formatToolbar();
    placeCaret(0);
    // Half of the fade-out, so the toolbar is still fading when the next selection arrives.
    clock.advance(50ms);
    ASSERT_TRUE(toolbar->isFadingOut());
    // If the old fade went on, its end would hide the toolbar although text is selected; settling
    // afterwards gives it the time to do so.
    select(QStringLiteral("fourth"));
    settle();
    EXPECT_TRUE(visible(toolbar));
    EXPECT_EQ(toolbar->opacity(), 1);
}

// The clock isn't advanced in this test, so both changes must happen within the call that changes
// the selection.
TEST_F(FormatToolbarTest, WithReduceMotionTheToolbarAppearsAndGoesAtOnce) {
    desktop.setReduceMotion(true);
    openWithClock(lines);
    select(QStringLiteral("third"));
    EXPECT_EQ(view()->formatToolbar()->opacity(), 1);
    placeCaret(0);
    EXPECT_FALSE(visible(view()->formatToolbar()));
}

TEST_F(FormatToolbarTest, BothToolbarsFadeOutWhenTheWindowIsNoLongerActive) {
    openWithClock(lines);
    host->activateWindow();
    // Some platforms never activate a window. The test is then skipped, since the loss of
    // activation couldn't be produced.
    if (!TestEnvironment::waitUntil([&] { return host->isActiveWindow(); }))
        GTEST_SKIP() << "the platform gives no window activation";
    select(QStringLiteral("third"));
    settle();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return !host->isActiveWindow(); }));
    settle();
    EXPECT_FALSE(visible(view()->formatToolbar()));
}

// The expected alpha of the surface and the ink differ between light and dark notes: yellow takes
// black ink at 0.85, black takes opaque white.
struct TintRow {
    const char* name;
    NoteColor color;
    double surfaceAlpha;
    QColor ink;
};

void PrintTo(const TintRow& row, std::ostream* os) {
    *os << row.name;
}

class ToolbarTintTest : public FormatToolbarTest, public ::testing::WithParamInterface<TintRow> {};

TEST_P(ToolbarTintTest, TheSurfaceTakesTheNoteColourAndTheInkContrastsWithIt) {
    const TintRow& row = GetParam();
    openWithClock(lines, row.color);
    select(QStringLiteral("third"));
    FormatToolbarPopup* toolbar = view()->formatToolbar();
    const SRGBColor palette = row.color.paletteColor();
    EXPECT_EQ(toolbar->surfaceColor(),
              QColor::fromRgbF(float(palette.red), float(palette.green), float(palette.blue),
                               float(row.surfaceAlpha)));
    EXPECT_EQ(toolbar->ink(), row.ink);
    QColor border = row.ink;
    // Replaces the alpha of the ink and doesn't multiply it: the yellow row goes from 0.85 to
    // 0.14.
    border.setAlphaF(0.14f);
    EXPECT_EQ(toolbar->borderColor(), border);
    for (const ToolbarBlockButton* button : toolbar->blocks())
        EXPECT_EQ(button->ink, row.ink);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ToolbarTintTest,
    ::testing::Values(TintRow{"yellow", NoteColor::yellow, 0.7, QColor::fromRgbF(0, 0, 0, 0.85f)},
                      TintRow{"black", NoteColor::black, 0.75, QColor(Qt::white)}),
    [](const auto& i) { return std::string(i.param.name); });

// Other tests pick buttons by index, such as 1 for bold, 2 for italic and 0 for the code toolbar's
// comment button, so a change of order has to be carried over to them.
TEST_F(FormatToolbarTest, TheItemsAreInOrderWithTheirShortcutsInTheTooltips) {
    openWithClock(QStringLiteral("a\n```\nb\n```\n"));
    select(QStringLiteral("a"));
    QStringList markdown;
    for (const ToolbarBlockButton* button : view()->formatToolbar()->blocks())
        markdown << button->symbol() + u'|' + button->toolTip();
    EXPECT_EQ(markdown, (QStringList{"number|Heading", "bold|Bold ⌘B", "italic|Italic ⌘I",
                                     "strikethrough|Strikethrough ⌘⇧X",
                                     "chevron.left.forwardslash.chevron.right|Code ⌘E",
                                     "link|Link ⌘K", "list.bullet|List ⌘L", "checklist|Task ⌘T"}));
    select(QStringLiteral("b"));
    QStringList code;
    for (const ToolbarBlockButton* button : view()->codeToolbar()->blocks())
        code << button->symbol() + u'|' + button->toolTip();
    EXPECT_EQ(code, (QStringList{"text.badge.minus|Toggle Comment", "decrease.indent|Outdent",
                                 "increase.indent|Indent"}));
}

TEST_F(FormatToolbarTest, ClickingBoldWrapsTheSelectionAndTheToolbarFollowsIt) {
    openWithClock(lines);
    select(QStringLiteral("third"));
    settle();
    FormatToolbarPopup* toolbar = view()->formatToolbar();
    ToolbarBlockButton* bold = toolbar->blocks()[1];
    QTest::mouseClick(bold, Qt::LeftButton, {}, bold->rect().center());
    EXPECT_EQ(view()->text(), u"first line\nsecond line\n**third** line\nfourth line\nfifth");
    // The two lines before take 11 and 12 units and the opening stars 2, so the word now starts at
    // 25 and stays selected without its delimiters.
    EXPECT_EQ(view()->selectedRange(), (TextRange{25, 5}));
    EXPECT_EQ(writes, 1);
    // The stars push the word to the right, so the toolbar has to be placed again after the edit.
    EXPECT_NEAR(view()->toolbarRect(*toolbar).left(), expectedOrigin(*toolbar).x(), tolerance);
    EXPECT_EQ(host->focusWidget(), view()); // the button took no focus
}

TEST_F(FormatToolbarTest, TheCodeToolbarCommentsTheSelectedCode) {
    openWithClock(QStringLiteral("```python\nx = 1\n```"));
    select(QStringLiteral("x = 1"));
    // The first button toggles comments; the language named on the fence decides that the mark is
    // a hash.
    ToolbarBlockButton* comment = view()->codeToolbar()->blocks()[0];
    QTest::mouseClick(comment, Qt::LeftButton, {}, comment->rect().center());
    EXPECT_EQ(view()->text(), u"```python\n# x = 1\n```");
}

TEST_F(FormatToolbarTest, AReleaseOutsideTheButtonRunsNothing) {
    openWithClock(lines);
    select(QStringLiteral("third"));
    ToolbarBlockButton* bold = view()->formatToolbar()->blocks()[1];
    QTest::mousePress(bold, Qt::LeftButton, {}, bold->rect().center());
    EXPECT_TRUE(bold->isPressed);
    // The point lies left of and below the button. Letting go there ends the pressed state without
    // running the command.
    QTest::mouseRelease(bold, Qt::LeftButton, {}, QPoint(-40, 60));
    EXPECT_EQ(view()->text(), lines);
    EXPECT_FALSE(bold->isPressed);
}

TEST_F(FormatToolbarTest, AButtonFillsWithTheInkAtEightPercentHoveredAndSixteenPressed) {
    openWithClock(lines);
    select(QStringLiteral("third"));
    ToolbarBlockButton* italic = view()->formatToolbar()->blocks()[2];
    EXPECT_EQ(italic->fillColor().alpha(), 0);
    // Sent by hand because the test moves no real pointer; the hover state depends on this event
    // and on the leave event below.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), italic->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(italic, &enter);
    EXPECT_NEAR(italic->fillColor().alphaF(), 0.08, 1e-3);
    QTest::mousePress(italic, Qt::LeftButton, {}, QPoint(5, 5));
    // The pressed fill takes the place of the hover fill and isn't added to it, though the pointer
    // is still inside.
    EXPECT_NEAR(italic->fillColor().alphaF(), 0.16, 1e-3);
    QTest::mouseRelease(italic, Qt::LeftButton, {}, QPoint(5, 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(italic, &leave);
    EXPECT_EQ(italic->fillColor().alpha(), 0);
}

TEST_F(FormatToolbarTest, SeparatorsAreHairlinesInsetByAHairline) {
    openWithClock(lines);
    select(QStringLiteral("third"));
    const FormatToolbarPopup* toolbar = view()->formatToolbar();
    const double scale = toolbar->devicePixelRatioF();
    // A run that asks for double scale must really get it, or the hairline checks would only
    // repeat the single-scale case.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == u"2") {
        ASSERT_EQ(scale, 2);
    }
    // One device pixel in logical units. At scale 2 it is 0.5, so the first separator is at x 28,
    // y 0.5, 0.5 wide and 27 high.
    const double h = 1 / scale;
    // One between each pair of neighbours among the eight buttons.
    ASSERT_EQ(toolbar->separators().size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(toolbar->separators()[i], QRectF(28.0 * double(i + 1), h, h, 28 - 2 * h));
    EXPECT_EQ(toolbar->hairline(), h);
}

// Both toolbars drawn over a yellow and a black note, for a look at the result.
TEST_F(FormatToolbarTest, BothToolbarsRenderOnYellowAndBlackNotes) {
    // Two columns of 250 for the toolbars and two rows of 60 for the note colours.
    QImage sheet(2 * 250, 2 * 60, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    const NoteColor colors[] = {NoteColor::yellow, NoteColor::black};
    for (int row = 0; row < 2; ++row) {
        // Opens a new editor for the row's colour, so the toolbars are fetched from the view again
        // each time.
        openWithClock(QStringLiteral("some text\n```\ncode\n```"), colors[row]);
        const SRGBColor body = colors[row].paletteColor();
        painter.fillRect(QRect(0, row * 60, 500, 60),
                         QColor::fromRgbF(float(body.red), float(body.green), float(body.blue)));
        select(QStringLiteral("some"));
        // A new toolbar starts transparent and has to finish its fade-in before it is drawn.
        settle();
        view()->formatToolbar()->render(&painter, QPoint(8, row * 60 + 12), QRegion(),
                                        QWidget::DrawChildren);
        select(QStringLiteral("code"));
        settle();
        view()->codeToolbar()->render(&painter, QPoint(260, row * 60 + 12), QRegion(),
                                      QWidget::DrawChildren);
    }
    painter.end();
    const QString path = QStringLiteral(PW_BUILD_DIR "/format-toolbars.png");
    ASSERT_TRUE(sheet.save(path));
    // Yellow row: dark symbols on yellow; black row: white symbols on black.
    auto inkPixels = [&](int row, bool light) {
        int count = 0;
        // The area covers the format toolbar, drawn from x 8 to 232, and ends before the code
        // toolbar at 260, so only the first one's symbols are counted.
        for (int y = row * 60 + 15; y < row * 60 + 45; ++y) {
            for (int x = 11; x < 235; ++x) {
                const int l = sheet.pixelColor(x, y).lightness();
                // The comparison adds 1 or 0; values between 90 and 200 count as neither dark nor
                // light.
                count += light ? l > 200 : l < 90;
            }
        }
        return count;
    };
    EXPECT_GT(inkPixels(0, false), 150);
    EXPECT_GT(inkPixels(1, true), 150);
}

} // namespace
