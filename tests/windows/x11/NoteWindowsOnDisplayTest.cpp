// The note windows on a real X server with a window manager: the keyboard left where it is,
// the palette's open state, and the corners without and with a compositor, read from outside.
#include "platform/x11/X11TestSupport.h"

#include "noteview/VisualEffectBlur.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/DesktopScreens.h"
#include "store/AppSettings.h"
#include "store/VaultManager.h"
#include "support/TestFiles.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

class NoteWindowsOnDisplayTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_TRUE(folder.isValid());
        QDir().mkpath(vaultPath());
        AppSettings::setValue(SettingsKey::vaultPath, vaultPath());
        // A note at X11 (100, 200) on the 1280 × 800 screen.
        TestFiles::put(vaultPath() + QStringLiteral("/Plan.md"),
                       "---\ntitle: \"Plan\"\ncreated: 2026-03-01T09:00:00Z\nposition_x: 100\n"
                       "position_y: 400\nsize_width: 280\nsize_height: 200\n---\n\n# Plan\n");
        previousQuery = VisualEffectBlur::setCompositorQuery(
            [s = services.get()] { return s->hasCompositor(); });
        openStore();
    }

    // The store and the window manager over the folder as it is now.
    void openStore() {
        manager.reset();
        store = std::make_unique<VaultManager>(true);
        manager = std::make_unique<StickyWindowManager>(
            *store, StickyWindowManager::Services{services.get(), &DesktopScreens::system(),
                                                  nullptr, nullptr, std::nullopt});
    }

    void TearDown() override {
        manager.reset();
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VisualEffectBlur::setCompositorQuery(std::move(previousQuery));
        X11Test::TearDown();
    }

    QString vaultPath() const { return folder.path() + QStringLiteral("/Notes"); }
    const Note& plan() const { return store->notes().front(); }

    // A window of another kind that has the keyboard.
    QWidget* focusedOther() {
        QWidget* other = note(QRect(700, 100, 300, 200));
        other->setWindowFlags(Qt::Window);
        other->setGeometry(700, 100, 300, 200);
        other->show();
        services->activate(window(other));
        EXPECT_TRUE(waitUntil([&] { return probe.activeWindow() == id(other); }));
        return other;
    }

    void clickAt(const QPoint& at) {
        display().run("xdotool", {"mousemove", "--sync", QString::number(at.x()),
                                  QString::number(at.y()), "click", "1"});
    }

    // Counts the left presses a window receives.
    struct PressCounter : QObject {
        explicit PressCounter(QWindow* window) { window->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress)
                ++count;
            return false;
        }
        int count = 0;
    };

    QTemporaryDir folder;
    ScopedSettingsFile settings;
    VisualEffectBlur::CompositorQuery previousQuery;
    std::unique_ptr<VaultManager> store;
    std::unique_ptr<StickyWindowManager> manager;
};

