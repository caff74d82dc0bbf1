#include "settings/PreferencesWindowController.h"

#include "SettingsTestSupport.h"
#include "platform/ManualClock.h"
#include "platform/gui/AccessibilityPermission.h"
#include "settings/GeneralTab.h"
#include "settings/HotkeysTab.h"
#include "settings/PreferencesView.h"
#include "store/AppSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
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
    void want(int height) {
        wanted = height;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    int wanted;
    int fitting = 333;
};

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

class PreferencesWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<PreferencesWindowController> make(const std::vector<int>& heights) {
        pages.clear();
        return std::make_unique<PreferencesWindowController>(sizedTabs(pages, heights), clock);
    }
    static QAction* item(PreferencesWindowController& c, int index) {
        return c.toolbar()->actions().at(index + 1); // after the leading spacer
    }
    // Lets posted layout requests and the queued re-fit run.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Steps the clock in frames until nothing animates, recording the heights seen.
    QList<int> runAnimations(PreferencesWindowController& c) {
        QList<int> heights;
        for (int i = 0; i < 100 && clock.pendingCount() > 0; ++i) {
            clock.advance(16ms);
            if (heights.isEmpty() || heights.last() != c.contentHeight())
                heights << c.contentHeight();
            settle();
        }
        return heights;
    }

    ScopedSettingsFile file;
    ManualClock clock;
    std::vector<SizedPage*> pages;
};

TEST_F(PreferencesWindowTest, TheWindowIsTitledSettingsWithFourTabsIconOverLabel) {
    PreferencesWindowController controller{PreferencesServices{nullptr, nullptr, &clock}};
    QWidget* window = controller.window();
    EXPECT_EQ(window->objectName(), "PinwhistlePreferences");
    EXPECT_EQ(window->windowTitle(), "Settings");
    EXPECT_EQ(window->width(), 560);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a fixed size";
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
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
    for (const auto& [stored, expected] : {std::pair{7, 3}, std::pair{-2, 0}, std::pair{2, 2}}) {
        AppSettings::setValue(AppSettings::OtherKey::preferencesSelectedTab, stored);
        auto controller = make({100, 200, 300, 400});
        EXPECT_EQ(controller->selectedIndex(), expected) << stored;
        EXPECT_EQ(controller->contentHeight(), 100 * (expected + 1));
        EXPECT_TRUE(pages[size_t(expected)]->isVisibleTo(controller->window()));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pages[size_t(i)]->isVisibleTo(controller->window()), i == expected);
    }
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
    EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(pages[1]->graphicsEffect())->opacity(), 0);

    const QList<int> heights = runAnimations(*controller);
    EXPECT_GT(heights.size(), 4) << "through intermediate heights";
    EXPECT_EQ(heights.last(), 400);
    for (int i = 1; i < heights.size(); ++i)
        EXPECT_GE(heights[i], heights[i - 1]);
    EXPECT_FALSE(controller->isSwitching());
    EXPECT_EQ(pages[1]->graphicsEffect(), nullptr) << "faded in";
    EXPECT_EQ(window->geometry().top(), before.top());
    EXPECT_EQ(window->geometry().left(), before.left());
    EXPECT_EQ(pages[1]->geometry(), QRect(0, 0, 560, 400));
}

TEST_F(PreferencesWindowTest, AClickDuringASwitchIsIgnoredAndTheToolbarSnapsBack) {
    auto controller = make({200, 400, 300, 100});
    controller->window()->show();
    item(*controller, 1)->trigger();
    clock.advance(48ms);
    item(*controller, 2)->trigger();
    EXPECT_EQ(controller->selectedIndex(), 1);
    EXPECT_TRUE(item(*controller, 1)->isChecked());
    EXPECT_FALSE(item(*controller, 2)->isChecked());
    runAnimations(*controller);
    EXPECT_EQ(controller->contentHeight(), 400);
    EXPECT_EQ(AppSettings::value(AppSettings::OtherKey::preferencesSelectedTab).toInt(), 1);

    item(*controller, 1)->trigger(); // the tab already shown
    EXPECT_FALSE(controller->isSwitching());
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_TRUE(item(*controller, 1)->isChecked());
}

TEST_F(PreferencesWindowTest, AHeightWithinHalfAPixelNeitherResizesNorFades) {
    auto controller = make({300, 300, 300, 300});
    controller->window()->show();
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
    pages[1]->want(250);
    settle();
    EXPECT_TRUE(controller->isSwitching());
    runAnimations(*controller);
    EXPECT_EQ(controller->contentHeight(), 250);
}

TEST_F(PreferencesWindowTest, APageWantingNoHeightIsSizedByItsFittingSize) {
    auto controller = make({0, 400, 300, 100});
    EXPECT_EQ(controller->contentHeight(), 333);
}

TEST_F(PreferencesWindowTest, SnappingOffShrinksTheWindowWithItsTopKept) {
    PreferencesWindowController controller{PreferencesServices{nullptr, nullptr, &clock}};
    QWidget* window = controller.window();
    window->move(200, 120);
    window->show();
    auto* general = static_cast<GeneralTab*>(controller.tabs()[0].controller);
    const int before = controller.contentHeight();
    EXPECT_EQ(before, general->idealHeight());
    const QRect frame = window->geometry();
    general->snapSwitch()->click();
    settle();
    const QList<int> heights = runAnimations(controller);
    ASSERT_FALSE(heights.isEmpty());
    EXPECT_GT(heights.size(), 2) << "through intermediate heights";
    EXPECT_LT(heights.last(), before);
    EXPECT_EQ(heights.last(), general->idealHeight());
    EXPECT_EQ(window->geometry().top(), frame.top());
    EXPECT_EQ(window->width(), 560);

    general->snapSwitch()->click();
    settle();
    runAnimations(controller);
    EXPECT_EQ(controller.contentHeight(), before);
}

TEST_F(PreferencesWindowTest, TheHotkeysTabAsksTheGivenPermission) {
    AccessibilityPermission permission;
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

} // namespace
