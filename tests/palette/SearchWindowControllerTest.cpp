/*
 * These tests drive the palette controller through fake screens, window services, click monitor
 * and clock, and check its geometry, its focus handling and what it reports to its owner. The
 * fixture builds the controller at its first use, so a test can store settings or rearrange the
 * screens beforehand. Owner callbacks append to one call log, and searches and delayed work
 * advance when a test moves the clock. A typical test shows the palette, changes the search text,
 * settles, submits, and then compares the panel, the stored settings or the logged calls.
 */
#include "palette/SearchWindowController.h"
#include "palette/PaletteFrame.h"
#include "palette/SearchPanel.h"
#include "palette/SearchView.h"
#include "platform/gui/FakeDesktopScreens.h"
#include "platform/gui/FakeGlobalClickMonitor.h"
#include "platform/gui/FakeWindowServices.h"

#include "PaletteTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString originX = QStringLiteral("paletteOrigin/x");
const QString originY = QStringLiteral("paletteOrigin/y");

// The palette controller over a vault of its own, on a desktop of one 1440 × 900 screen
// without panels, a fake window manager and a manual clock.
class SearchWindowControllerTest : public PaletteModelFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because the notes go into the vault it prepares. They are
        // added before controller() opens that vault.
        PaletteModelFixture::SetUp();
        addNote("groceries.md", "Groceries", "# Groceries\n- milk\n- eggs\n", 30, 300);
        addNote("plan.md", "Trip plan", "# Trip plan\nPack the tent\n", 20, 200);
        screens.setScreens({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)}});
        // This is the centre of the screen and lies inside a centred palette, so a test of an
        // outside click has to move the pointer first.
        screens.setPointer({720, 450});
    }
    void TearDown() override {
        // The controller holds references to the manager and clock of the base fixture, so it has
        // to go before the base tears those down.
        m_controller.reset();
        PaletteModelFixture::TearDown();
    }

    SearchWindowController& controller() {
        // Built on demand, so that settings written at the start of a test are already there when
        // the controller is made. Later calls return the same object with its callbacks attached.
        if (!m_controller) {
            if (!manager)
                open();
            m_controller = std::make_unique<SearchWindowController>(
                *manager, SearchWindowController::Services{&screens, &windows, &clicks, &clock});
            // Body searches go through the fixture's runner, which leaves them pending until
            // settle() finishes them.
            m_controller->searchState().setBodySearchRunner(searches.runner());
            m_controller->onNoteSelected = [this](const Note& n) { record("note " + n.filename); };
            m_controller->onNoteSelectedAtLine = [this](const Note& n, int line,
                                                        const std::optional<QString>&) {
                record(QStringLiteral("line %1:%2").arg(n.filename).arg(line));
            };
            m_controller->onExecuteCommand = [this](const QString& id) { record("command " + id); };
            m_controller->onCreateNoteWithTitle = [this](const QString& t) {
                record("create " + t);
            };
            m_controller->onNoteDeleted = [this](const Note& n) {
                record("deleted " + n.filename);
            };
        }
        return *m_controller;
    }
    // What each owner callback saw: its call, and whether the palette was still shown.
    void record(const QString& call) {
        // Both the static flag and the real visibility are asked, so a call is logged without the
        // suffix only when the palette is inactive and its panel hidden. Tests that expect a bare
        // "note groceries.md" thereby also prove that hiding came first.
        calls << call + (SearchWindowController::isSearchActive() || panel()->isVisible()
                             ? QStringLiteral(" (shown)")
                             : QString());
    }
    SearchPanel* panel() { return controller().window(); }
    // How often the focus was given back to a window.
    int restored(WId window) const {
        // Counts the requests made to the window services, not their success. A request for a
        // window that no longer exists is counted too.
        int n = 0;
        for (const FakeWindowServices::Call& call : windows.calls())
            n += call.name == QLatin1String("activateWindow") &&
                 call.argument.toULongLong() == window;
        return n;
    }
    SearchState& state() { return controller().searchState(); }
    // The panel's global (X11) geometry.
    QRect geometry() { return panel()->geometry(); }
    void settle() {
        // The order matters. The delay has to pass before a refresh starts its search, the search
        // has to finish before it has results, and the work these leave on the clock has to run
        // before Qt events bring the panel up to date.
        clock.advance(SearchState::refreshDelay);
        searches.finishAll();
        clock.runDue();
        QCoreApplication::processEvents();
    }
    // Shows the palette; its view has not yet asked for its content's height.
    void show(bool preSizing = true) {
        controller().show(preSizing);
        QCoreApplication::processEvents();
    }
    // The turn after: the show's guard is over and the view's height is applied.
    void afterShow() {
        clock.runDue();
        QCoreApplication::processEvents();
    }
    QStringList paletteLog() const {
        QStringList lines;
        for (const QString& line : logSinceStart()) {
            if (line.contains(QLatin1String("[palette]")))
                lines << line.section(QStringLiteral("] "), 2);
        }
        return lines;
    }

    FakeDesktopScreens screens;
    FakeWindowServices windows;
    FakeGlobalClickMonitor clicks;
    QStringList calls;

