/*
 * Checks the preferences window as a whole: the tab it opens on, how its height follows the shown
 * page, how a switch resizes and then fades, and how a page too tall for the screen scrolls.
 * Animations run on a manual clock, so they move only when a test advances it, and most tests
 * supply fake screens of a known size. Tests about sizes use pages with plain numbers as heights;
 * others build the real tabs. After a content change, posted events have to run before the clock
 * is stepped, because the re-fit that starts an animation is itself queued.
 */
#include "settings/PreferencesWindowController.h"

#include "SettingsTestSupport.h"
#include "platform/ManualClock.h"
#include "platform/gui/AccessibilityPermission.h"
#include "platform/gui/FakeDesktopScreens.h"
#include "platform/gui/ScreenFit.h"
#include "settings/GeneralTab.h"
#include "settings/HotkeysTab.h"
#include "settings/PreferencesView.h"
#include "store/AppSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A page whose wanted height a test sets.
class SizedPage : public PreferencesPage {
public:
    explicit SizedPage(int height)
        : wanted(height) {}
    int idealHeight() const override { return wanted; }
    QSize sizeHint() const override { return {560, fitting}; }
    // Announces the new height the way Qt does, with a posted LayoutRequest. Nothing happens until
    // events are processed, so a test calls settle() afterwards. Qt owns and deletes the posted
    // event.
    void want(int height) {
        wanted = height;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    int wanted;
    // Differs from every height the tests ask for, so a content height of 333 can only come from
    // sizeHint().
    int fitting = 333;
};

// Appends the new pages to `pages` in tab order, so that a test can reach page i of tab i.
// `heights` may have at most four entries, one for each name below.
std::vector<PreferencesWindowController::Tab> sizedTabs(std::vector<SizedPage*>& pages,
                                                        const std::vector<int>& heights) {
    std::vector<PreferencesWindowController::Tab> tabs;
    const char* names[] = {"General", "Appearance", "Editor", "Hotkeys"};
    for (size_t i = 0; i < heights.size(); ++i) {
        auto* page = new SizedPage(heights[i]);
        pages.push_back(page);
        tabs.push_back({QStringLiteral("prefs.") + names[i], QString::fromLatin1(names[i]),
                        QStringLiteral("gearshape"), page});
    }
    return tabs;
}

// One screen whose free area is the whole screen: every tab fits on it.
std::unique_ptr<FakeDesktopScreens> screenOf(int width, int height) {
    auto screens = std::make_unique<FakeDesktopScreens>();
    screens->setScreens({{QRectF(0, 0, width, height), QRectF(0, 0, width, height)}});
    return screens;
}

// The window with the window manager's frame around it.
QRect withFrame(const QWidget* window) {
    // geometry() leaves out the title bar and borders, so alone it could not be compared with a
    // screen's area.
    return window->geometry().marginsAdded(ScreenFit::frameOf(window));
}

// A controller local to a test is destroyed before these members, so the clock and the screens it
// was given outlive it. A test that needs another screen replaces `screens` before it builds the
// controller.
class PreferencesWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<PreferencesWindowController> make(const std::vector<int>& heights) {
        // Drops the pointers to an earlier controller's pages, which keeps pages[i] in step with
        // tab i of the newest one.
        pages.clear();
        return std::make_unique<PreferencesWindowController>(sizedTabs(pages, heights), clock,
                                                             screens.get());
    }
    static QAction* item(PreferencesWindowController& c, int index) {
        return c.toolbar()->actions().at(index + 1); // after the leading spacer
    }
    // Lets posted layout requests and the queued re-fit run.
    static void settle() {
        // One round may deliver a layout request that only queues the re-fit for a later round, so
        // a single pass could stop too early.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Steps the clock in frames until nothing animates, recording the heights seen.
    QList<int> runAnimations(PreferencesWindowController& c) {
        QList<int> heights;
        // The limit of 100 frames, 1.6 seconds on the clock, ends the loop even if something keeps
        // rescheduling itself. With nothing pending at the start the list stays empty.
        for (int i = 0; i < 100 && clock.pendingCount() > 0; ++i) {
            clock.advance(16ms);
            // Keeps a height only when it differs from the last one kept, so frames that merely
            // fade add nothing. The height before the first frame is not recorded.
            if (heights.isEmpty() || heights.last() != c.contentHeight())
                heights << c.contentHeight();
            // Lets a re-fit queued during this frame start its timers before the loop looks at the
            // pending count again.
            settle();
        }
        return heights;
    }

    ScopedSettingsFile file;
    ManualClock clock;
    std::unique_ptr<FakeDesktopScreens> screens = screenOf(1920, 1080);
    std::vector<SizedPage*> pages;
};

TEST_F(PreferencesWindowTest, TheWindowIsTitledSettingsWithFourTabsIconOverLabel) {
    PreferencesWindowController controller{
        PreferencesServices{nullptr, nullptr, &clock, screens.get()}};
    QWidget* window = controller.window();
    EXPECT_EQ(window->objectName(), "PinwhistlePreferences");
    EXPECT_EQ(window->windowTitle(), "Settings");
    EXPECT_EQ(window->width(), 560);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a fixed size";
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // With this attribute Qt would delete the window on closing and leave the pointer from
    // window() dangling.
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(controller.toolbar()->objectName(), "PinwhistlePreferencesToolbar");
    EXPECT_EQ(controller.toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    const QStringList labels = {"General", "Appearance", "Editor", "Hotkeys"};
    const QStringList ids = {"prefs.General", "prefs.Appearance", "prefs.Editor", "prefs.Hotkeys"};
    const QStringList symbols = {"gearshape", "paintpalette", "note.text", "keyboard"};
    ASSERT_EQ(controller.tabs().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(controller.tabs()[size_t(i)].id, ids[i]);
        EXPECT_EQ(controller.tabs()[size_t(i)].symbol, symbols[i]);
        QAction* action = item(controller, i);
        EXPECT_EQ(action->text(), labels[i]);
        EXPECT_FALSE(action->icon().isNull()) << symbols[i].toStdString();
        EXPECT_EQ(controller.toolbar()->widgetForAction(action)->accessibleDescription(),
                  labels[i]);
    }
    EXPECT_EQ(controller.selectedIndex(), 0);
    EXPECT_TRUE(item(controller, 0)->isChecked());
    // Opened already fitted to the remembered tab.
    EXPECT_EQ(controller.contentHeight(), controller.tabs()[0].controller->idealHeight());
}

TEST_F(PreferencesWindowTest, TheRememberedTabIsClampedAndAClickIsRemembered) {
    // With four tabs a stored 7 becomes 3 and a stored -2 becomes 0. The heights are 100 * (index
    // + 1), so the content height alone tells which tab was fitted: 400 for index 3.
    for (const auto& [stored, expected] : {std::pair{7, 3}, std::pair{-2, 0}, std::pair{2, 2}}) {
        AppSettings::setValue(AppSettings::OtherKey::preferencesSelectedTab, stored);
        auto controller = make({100, 200, 300, 400});
        EXPECT_EQ(controller->selectedIndex(), expected) << stored;
        EXPECT_EQ(controller->contentHeight(), 100 * (expected + 1));
        // The window is never shown here, so isVisible() would be false for all pages;
        // isVisibleTo() asks whether the page would appear along with the window.
        EXPECT_TRUE(pages[size_t(expected)]->isVisibleTo(controller->window()));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pages[size_t(i)]->isVisibleTo(controller->window()), i == expected);
    }
    // The loop left 2 in the settings, so this window opens on the third tab and the click on the
    // second is a real switch.
    auto controller = make({100, 200, 300, 400});
    item(*controller, 1)->trigger();
    EXPECT_EQ(controller->selectedIndex(), 1);
    EXPECT_EQ(AppSettings::value(AppSettings::OtherKey::preferencesSelectedTab).toInt(), 1);
    EXPECT_EQ(controller->contentHeight(), 200) << "not on screen: fitted at once";
}

TEST_F(PreferencesWindowTest, ASwitchOnScreenResizesWithTheTopKeptThenFadesIn) {
    auto controller = make({200, 400, 300, 100});
    QWidget* window = controller->window();
    window->move(100, 150);
    window->show();
    const QRect before = window->geometry();
    item(*controller, 1)->trigger();
    EXPECT_TRUE(controller->isSwitching());
    ASSERT_NE(pages[1]->graphicsEffect(), nullptr);
    // The new page is already fully transparent when the click returns, so it cannot flash up
    // before the resize has run.
    EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(pages[1]->graphicsEffect())->opacity(), 0);

