// The composition root's hotkeys on a display of the test's own: the real grabs and the
// platform's permission, keys pressed through XTEST as xdotool sends them, a window of the test
// holding the keyboard.
#include "shell/ShellTestSupport.h"

#include "platform/KeyCodes.h"
#include "platform/gui/KeyEventCodes.h"
#include "platform/gui/WindowServices.h"
#include "shell/HotkeyMonitor.h"
#include "shell/StatusMenu.h"
#include "support/PrivateDisplay.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Hotkey = AppSettings::Hotkey;
namespace Key = KeyCodes::Key;
namespace Mask = KeyCodes::Mask;

// Stands in for whatever window the user is typing in: a key combination the app has grabbed
// doesn't arrive here, one it has let go does. The tests read what is missing from the record as
// much as what is in it.
class KeyRecorder : public QWidget {
public:
    KeyRecorder()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
        // Without a focus policy a plain widget doesn't take keyboard focus for itself.
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(600, 300, 200, 100);
    }
    // Key code and modifier flags in order of arrival, in the same numbering the hotkey settings
    // use, so a press can be compared directly with Key and Mask values.
    std::vector<std::pair<quint16, quint64>> presses;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const std::optional<quint16> key = KeyEventCodes::macKeyCode(*event);
        // xdotool presses super and alt as keys of their own, so super+alt+h would otherwise leave
        // three entries instead of one. The mask drops flag bits that aren't part of a
        // combination.
        if (key && !KeyCodes::isModifierKey(*key))
            presses.emplace_back(*key, KeyEventCodes::macModifierFlags(*event) &
                                           KeyCodes::Mask::combination);
    }
};

// The app is destroyed in TearDown, while the window services and the recorder, being members of
// the fixture, still exist.
class HotkeysOnDisplayTest : public AppDelegateFixture {
protected:
    void SetUp() override {
        AppDelegateFixture::SetUp();
        ASSERT_NE(PrivateDisplay::current(), nullptr);
        windows = WindowServices::create();
        windowServices = windows.get();
        AppDelegate::Services s = services();
        s.keyGrabs = nullptr;      // the X server's
        s.accessibility = nullptr; // the platform's: trusted on X11
        app = std::make_unique<AppDelegate>(std::move(s));
        app->applicationDidFinishLaunching();
        // The recorder is activated after the launch, so nothing the app does while starting takes
        // the keyboard back unnoticed. Focus arrives as an event from the X server, hence the
        // wait; if it fails, the test body doesn't run.
        windows->activate(WindowServices::windowOf(&recorder));
        ASSERT_TRUE(TestEnvironment::waitUntil(
            [&] { return QGuiApplication::focusWindow() == WindowServices::windowOf(&recorder); },
            5s));
    }
    void TearDown() override {
        app.reset();
        AppDelegateFixture::TearDown();
    }
    // One xdotool call sends the whole list in order: {"super+alt+h", "Escape"} runs "xdotool key
    // super+alt+h Escape". A failed assertion here leaves this helper but not the calling test.
    void keys(const QStringList& combinations) {
        QStringList arguments{QStringLiteral("key")};
        arguments += combinations;
        ASSERT_EQ(PrivateDisplay::current()->run(QStringLiteral("xdotool"), arguments).exitCode,
                  0);
    }
    // What the window with the keyboard got, up to the Escape that ends each round.
    std::vector<std::pair<quint16, quint64>> focusedWindowGot() {
        // Keys arrive in the order they were sent, so once Escape is here, an earlier key that is
        // missing was held back and isn't merely late. Each call to keys() must therefore end with
        // Escape.
        EXPECT_TRUE(TestEnvironment::waitUntil(
            [&] {
                return !recorder.presses.empty() && recorder.presses.back().first == Key::escape;
            },
            5s));
        std::vector<std::pair<quint16, quint64>> got = recorder.presses;
        // Emptied so that the next round can't be satisfied by this round's Escape.
        recorder.presses.clear();
        if (!got.empty() && got.back().first == Key::escape)
            got.pop_back();
        return got;
    }

    std::unique_ptr<WindowServices> windows;
    KeyRecorder recorder;
};

using Got = std::vector<std::pair<quint16, quint64>>;

TEST_F(HotkeysOnDisplayTest, ANewPairFreesTheOldCombinationAndTheMenuShowsTheNewOne) {
    ASSERT_TRUE(app->accessibilityPermission().isTrusted());
    ASSERT_TRUE(app->hotkeyMonitor()->isActive());
    keys({QStringLiteral("super+alt+h"), QStringLiteral("Escape")});
    EXPECT_EQ(focusedWindowGot(), Got{}) << "the hide hotkey is the app's";

    // Both halves of the pair are stored before the notification goes out, so whoever reads the
    // settings on hearing it finds the complete new combination.
    AppSettings::setValue(AppSettings::keyCodeKey(Hotkey::hide), int(Key::j));
    AppSettings::setValue(AppSettings::modifiersKey(Hotkey::hide),
                          int(Mask::control | Mask::shift));
    notifications.post(NotificationName::HideHotkeyChanged);
    // One round checks both sides: super+alt+h must come through as h with control and option,
    // while super+shift+j, the pair just stored, must be absent.
    keys({QStringLiteral("super+alt+h"), QStringLiteral("super+shift+j"),
          QStringLiteral("Escape")});
    EXPECT_EQ(focusedWindowGot(), (Got{{Key::h, Mask::control | Mask::option}}))
        << "the old combination reaches the window, the new one is the app's";
    EXPECT_EQ(app->statusMenu()->action(StatusMenu::Item::hideAllNotes)->shortcut().toString(),
              "Meta+Shift+J");
}

TEST_F(HotkeysOnDisplayTest, WhileACombinationIsRecordedItsKeysReachTheWindow) {
    notifications.post(NotificationName::HotkeyRecordingStarted);
    keys({QStringLiteral("super+alt+n"), QStringLiteral("Escape")});
    EXPECT_EQ(focusedWindowGot(), (Got{{Key::n, Mask::control | Mask::option}}));
    // Checked after Escape has come through, when the combination before it has already been
    // delivered.
    EXPECT_TRUE(noteFiles().isEmpty()) << "nothing was triggered";
    notifications.post(NotificationName::HotkeyRecordingEnded);
    keys({QStringLiteral("super+alt+n"), QStringLiteral("Escape")});
    EXPECT_EQ(focusedWindowGot(), Got{});
    // Escape reaching the recorder doesn't show that the app has finished handling its own hotkey,
    // so the new note's file is waited for.
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return noteFiles().size() == 1; }, 5s));
}

} // namespace