private:
    // Private, so that tests go through controller() and cannot meet a null pointer before the
    // first use.
    std::unique_ptr<SearchWindowController> m_controller;
};

// ---- Geometry ----

TEST_F(SearchWindowControllerTest, TheFirstPanelIs500By400CentredAndLogsItsOpening) {
    show();
    // Centred on the 1440 × 900 screen: (1440 - 500) / 2 = 470 and (900 - 400) / 2 = 250.
    EXPECT_EQ(geometry(), QRect(470, 250, 500, 400));
    EXPECT_EQ(paletteLog().value(0),
              QStringLiteral("open: frame 500×400 idleHeight=nil browse=false wasVisible=false"));
    EXPECT_TRUE(SearchWindowController::isSearchActive());
    EXPECT_EQ(panel()->windowTitle(), QStringLiteral("Command palette"));
    EXPECT_EQ(panel()->accessibleName(), QStringLiteral("Command palette"));
    QWindow* native = panel()->windowHandle();
    EXPECT_EQ(windows.desktopOf(native), 0xFFFFFFFFu);
    EXPECT_TRUE(windows.isAbove(native));
    EXPECT_TRUE(windows.skipsTaskbar(native));
    EXPECT_EQ(windows.callCount(QStringLiteral("activate"), native), 1);

    // The view then asks for its content's height; idle, it is remembered at scale 1.
    settle();
    // Read from the panel and not written as a number, because the height of the content depends
    // on fonts and style. The checks that follow are relative to it.
    const double height = geometry().height();
    EXPECT_LT(height, 400);
    EXPECT_EQ(geometry().top(), 250) << "the top edge stays";
    EXPECT_EQ(AppSettings::value(SearchWindowController::paletteIdleHeightKey).toDouble(), height);

    controller().hide(false);
    show();
    // The second show is the second log line. The stored height and the frame height are the same
    // number here because the scale is 1.
    EXPECT_EQ(paletteLog().value(1), QStringLiteral("open: frame 500×%1 idleHeight=%1 browse=false "
                                                    "wasVisible=false")
                                         .arg(height));
    // Called while the palette is already shown, hence wasVisible=true. The line still says
    // browse=false although browse mode is on afterwards, which pins the order of reset, logging
    // and switching the mode.
    controller().showBrowse();
    QCoreApplication::processEvents();
    EXPECT_TRUE(paletteLog().value(2).endsWith(QStringLiteral(" browse=false wasVisible=true")))
        << "the model is reset before the line";
    EXPECT_TRUE(state().isBrowseMode());
}

TEST_F(SearchWindowControllerTest, TheLargerStepIs575WideAndTheFirstHeightFollows) {
    AppSettings::setValue(SettingsKey::paletteScale, 1.15);
    show();
    // Both sides grow by the scale: 500 × 1.15 = 575 and 400 × 1.15 = 460.
    EXPECT_EQ(geometry().size(), QSize(575, 460));
    EXPECT_EQ(PaletteFrame::scale(), 1.15);
}

