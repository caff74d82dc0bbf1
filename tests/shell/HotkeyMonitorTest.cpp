/*
 * Checks how stored hotkey pairs become grabbed key combinations and how a press becomes a
 * callback, with a fake set of grabs in place of the real keyboard. Tests write pairs into a
 * scoped settings file, let the monitor read them through loadHotkey or start, then ask action for
 * a match or inspect the fake's grabs and the log lines. Storing has to come before the load or
 * start that should see it. Callbacks arrive later than the press, so tests that listen for them
 * must let the event loop run first.
 */
#include "shell/HotkeyMonitor.h"

#include "platform/KeyCodes.h"
#include "platform/gui/AccessibilityPermission.h"
#include "platform/gui/FakeGlobalKeyGrabs.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Action = HotkeyMonitor::Action;
using Hotkey = AppSettings::Hotkey;
namespace Mask = KeyCodes::Mask;
namespace Key = KeyCodes::Key;
using Combination = FakeGlobalKeyGrabs::Combination;

constexpr quint64 controlOption = Mask::control | Mask::option;

// Key code and modifiers are two separate settings, taken as raw QVariants so that a test can
// store text or a negative number. Storing alone does not update a monitor: every caller follows
// with loadHotkey or start.
void store(Hotkey which, const QVariant& keyCode, const QVariant& modifiers) {
    AppSettings::setValue(AppSettings::keyCodeKey(which), keyCode);
    AppSettings::setValue(AppSettings::modifiersKey(which), modifiers);
}

// Members are built in the order they are declared and destroyed in reverse. The monitor stands
// last because it is handed the grabs and the permission, and so it goes away before them and
// before the scoped settings.
class HotkeyMonitorTest : public testing::Test {
protected:
    // Trust is forced on so that start gets as far as grabbing. The test of the missing permission
    // turns it off again before it starts the monitor.
    HotkeyMonitorTest() { permission.setTrustedOverride(true); }

    // Every message logged in the category since the test began.
    QStringList hotkeyLog() const {
        QStringList lines;
        for (const QString& line : DiagnosticLog::shared().snapshot().split(u'\n')) {
            // Lines are compared whole with those in the earlier snapshot. What is kept is the
            // text after the first "[hotkey] ", so tests compare bare messages without whatever
            // prefix the log puts before the category.
            if (line.contains(QStringLiteral("[hotkey]")) && !before.contains(line))
                lines << line.section(QStringLiteral("[hotkey] "), 1);
        }
        return lines;
    }

    ScopedSettingsFile settings;
    // Taken before the monitor is built, because the log is shared by the whole process and still
    // holds what earlier tests wrote.
    QStringList before = DiagnosticLog::shared().snapshot().split(u'\n');
    AccessibilityPermission permission;
    FakeGlobalKeyGrabs grabs;
    HotkeyMonitor monitor{grabs, permission};
};

// The code is a signed 64-bit number so that the table can hold values beyond 16 bits. An empty
// action means that the press must match no row.
struct Press {
    const char* name;
    qint64 keyCode;
    quint64 flags;
    std::optional<Action> action;
};

class HotkeyMatching : public testing::TestWithParam<Press> {};

// Defaults: palette Option-Space, paste, new note and hide Control-Option V, N, H; the
// previous arrangement Control-Shift-Z.
TEST_P(HotkeyMatching, TheFirstRowOfTheKeyAndTheFourBitsWins) {
    ScopedSettingsFile settings;
    AccessibilityPermission permission;
    FakeGlobalKeyGrabs grabs;
    HotkeyMonitor monitor(grabs, permission);
    // Loading is enough for matching: action is asked without a start, so this test needs neither
    // the trust override nor any grab.
    monitor.loadHotkey();
    const Press& p = GetParam();
    EXPECT_EQ(monitor.action(p.keyCode, p.flags), p.action);
}