    const QList<int> heights = runAnimations(*controller);
    EXPECT_GT(heights.size(), 4) << "through intermediate heights";
    EXPECT_EQ(heights.last(), 400);
    // From 200 to 400 the height may pause but not fall back, which also rules out an overshoot at
    // the end.
    for (int i = 1; i < heights.size(); ++i)
        EXPECT_GE(heights[i], heights[i - 1]);
    EXPECT_FALSE(controller->isSwitching());
    // The effect is removed after the fade, not just left at full opacity.
    EXPECT_EQ(pages[1]->graphicsEffect(), nullptr) << "faded in";
    EXPECT_EQ(window->geometry().top(), before.top());
    EXPECT_EQ(window->geometry().left(), before.left());
    EXPECT_EQ(pages[1]->geometry(), QRect(0, 0, 560, 400));
}

TEST_F(PreferencesWindowTest, AClickDuringASwitchIsIgnoredAndTheToolbarSnapsBack) {
    auto controller = make({200, 400, 300, 100});
    controller->window()->show();
    item(*controller, 1)->trigger();
    // Three frames of 16 ms, so the next click lands in the middle of the switch.
    clock.advance(48ms);
    item(*controller, 2)->trigger();
    EXPECT_EQ(controller->selectedIndex(), 1);
    // A checkable action checks itself when triggered, before the controller can refuse, so the
    // controller has to put the mark back on the tab it is showing.
    EXPECT_TRUE(item(*controller, 1)->isChecked());
    EXPECT_FALSE(item(*controller, 2)->isChecked());
    runAnimations(*controller);
    EXPECT_EQ(controller->contentHeight(), 400);
    // A refused click must not be stored either, or the next window would open on a tab the user
    // never saw.
    EXPECT_EQ(AppSettings::value(AppSettings::OtherKey::preferencesSelectedTab).toInt(), 1);

    item(*controller, 1)->trigger(); // the tab already shown
    EXPECT_FALSE(controller->isSwitching());
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_TRUE(item(*controller, 1)->isChecked());
}