TEST_F(SearchWindowControllerTest, ANarrowScreenLimitsTheWidth) {
    screens.setScreens({{QRectF(0, 0, 560, 800), QRectF(0, 0, 560, 800)}});
    // The fixture's pointer at x = 720 would lie outside this narrower screen.
    screens.setPointer({100, 100});
    show();
    EXPECT_EQ(geometry().width(), 500);
    AppSettings::setValue(SettingsKey::paletteScale, 1.15);
    controller().hide(false);
    show();
    // The scaled width of 575 does not fit, so the screen's 560 less 40 is used. At scale 1 the
    // width of 500 was below that limit and stayed as it was.
    EXPECT_EQ(geometry().width(), 520);
}

TEST_F(SearchWindowControllerTest, RequestedHeightsAreClampedRoundedAndSmallChangesIgnored) {
    show();
    const auto heightFor = [&](double requested) {
        state().setSearchText(QStringLiteral("x")); // not idle: nothing stored
        controller().setPaletteHeight(requested);
        QCoreApplication::processEvents();
        return geometry().height();
    };
    // At scale 1 the limits are 40 and 420. The calls build on each other: 412.4 rounds to 412,
    // 412.3 leaves that height alone, and 412.7 is far enough from it to be applied as 413.
    EXPECT_EQ(heightFor(20), 40);
    EXPECT_EQ(heightFor(900), 420);
    EXPECT_EQ(heightFor(412.4), 412);
    EXPECT_EQ(heightFor(412.3), 412) << "a change of 0.3 is left alone";
    EXPECT_EQ(heightFor(412.7), 413);
}

TEST_F(SearchWindowControllerTest, AtTheLargerStepHeightsReach483) {
    AppSettings::setValue(SettingsKey::paletteScale, 1.15);
    show();
    state().setSearchText(QStringLiteral("x"));
    controller().setPaletteHeight(900);
    // The upper limit scales as well: 420 × 1.15 = 483.
    EXPECT_EQ(geometry().height(), 483);
}

TEST_F(SearchWindowControllerTest, OnlyTheIdlePaletteRemembersItsHeight) {
    AppSettings::setValue(SettingsKey::paletteScale, 1.15);
    show();
    // Removed after the show, so that a value found below can only come from the
    // setPaletteHeight() call and not from the opening.
    AppSettings::remove(SearchWindowController::paletteIdleHeightKey);
    controller().setPaletteHeight(300);
    // Heights are stored as they would be at scale 1, so they stay valid when the scale changes:
    // 300 / 1.15 = 260.87, rounded to 261.
    EXPECT_EQ(AppSettings::value(SearchWindowController::paletteIdleHeightKey).toDouble(), 261);
    EXPECT_EQ(controller().idlePaletteHeight(), 261);

    AppSettings::remove(SearchWindowController::paletteIdleHeightKey);
    state().setSearchText(QStringLiteral("gro"));
    controller().setPaletteHeight(200);
    EXPECT_FALSE(AppSettings::value(SearchWindowController::paletteIdleHeightKey).isValid());
    // The controller keeps its own copy, so the height survives the removal of the setting, and
    // the resize during a search does not replace it.
    EXPECT_EQ(controller().idlePaletteHeight(), 261);
}

TEST_F(SearchWindowControllerTest, TheRememberedIdleHeightPreSizesTheNextShow) {
    AppSettings::setValue(SearchWindowController::paletteIdleHeightKey, 300.0);
    show();
    EXPECT_EQ(geometry().height(), 300) << "the first panel";
    EXPECT_EQ(paletteLog().value(0),
              QStringLiteral("open: frame 500×300 idleHeight=300 browse=false wasVisible=false"));
    // With a query the palette is not idle, so the height of 200 is applied but not remembered.
    // The next pre-sized show therefore goes back to 300, while show(false) keeps the 200 the
    // panel last had.
    state().setSearchText(QStringLiteral("q"));
    controller().setPaletteHeight(200);
    controller().hide(false);
    show(true);
    EXPECT_EQ(geometry().height(), 300);
    state().setSearchText(QStringLiteral("q"));
    controller().setPaletteHeight(200);
    controller().hide(false);
    show(false);
    EXPECT_EQ(geometry().height(), 200) << "browse opens without pre-sizing";
}