TEST_F(NoteWindowsOnDisplayTest, ShowingWithoutFocusLeavesTheKeyboardWithTheWindowThatHasIt) {
    QWidget* other = focusedOther();
    manager->showWindowWithoutFocus(plan());
    StickyPanel* panel = manager->panel(QStringLiteral("Plan.md"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(managed(panel));
    EXPECT_EQ(probe.geometry(id(panel)), QRect(100, 200, 280, 200));
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.activeWindow(), id(other));
    // Brought forward all the same.
    const QList<quint32> stacking = probe.clientStacking();
    EXPECT_GT(stacking.indexOf(id(panel)), stacking.indexOf(id(other)));
}

TEST_F(NoteWindowsOnDisplayTest, WhileThePaletteIsOpenAClickFocusesNoPanel) {
    manager->showWindowWithoutFocus(plan());
    StickyPanel* panel = manager->panel(QStringLiteral("Plan.md"));
    ASSERT_TRUE(managed(panel));
    PressCounter presses(panel->windowHandle());
    QWidget* other = focusedOther();
    manager->setSearchActive(true);
    // The window manager learns it before the click: Qt sends the changed hint only when it next
    // handles an X event, which a quiet test process may not do before xdotool clicks.
    QGuiApplication::sync();
    clickAt(QPoint(240, 320));
    // Once the note has the press, the window manager has made its choice: the note neither
    // takes the keyboard nor asks for it.
    ASSERT_TRUE(waitUntil([&] { return presses.count == 1; }));
    QCoreApplication::processEvents();
    EXPECT_NE(probe.focusWindow(), id(panel));
    EXPECT_EQ(probe.activeWindow(), id(other));
    EXPECT_NE(QGuiApplication::focusWindow(), panel->windowHandle());

    // The palette gone, a click focuses the note again. (openbox passes no further click on
    // the spot where it last met a window that took no focus: the pointer comes from elsewhere.)
    manager->setSearchActive(false);
    QGuiApplication::sync();
    display().run("xdotool", {"mousemove", "--sync", "600", "700"});
    clickAt(QPoint(250, 330));
    EXPECT_TRUE(waitUntil([&] { return presses.count == 2; }));
    EXPECT_TRUE(waitUntil([&] { return probe.activeWindow() == id(panel); }));
}

TEST_F(NoteWindowsOnDisplayTest, TheDesktopsOfANoteFollowTheSettingLiveAndItFloats) {
    // The note asks for its own desktop; the setting decides.
    TestFiles::put(vaultPath() + QStringLiteral("/Plan.md"),
                   "---\ntitle: \"Plan\"\ncreated: 2026-03-01T09:00:00Z\nposition_x: 100\n"
                   "position_y: 400\nsize_width: 280\nsize_height: 200\nallSpaces: false\n"
                   "---\n\n# Plan\n");
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    openStore();
    manager->showWindow(plan());
    StickyPanel* panel = manager->panel(QStringLiteral("Plan.md"));
    ASSERT_TRUE(managed(panel));
    const std::optional<quint32> current = probe.currentDesktop();
    ASSERT_TRUE(current);
    EXPECT_TRUE(waitUntil([&] { return probe.desktopOf(id(panel)) == current; }));
    EXPECT_TRUE(waitUntil([&] {
        return probe.netWmState(id(panel)).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }));

    const auto settingChangedTo = [](bool all) {
        AppSettings::setValue(SettingsKey::defaultAllSpaces, all);
        NotificationCenter::defaultCenter().post(NotificationName::GlobalSpacesBehaviorChanged);
    };
    settingChangedTo(true);
    EXPECT_TRUE(waitUntil([&] { return probe.desktopOf(id(panel)) == 0xFFFFFFFFu; }));
    settingChangedTo(false);
    EXPECT_TRUE(waitUntil([&] { return probe.desktopOf(id(panel)) == current; }));
    // The same native window all along, still above the others.
    EXPECT_TRUE(probe.netWmState(id(panel)).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    EXPECT_TRUE(probe.isViewable(id(panel)));
}

TEST_F(NoteWindowsOnDisplayTest, BringingOneNoteForwardLeavesTheOtherNotesWhereTheyAre) {
    TestFiles::put(vaultPath() + QStringLiteral("/Later.md"),
                   "---\ntitle: \"Later\"\ncreated: 2026-03-02T09:00:00Z\nposition_x: 300\n"
                   "position_y: 300\nsize_width: 280\nsize_height: 200\n---\n\n# Later\n");
    openStore();
    for (const Note& note : store->notes())
        manager->showWindow(note);
    StickyPanel* plan = manager->panel(QStringLiteral("Plan.md"));
    StickyPanel* later = manager->panel(QStringLiteral("Later.md"));
    ASSERT_TRUE(managed(plan));
    ASSERT_TRUE(managed(later));
    // Another window of the notes' layer, in front of them.
    QWidget* other = focusedOther();
    services->setAbove(window(other), true);
    const auto below = [this](QWidget* a, QWidget* b) {
        const QList<quint32> stacking = probe.clientStacking();
        return stacking.indexOf(id(a)) >= 0 && stacking.indexOf(id(a)) < stacking.indexOf(id(b));
    };
    ASSERT_TRUE(waitUntil([&] { return below(plan, other) && below(later, other); }));

    for (const Note& note : store->notes())
        if (note.filename == QStringLiteral("Plan.md"))
            manager->showWindow(note);
    EXPECT_TRUE(waitUntil([&] { return below(other, plan); }));
    // Not the whole app's windows at once: the other note stays below the other window.
    EXPECT_TRUE(below(later, other));
}

TEST_F(NoteWindowsOnDisplayTest, WithoutACompositorTheCornersAreCutAndWithOneTheyAreDrawn) {
    ASSERT_FALSE(services->hasCompositor());
    manager->showWindow(plan());
    StickyPanel* panel = manager->panel(QStringLiteral("Plan.md"));
    ASSERT_TRUE(managed(panel));
    const auto covers = [&](const QPoint& at) {
        for (const QRect& r : probe.boundingShape(id(panel)))
            if (r.contains(at))
                return true;
        return false;
    };
    EXPECT_FALSE(covers(QPoint(0, 0)));
    EXPECT_TRUE(covers(QPoint(8, 0)));
    EXPECT_TRUE(covers(QPoint(140, 100)));
    EXPECT_FALSE(covers(QPoint(279, 199)));

    ASSERT_TRUE(display().startCompositor());
    EXPECT_TRUE(waitUntil([&] { return covers(QPoint(0, 0)) && covers(QPoint(279, 199)); }));
}

} // namespace