TEST_F(PreferencesWindowTest, AHeightWithinHalfAPixelNeitherResizesNorFades) {
    auto controller = make({300, 300, 300, 300});
    controller->window()->show();
    // Both pages want 300, a difference of 0, so the switch is complete when the click returns: no
    // timer is pending and no opacity effect was left on the page.
    item(*controller, 1)->trigger();
    EXPECT_FALSE(controller->isSwitching());
    EXPECT_EQ(pages[1]->graphicsEffect(), nullptr);
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(controller->contentHeight(), 300);
}

TEST_F(PreferencesWindowTest, AContentChangeRefitsTheWindowAnimatedWhileOnScreen) {
    auto controller = make({200, 400, 300, 100});
    QWidget* window = controller->window();
    pages[0]->want(300);
    settle();
    EXPECT_EQ(controller->contentHeight(), 300) << "off screen: at once";

    window->show();
    const int top = window->geometry().top();
    pages[0]->want(200);
    // Needed before runAnimations(): until the posted request is handled the clock has nothing
    // pending, and that loop would end at once.
    settle();
    const QList<int> heights = runAnimations(*controller);
    EXPECT_GT(heights.size(), 2);
    EXPECT_EQ(heights.last(), 200);
    EXPECT_EQ(window->geometry().top(), top);
}

TEST_F(PreferencesWindowTest, ASizeChangeDuringASwitchIsCaughtUpAfterTheFade) {
    auto controller = make({200, 400, 300, 100});
    controller->window()->show();
    item(*controller, 1)->trigger();
    clock.advance(32ms);
    // Arrives two frames into the switch, while the window is still heading for 400.
    pages[1]->want(250);
    settle();
    EXPECT_TRUE(controller->isSwitching());
    // Covers both the rest of the switch and the re-fit after it, because the loop processes
    // events after each frame. The window therefore ends at 250, not at 400.
    runAnimations(*controller);
    EXPECT_EQ(controller->contentHeight(), 250);
}

TEST_F(PreferencesWindowTest, APageWantingNoHeightIsSizedByItsFittingSize) {
    auto controller = make({0, 400, 300, 100});
    EXPECT_EQ(controller->contentHeight(), 333);
}

TEST_F(PreferencesWindowTest, SnappingOffShrinksTheWindowWithItsTopKept) {
    PreferencesWindowController controller{
        PreferencesServices{nullptr, nullptr, &clock, screens.get()}};
    QWidget* window = controller.window();
    window->move(200, 120);
    window->show();
    // The cast is unchecked and relies on the General tab being first.
    auto* general = static_cast<GeneralTab*>(controller.tabs()[0].controller);
    const int before = controller.contentHeight();
    EXPECT_EQ(before, general->idealHeight());
    const QRect frame = window->geometry();
    // Has to shorten the page, so the test depends on the switch being on in a fresh window.
    general->snapSwitch()->click();
    settle();
    const QList<int> heights = runAnimations(controller);
    ASSERT_FALSE(heights.isEmpty());
    EXPECT_GT(heights.size(), 2) << "through intermediate heights";
    EXPECT_LT(heights.last(), before);
    EXPECT_EQ(heights.last(), general->idealHeight());
    EXPECT_EQ(window->geometry().top(), frame.top());
    EXPECT_EQ(window->width(), 560);

    // The second click undoes the first, and the height must return to exactly where it began,
    // with nothing lost to rounding in the two animations.
    general->snapSwitch()->click();
    settle();
    runAnimations(controller);
    EXPECT_EQ(controller.contentHeight(), before);
}