// Near misses matter as much as hits here: one extra Shift, or no modifier at all, must give no
// action. The last press has code 65536 + 49 = 65585, whose low 16 bits are those of Space, so a
// comparison that cut the code to 16 bits would wrongly answer palette.
INSTANTIATE_TEST_SUITE_P(
    Table, HotkeyMatching,
    testing::Values(Press{"option_space", Key::space, Mask::option, Action::palette},
                    Press{"caps_lock_takes_no_part", Key::space, Mask::option | Mask::capsLock,
                          Action::palette},
                    Press{"keypad_and_device_bits_take_no_part", Key::space,
                          Mask::option | Mask::numericPad | 0x20, Action::palette},
                    Press{"option_shift_space", Key::space, Mask::option | Mask::shift,
                          std::nullopt},
                    Press{"space_alone", Key::space, 0, std::nullopt},
                    Press{"paste", Key::v, controlOption, Action::pasteAsNote},
                    Press{"new_note", Key::n, controlOption, Action::newNote},
                    Press{"new_note_with_shift", Key::n, controlOption | Mask::shift, std::nullopt},
                    Press{"hide", Key::h, controlOption, Action::toggleVisibility},
                    Press{"previous_arrangement", Key::z, Mask::control | Mask::shift,
                          Action::previousArrangement},
                    Press{"command_z", Key::z, Mask::command, std::nullopt},
                    Press{"a_code_beyond_16_bits", 65536 + Key::space, Mask::option, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Row order decides, not which pair the user stored. Paste moved onto Option-Space loses to the
// palette's default, and hide moved onto Control-Option-N loses to new note.
TEST_F(HotkeyMonitorTest, TwoHotkeysOnOneCombinationAnswerTheEarlierRow) {
    store(Hotkey::paste, Key::space, Mask::option);
    store(Hotkey::hide, Key::n, controlOption);
    monitor.loadHotkey();
    EXPECT_EQ(monitor.action(Key::space, Mask::option), Action::palette);
    EXPECT_EQ(monitor.action(Key::n, controlOption), Action::newNote);
}

// Another hotkey can cover this combination but not take it for good. While the palette shares
// Control-Shift-Z its earlier row answers; once the palette moves to Command-K the same press
// falls through to the previous arrangement.
TEST_F(HotkeyMonitorTest, ThePreviousArrangementKeepsItsCombinationWhateverIsStored) {
    store(Hotkey::palette, Key::z, Mask::control | Mask::shift);
    monitor.loadHotkey();
    EXPECT_EQ(monitor.action(Key::z, Mask::control | Mask::shift), Action::palette);
    store(Hotkey::palette, Key::k, Mask::command);
    monitor.loadHotkey();
    EXPECT_EQ(monitor.action(Key::z, Mask::control | Mask::shift), Action::previousArrangement);
}

TEST_F(HotkeyMonitorTest, AStoredMaskWithOtherBitsNeverMatchesAndIsNotGrabbed) {
    store(Hotkey::palette, Key::k, Mask::option | Mask::capsLock);
    // Cut down to the four combination bits this mask is 0, so a grab made from the cut value
    // would take J with no modifiers and swallow ordinary typing.
    store(Hotkey::hide, Key::j, Mask::capsLock);
    monitor.start();
    EXPECT_EQ(monitor.action(Key::k, Mask::option), std::nullopt);
    EXPECT_EQ(monitor.action(Key::k, Mask::option | Mask::capsLock), std::nullopt);
    EXPECT_FALSE(grabs.isGrabbed(Key::k, Mask::option));
    EXPECT_FALSE(grabs.isGrabbed(Key::j, 0)) << "the bare key stays with every other program";
}

struct Stored {
    const char* name;
    QVariant keyCode;
    QVariant modifiers;
    HotkeyMonitor::Pair loaded;
};

class HotkeyLoading : public testing::TestWithParam<Stored> {};

// Each load starts from the defaults: an invalid pair stored after a valid one gives the
// default back, as the menu and Preferences show it.
TEST_P(HotkeyLoading, EachLoadStartsFromTheDefaultPair) {
    ScopedSettingsFile settings;
    AccessibilityPermission permission;
    FakeGlobalKeyGrabs grabs;
    HotkeyMonitor monitor(grabs, permission);
    // Command-K differs from the default. If a load merely skipped an invalid pair, Command-K
    // would survive from the first load and the final comparison would catch it.
    store(Hotkey::newNote, Key::k, Mask::command);
    monitor.loadHotkey();
    ASSERT_EQ(monitor.newNotePair(), (HotkeyMonitor::Pair{Key::k, Mask::command}));
    const Stored& s = GetParam();
    store(Hotkey::newNote, s.keyCode, s.modifiers);
    monitor.loadHotkey();
    EXPECT_EQ(monitor.newNotePair(), s.loaded);
}

// A pair is accepted or refused as a whole: Command is a valid modifier in most of the refused
// rows, yet the default Control-Option comes back along with N. Code 0 is refused although it is
// the A key. In the valid row, 0x120000 is Shift 0x20000 plus Command 0x100000.
INSTANTIATE_TEST_SUITE_P(
    Table, HotkeyLoading,
    testing::Values(
        Stored{"a_valid_pair", Key::j, Mask::shift | Mask::command, {Key::j, 0x120000}},
        Stored{"the_a_key_recorded_as_code_0", Key::a, Mask::command, {Key::n, controlOption}},
        Stored{"no_modifiers", Key::j, 0, {Key::n, controlOption}},
        Stored{"negative", -4, Mask::command, {Key::n, controlOption}},
        Stored{"a_code_above_65535", 65536 + Key::j, Mask::command, {Key::n, controlOption}},
        Stored{"text", QStringLiteral("banana"), Mask::command, {Key::n, controlOption}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotkeyMonitorTest, StartGrabsTheFiveCombinations) {
    monitor.start();
    EXPECT_TRUE(monitor.isActive());
    const QList<Combination> expected{{Key::space, Mask::option},
                                      {Key::v, controlOption},
                                      {Key::n, controlOption},
                                      {Key::h, controlOption},
                                      {Key::z, Mask::control | Mask::shift}};
    // List equality includes order, so the grabs must also be made in row order, palette first and
    // previous arrangement last.
    EXPECT_EQ(grabs.grabs(), expected);
    EXPECT_TRUE(hotkeyLog().isEmpty()) << hotkeyLog().join(u'\n').toStdString();
}

TEST_F(HotkeyMonitorTest, WithoutThePermissionNothingIsGrabbedAndOneLineSaysWhy) {
    permission.setTrustedOverride(false);
    monitor.start();
    EXPECT_FALSE(monitor.isActive());
    // Counting calls and not held grabs shows that nothing was even attempted, where an empty list
    // could also mean five refusals.
    EXPECT_EQ(grabs.grabCalls(), 0);
    EXPECT_EQ(hotkeyLog(),
              QStringList{"Accessibility not granted to this copy, global shortcuts are off"});
}

TEST_F(HotkeyMonitorTest, ACombinationAnotherProgramHoldsIsLoggedAndTheOthersWork) {
    // Must be set before start, which is when the grabs are tried. The refused palette is the
    // first row, so the four remaining grabs show that a refusal does not end the round.
    grabs.takenByOthers = {{Key::space, Mask::option}};
    monitor.start();
    EXPECT_EQ(hotkeyLog(), QStringList{"Failed to grab Alt+Space — another program is using it"});
    EXPECT_EQ(grabs.grabs().size(), 4);
    int newNotes = 0;
    monitor.onNewNote = [&] { ++newNotes; };
    EXPECT_TRUE(grabs.press(Key::n, controlOption));
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return newNotes == 1; }));
}

TEST_F(HotkeyMonitorTest, ACombinationWhoseKeyHasNoPlaceIsLoggedOnce) {
    store(Hotkey::palette, 52, Mask::option); // no key has this code
    store(Hotkey::hide, 63, controlOption);   // the Function key, which X11 keyboards lack
    monitor.start();
    EXPECT_EQ(hotkeyLog(), (QStringList{"No key on this keyboard for key 52",
                                        "No key on this keyboard for key 63"}));
    EXPECT_EQ(grabs.grabs().size(), 3) << "the others work";
    // Resuming takes the grabs again and meets the same two missing keys, so the count stays at 2
    // only if they are not reported a second time.
    monitor.pauseTap();
    monitor.resumeTap();
    EXPECT_EQ(hotkeyLog().size(), 2) << "not again after a recording";
}

TEST_F(HotkeyMonitorTest, APressRunsItsCallbackOnALaterTurn) {
    std::vector<Action> heard;
    monitor.onHotkeyPressed = [&] { heard.push_back(Action::palette); };
    monitor.onPasteAsNote = [&] { heard.push_back(Action::pasteAsNote); };
    monitor.onNewNote = [&] { heard.push_back(Action::newNote); };
    monitor.onToggleVisibility = [&] { heard.push_back(Action::toggleVisibility); };
    monitor.onPreviousArrangement = [&] { heard.push_back(Action::previousArrangement); };
    monitor.start();
    grabs.press(Key::space, Mask::option | Mask::capsLock);
    grabs.press(Key::v, controlOption);
    grabs.press(Key::n, controlOption);
    grabs.press(Key::h, controlOption);
    grabs.press(Key::z, Mask::control | Mask::shift);
    // This check has to stand before processEvents, since nothing has yet given the queued
    // callbacks a turn. The single call below then delivers all five in the order of the presses.
    EXPECT_TRUE(heard.empty()) << "never inside the event filter";
    QCoreApplication::processEvents();
    const std::vector<Action> expected{Action::palette, Action::pasteAsNote, Action::newNote,
                                       Action::toggleVisibility, Action::previousArrangement};
    EXPECT_EQ(heard, expected);
}

TEST_F(HotkeyMonitorTest, PausingGivesTheKeysBackAndResumingTakesThemAgain) {
    monitor.start();
    // A grabbed combination would go to the monitor and not to the field recording a new hotkey,
    // so a pause must release the grabs and not just ignore presses.
    monitor.pauseTap();
    EXPECT_TRUE(monitor.isPaused());
    EXPECT_TRUE(grabs.grabs().isEmpty());
    EXPECT_FALSE(grabs.press(Key::space, Mask::option)) << "the key reaches the recorder";
    monitor.resumeTap();
    EXPECT_EQ(grabs.grabs().size(), 5);
    monitor.stop();
    EXPECT_TRUE(grabs.grabs().isEmpty());
    monitor.resumeTap();
    EXPECT_TRUE(grabs.grabs().isEmpty()) << "a stopped monitor stays idle";
}

// The permission can arrive, or the monitor restart, while a combination is being recorded.
TEST_F(HotkeyMonitorTest, AStartDuringAPauseGrabsOnlyWhenItEnds) {
    grabs.takenByOthers = {{Key::space, Mask::option}};
    monitor.start();
    monitor.pauseTap();
    // The pause outlasts the stop and start: the monitor counts as active again but holds nothing
    // until resumeTap.
    monitor.stop();
    monitor.start();
    EXPECT_TRUE(monitor.isActive());
    EXPECT_TRUE(grabs.grabs().isEmpty());
    EXPECT_FALSE(grabs.press(Key::n, controlOption)) << "the key reaches the recorder";
    const QString refused =
        QStringLiteral("Failed to grab Alt+Space — another program is using it");
    // Only the first start has been refused so far. The second has tried no grab yet, so its own
    // refusal appears only after the resume.
    EXPECT_EQ(hotkeyLog(), QStringList{refused});
    monitor.resumeTap();
    EXPECT_EQ(grabs.grabs().size(), 4);
    EXPECT_EQ(hotkeyLog(), (QStringList{refused, refused})) << "the restart's own refusal, told";
}

TEST_F(HotkeyMonitorTest, ARestartReadsTheNewPairAndGivesTheOldOneBack) {
    monitor.start();
    // Stored while the monitor runs; the stop and start below bring it into use. Both sides are
    // then checked, the grabs and the matching, because the old pair must disappear from each.
    store(Hotkey::palette, Key::k, Mask::control | Mask::option);
    monitor.stop();
    monitor.start();
    EXPECT_FALSE(grabs.isGrabbed(Key::space, Mask::option));
    EXPECT_TRUE(grabs.isGrabbed(Key::k, controlOption));
    EXPECT_EQ(monitor.action(Key::k, controlOption), Action::palette);
    EXPECT_EQ(monitor.action(Key::space, Mask::option), std::nullopt);
}

} // namespace