TEST_F(SearchWindowControllerTest, TheLargerStepAtTheRightEdgeEndsAtTheVisibleFrame) {
    AppSettings::setValue(originX, 930.0);
    AppSettings::setValue(originY, 700.0);
    show();
    ASSERT_EQ(geometry().x(), 930);
    state().zoom(1);
    EXPECT_EQ(geometry().width(), 575);
    // Keeping the left edge would put the right one at 930 + 575 = 1505, beyond the screen's 1440,
    // so the panel is shifted left to x = 865.
    EXPECT_EQ(geometry().x(), 1440 - 575);
    EXPECT_FALSE(AppSettings::value(originX).toDouble() != 930.0) << "a move by code is no user's";
    state().zoom(-1);
    EXPECT_EQ(geometry().width(), 500);
    EXPECT_EQ(geometry().x(), 865) << "smaller keeps the left edge";

    // Switched while hidden, the next show applies it without moving it.
    controller().hide(false);
    AppSettings::setValue(SettingsKey::paletteScale, 1.15);
    AppSettings::setValue(originX, 930.0);
    show();
    // The stored y counts upward from the bottom, so 700 gives a top edge of 900 - 700 = 200. The
    // panel now reaches past the right edge, since only the zoom while shown shifts it. The height
    // is compared with itself and so is not checked.
    EXPECT_EQ(geometry(), QRect(930, 200, 575, geometry().height()));
}

TEST_F(SearchWindowControllerTest, UserMovesAreRememberedAsTheTopLeftCorner) {
    show();
    afterShow();
    EXPECT_FALSE(AppSettings::value(originX).isValid()) << "showing is no user move";
    state().setSearchText(QStringLiteral("x"));
    controller().setPaletteHeight(200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(AppSettings::value(originX).isValid()) << "nor is a resize";

    // Stands in for a drag by the user: a move that arrives after the show's guard is over and
    // that the controller did not make itself.
    panel()->move(100, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(AppSettings::value(originX).toDouble(), 100);
    EXPECT_EQ(AppSettings::value(originY).toDouble(), 900 - 150) << "y of the top edge, up";

    controller().hide(false);
    show();
    EXPECT_EQ(geometry().topLeft(), QPoint(100, 150)) << "the next show is there";
}

TEST_F(SearchWindowControllerTest, ALateReportOfTheControllersOwnPlacementIsNoUserMove) {
    show();
    afterShow();
    // The window manager confirms the placement after the show's guard is gone.
    QMoveEvent late(panel()->geometry().topLeft(), QPoint(0, 0));
    QCoreApplication::sendEvent(panel(), &late);
    EXPECT_FALSE(AppSettings::value(originX).isValid());
}

TEST_F(SearchWindowControllerTest, AnOriginOnNoScreenIsReplacedByTheCentre) {
    AppSettings::setValue(originX, 3000.0);
    AppSettings::setValue(originY, 700.0);
    show();
    EXPECT_EQ(geometry().topLeft(), QPoint(470, 250));
    // At x = 1439 a single column of the panel lies on the 1440 wide screen, which is enough to
    // keep the stored origin.
    AppSettings::setValue(originX, 1439.0);
    controller().hide(false);
    show();
    EXPECT_EQ(geometry().x(), 1439) << "any overlap keeps it";
    AppSettings::setValue(originX, QStringLiteral("left"));
    controller().hide(false);
    show();
    EXPECT_EQ(geometry().topLeft(), QPoint(470, 250)) << "not a number";
}

TEST_F(SearchWindowControllerTest, CentredOnTheScreenUnderThePointer) {
    screens.setScreens({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)},
                        {QRectF(1440, 0, 1000, 800), QRectF(1440, 0, 1000, 800)}});
    screens.setPointer({2000, 100});
    show();
    // The second screen starts at x = 1440, and the centre is taken within it: (1000 - 500) / 2 =
    // 250 and (800 - 400) / 2 = 200.
    EXPECT_EQ(geometry().topLeft(), QPoint(1440 + 250, 200));
}

// ---- Choices and the focus ----