TEST_F(PreferencesWindowTest, TheHotkeysTabAsksTheGivenPermission) {
    AccessibilityPermission permission;
    // The permission is declared before the controller, which gets its address, and so outlives
    // it.
    permission.setTrustedOverride(false);
    PreferencesWindowController controller{PreferencesServices{nullptr, &permission, &clock}};
    EXPECT_FALSE(static_cast<HotkeysTab*>(controller.tabs()[3].controller)->accessibilityTrusted());
}

TEST_F(PreferencesWindowTest, EveryRealTabIsFiveHundredSixtyWide) {
    PreferencesWindowController controller{PreferencesServices{nullptr, nullptr, &clock}};
    for (const auto& tab : controller.tabs()) {
        EXPECT_EQ(tab.controller->width(), 560) << tab.label.toStdString();
        EXPECT_GT(tab.controller->idealHeight(), 100) << tab.label.toStdString();
    }
}

// ---- Screens shorter than a tab ----

struct ScreenCase {
    const char* name;
    QSize screen;
    // Whether the General tab fits: 767 + 55 + 48 = 870 pixels is more than 768 but less than 900
    // or 1080. The other three tabs are expected to fit on every screen listed.
    bool generalFits;
};

class PreferencesOnAScreenTest : public PreferencesWindowTest,
                                 public ::testing::WithParamInterface<ScreenCase> {};

// The laptop's screen is shorter than the General tab (767 px under a 55-px toolbar, a 48-px
// frame allowed for): only that tab scrolls, in a window that fits; every other tab and every
// tab on the taller screens keeps its exact size.
TEST_P(PreferencesOnAScreenTest, EachTabIsItsOwnHeightOrAsTallAsFitsAndScrolls) {
    const ScreenCase& c = GetParam();
    screens = screenOf(c.screen.width(), c.screen.height());
    const QRect area(QPoint(0, 0), c.screen);
    for (int index = 0; index < 4; ++index) {
        // Stored before the controller is built, so each tab is tested as the one the window opens
        // on, fitted without any switch or animation.
        AppSettings::setValue(AppSettings::OtherKey::preferencesSelectedTab, index);
        PreferencesWindowController controller{
            PreferencesServices{nullptr, nullptr, &clock, screens.get()}};
        QWidget* window = controller.window();
        const PreferencesPage* page = controller.tabs()[size_t(index)].controller;
        SCOPED_TRACE(controller.tabs()[size_t(index)].label.toStdString());
        // Only the first tab can be too tall, and only on a screen marked as too short for it.
        const bool scrolls = index == 0 && !c.generalFits;
        EXPECT_LE(withFrame(window).height(), area.height());
        QScrollBar* bar = controller.scrollBox()->verticalScrollBar();
        if (!scrolls) {
            EXPECT_EQ(controller.contentHeight(), page->idealHeight());
            EXPECT_EQ(window->width(), 560);
            continue;
        }
        // The scroll bar reports itself visible only in a shown window, so the scrolling case has
        // to go on screen.
        window->show();
        settle();
        EXPECT_TRUE(area.contains(withFrame(window))) << "the title bar too";
        EXPECT_LT(controller.contentHeight(), page->idealHeight());
        EXPECT_TRUE(bar->isVisible());
        // The bar's range is the part of the page that is out of sight: a page of 767 with 665
        // pixels showing scrolls by 102.
        EXPECT_EQ(bar->maximum(), page->idealHeight() - controller.contentHeight());
        EXPECT_EQ(page->width(), 560) << "the bar beside the page, not over it";
        EXPECT_EQ(window->width(), 560 + bar->width());
    }
}

// The names become part of the test names, where googletest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Screens, PreferencesOnAScreenTest,
                         ::testing::Values(ScreenCase{"Laptop1366x768", {1366, 768}, false},
                                           ScreenCase{"Desktop1440x900", {1440, 900}, true},
                                           ScreenCase{"Desktop1920x1080", {1920, 1080}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesWindowTest, TabbingOnAShortScreenScrollsTheStorageRowIntoView) {
    screens = screenOf(1366, 768);
    PreferencesWindowController controller{
        PreferencesServices{nullptr, nullptr, &clock, screens.get()}};
    QWidget* window = controller.window();
    window->show();
    // Qt has a focus widget only in the active window, and both the tabbing and the checks below
    // depend on it.
    QApplication::setActiveWindow(window);
    settle();
    auto* change = findByText<QPushButton>(controller.tabs()[0].controller, "Change...");
    ASSERT_NE(change, nullptr);
    QWidget* viewport = controller.scrollBox()->viewport();
    // Maps the button into the viewport anew at each call, so the answer follows the scrolling.
    // The whole button has to be inside; a part of it is not enough.
    const auto inView = [&] {
        const QRect button(change->mapTo(viewport, QPoint()), change->size());
        return viewport->rect().contains(button);
    };
    ASSERT_FALSE(inView()) << "below the fold at first";
    // The keyboard user tabs through the controls of the page to the folder's button.
    for (int i = 0; i < 40 && QApplication::focusWidget() != change; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        Qt::Key_Tab);
    // The loop gives up after 40 presses, so this tells a button that was reached from one that
    // never got the focus.
    ASSERT_EQ(QApplication::focusWidget(), change);
    EXPECT_TRUE(inView());

    // Focus moved to it otherwise (a click elsewhere, a screen reader) brings it into view too.
    controller.scrollBox()->verticalScrollBar()->setValue(0);
    // Takes the focus off the button first; setting it on a widget that already has it would
    // change nothing, and no scrolling would follow.
    window->setFocus();
    ASSERT_FALSE(inView());
    change->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(inView());
}

TEST_F(PreferencesWindowTest, ASwitchToATabTallerThanTheScreenAnimatesToTheTallestThatFits) {
    screens = screenOf(1366, 768);
    auto controller = make({200, 1500, 300, 100});
    QWidget* window = controller->window();
    window->move(300, 100);
    window->show();
    settle();
    item(*controller, 1)->trigger();
    const QList<int> heights = runAnimations(*controller);
    ASSERT_GT(heights.size(), 4) << "through intermediate heights";
    for (int i = 1; i < heights.size(); ++i)
        EXPECT_GE(heights[i], heights[i - 1]);
    const QMargins frame = ScreenFit::frameOf(window);
    // The whole frame has to fit into 768 pixels, so the window itself gets what the title bar and
    // borders leave.
    EXPECT_EQ(window->height(), 768 - frame.top() - frame.bottom()) << "as tall as fits";
    EXPECT_EQ(withFrame(window).top(), 0) << "moved up: at the top kept its bottom would leave";
    EXPECT_EQ(window->x(), 300);
    QScrollBar* bar = controller->scrollBox()->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 1500 - controller->contentHeight());
    // The page keeps its full height; only the view onto it is limited.
    EXPECT_EQ(pages[1]->geometry().height(), 1500);

    // Scrolled down, then back to a tab that fits: its own size, no bar, from its top.
    bar->setValue(bar->maximum());
    item(*controller, 2)->trigger();
    runAnimations(*controller);
    EXPECT_EQ(controller->contentHeight(), 300);
    EXPECT_EQ(window->width(), 560);
    EXPECT_FALSE(bar->isVisible());
    // The page has to begin right under the toolbar. A scroll offset left over from the tall tab
    // would place it higher.
    EXPECT_EQ(pages[2]->mapTo(window, QPoint()).y(), controller->toolbar()->height());
}

TEST_F(PreferencesWindowTest, AWindowGrowingPastTheBottomOfTheScreenMovesUpJustEnough) {
    screens = screenOf(1440, 900);
    auto controller = make({200, 400, 300, 100});
    QWidget* window = controller->window();
    // From y = 600 a content of 400 would reach 1000 even without the toolbar, past the bottom of
    // a screen 900 high.
    window->move(100, 600);
    window->show();
    settle();
    const QMargins frame = ScreenFit::frameOf(window);
    item(*controller, 1)->trigger();
    runAnimations(*controller);
    EXPECT_EQ(controller->contentHeight(), 400);
    // The last row of pixels on this screen is 899, so the frame ends exactly at the edge and the
    // window rose no further than it had to.
    EXPECT_EQ(withFrame(window).bottom(), 899);
    EXPECT_EQ(window->x(), 100);

    // Shrinking keeps the top where it is now.
    const int top = window->y();
    item(*controller, 3)->trigger();
    runAnimations(*controller);
    EXPECT_EQ(window->y(), top);
    EXPECT_EQ(controller->contentHeight(), 100);
    // With an empty frame the check of the bottom edge would say nothing about borders being
    // counted.
    EXPECT_GT(frame.top(), 0);
}

} // namespace