TEST_F(SearchWindowControllerTest, ThePaletteHidesBeforeEveryChoiceIsReported) {
    show();
    state().setSearchText(QStringLiteral("groceries"));
    settle();
    state().submit();
    show();
    state().setSearchText(QStringLiteral("tent"));
    settle();
    state().moveSelectionDown(); // past the "Content" command
    state().submit();
    show();
    state().setSearchText(QStringLiteral("tidy"));
    settle();
    state().submit();
    show();
    state().setSearchText(QStringLiteral("zzqx"));
    settle();
    state().submit();
    EXPECT_EQ(calls, (QStringList{"note groceries.md", "line plan.md:2", "command tidy_up",
                                  "create zzqx"}));
    EXPECT_FALSE(SearchWindowController::isSearchActive());
}

TEST_F(SearchWindowControllerTest, BrowseFromTheCommandListStaysOpen) {
    show();
    state().setSearchText(QStringLiteral("browse"));
    settle();
    state().submit();
    EXPECT_TRUE(panel()->isVisible());
    // This command is handled by switching the mode in place. Were it passed on like other
    // commands, the palette would hide first and the browse list would not be seen.
    EXPECT_TRUE(state().isBrowseMode());
    EXPECT_TRUE(calls.isEmpty()) << "never reported";
}

TEST_F(SearchWindowControllerTest, DeletingFromTheBrowseListKeepsThePaletteOpen) {
    controller().showBrowse();
    settle();
    state().deleteSelected();
    // The suffix proves that the palette was still up during the callback, unlike the choices,
    // which are reported after hiding.
    EXPECT_EQ(calls, QStringList{"deleted groceries.md (shown)"});
}

TEST_F(SearchWindowControllerTest, OnlyEscapeAndToggleGiveTheFocusBack) {
    windows.addForeignWindow(77, 4242);
    windows.setActiveForeignWindow(77);
    show();
    EXPECT_EQ(controller().appToRestoreOnHide(), 77u);
    state().close(); // Escape
    EXPECT_TRUE(restored(77) > 0);
    EXPECT_EQ(controller().appToRestoreOnHide(), 0u);

    // restored() counts over the whole call log, so it is cleared before each round; otherwise the
    // activation after Escape would count for the next one.
    windows.clearCalls();
    windows.setActiveForeignWindow(77); // the user works there again
    show();
    state().setSearchText(QStringLiteral("groceries"));
    settle();
    state().submit();
    EXPECT_FALSE(restored(77) > 0) << "a choice leaves the focus here";

    windows.clearCalls();
    windows.setActiveForeignWindow(77);
    show();
    controller().toggle();
    EXPECT_TRUE(restored(77) > 0);
    EXPECT_FALSE(panel()->isVisible());
    controller().toggle();
    EXPECT_TRUE(panel()->isVisible()) << "toggle shows a hidden palette";
}

TEST_F(SearchWindowControllerTest, TheAppsOwnWindowIsNeverRemembered) {
    // A window counts as the app's own by its process id, so this one carries the id of the test
    // process.
    windows.addForeignWindow(55, ::getpid());
    windows.setActiveForeignWindow(55);
    show();
    EXPECT_EQ(controller().appToRestoreOnHide(), 0u);
    windows.addForeignWindow(77, 4242);
    windows.setActiveForeignWindow(77);
    controller().hide(false);
    show();
    windows.setActiveForeignWindow(55);
    show(); // again while shown: the first window stays remembered
    EXPECT_EQ(controller().appToRestoreOnHide(), 77u);
    windows.removeForeignWindow(77); // it went away
    controller().hide(true);
    // The request is still sent, as the controller does not find out beforehand that the window is
    // gone. It simply has no effect.
    EXPECT_EQ(restored(77), 1);
    EXPECT_NE(windows.activeForeignWindow(), 77u) << "a window that is gone gets nothing";
}

// ---- Clicks elsewhere and the focus going away ----

TEST_F(SearchWindowControllerTest, AClickElsewhereHidesWithoutGivingTheFocusBack) {
    windows.addForeignWindow(77, 4242);
    windows.setActiveForeignWindow(77);
    show();
    ASSERT_TRUE(clicks.isStarted());
    // The monitor reports a press without a position, and the controller compares the pointer's
    // position with the panel. The pointer therefore has to be placed before each press.
    screens.setPointer(QPointF(geometry().center()));
    clicks.press();
    EXPECT_TRUE(panel()->isVisible()) << "a click inside the palette";
    screens.setPointer({10, 10});
    clicks.press();
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_FALSE(clicks.isStarted());
    EXPECT_FALSE(restored(77) > 0);
}

TEST_F(SearchWindowControllerTest, AClickIntoAnotherWindowOfTheAppHidesIt) {
    show();
    QWidget note;
    note.setGeometry(10, 10, 100, 100);
    note.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(15, 15), QPointF(15, 15),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Clicks within the app arrive as Qt events, not through the global monitor, so this covers
    // the second way of noticing a click elsewhere.
    QCoreApplication::sendEvent(note.windowHandle(), &press);
    EXPECT_FALSE(panel()->isVisible());
}

TEST_F(SearchWindowControllerTest, AClickInThePaletteKeepsIt) {
    show();
    // The panel's corner is at (470, 250), so the local point (100, 20) is (570, 270) on the
    // screen.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 20), QPointF(570, 270),
                      QPointF(570, 270), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel()->windowHandle(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 20), QPointF(570, 270),
                        QPointF(570, 270), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel()->windowHandle(), &release);
    EXPECT_TRUE(panel()->isVisible());
}

TEST_F(SearchWindowControllerTest, WhileAPopupOfThePaletteIsOpenClicksPass) {
    show();
    QMenu menu(panel());
    menu.addAction(QStringLiteral("Open Note"));
    // exec() blocks in an event loop of its own, so the click has to come from a timer that fires
    // inside it. Closing the menu at the end is what lets exec() return.
    QTimer::singleShot(0, &menu, [&] {
        screens.setPointer({10, 10});
        clicks.press();
        EXPECT_TRUE(panel()->isVisible());
        menu.close();
    });
    menu.exec(QPoint(600, 300));
    EXPECT_TRUE(panel()->isVisible());
}

TEST_F(SearchWindowControllerTest, LosingTheFocusHidesItWithoutGivingItBack) {
    windows.addForeignWindow(77, 4242);
    windows.setActiveForeignWindow(77);
    show();
    afterShow();
    QApplication::setActiveWindow(panel());
    ASSERT_TRUE(panel()->isActiveWindow());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // The loss of focus is judged on the clock and not at once, so the palette hides only when the
    // due work runs.
    clock.runDue();
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_FALSE(restored(77) > 0);
}

TEST_F(SearchWindowControllerTest, AFocusThatComesBackAtOnceKeepsIt) {
    show();
    afterShow();
    QApplication::setActiveWindow(panel());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // The focus is back before the clock runs. The delayed check then finds the panel active and
    // leaves it open.
    QApplication::setActiveWindow(panel()); // a menu of the palette closing
    clock.runDue();
    EXPECT_TRUE(panel()->isVisible());
}

TEST_F(SearchWindowControllerTest, WithoutACompositorTheCornersAreCutByAMask) {
    show();
    // The fake starts without a compositor. The mask leaves out the corner pixel but covers the
    // middle of the 500 × 400 panel, and it is dropped as soon as a compositor appears, without
    // another show.
    EXPECT_FALSE(panel()->mask().isEmpty());
    EXPECT_FALSE(panel()->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(panel()->mask().contains(QPoint(250, 200)));
    windows.setCompositor(true);
    EXPECT_TRUE(panel()->mask().isEmpty());
}

} // namespace

namespace {

TEST_F(SearchWindowControllerTest, ShowingAndHidingAnnounceTheActiveState) {
    QList<bool> announced;
    QObject::connect(&controller(), &SearchWindowController::searchActiveChanged,
                     [&announced](bool active) { announced << active; });
    show();
    show(); // already active: nothing new
    controller().hide(false);
    controller().hide(false);
    // Two shows and two hides give one signal each, because only a change of state is announced.
    EXPECT_EQ(announced, (QList<bool>{true, false}));
}

} // namespace
