// The global hotkeys of the real app, pressed as xdotool presses keys (XTEST, no target window)
// while another program has the keyboard: xev, whose report says what that program got.
#include "KeyReporter.h"
#include "ShellAppTest.h"

#include "support/TestEnvironment.h"

#include <QRegularExpression>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Each test starts the app with a note open, gives the keyboard to a KeyReporter window and sends
// key combinations to the X server through xdotool. The app's side is then read from the note
// files, the visible windows or the log, and the other program's side from the keys the reporter
// lists up to an Escape. The app runs as its own process, so its effects are polled with a time
// limit. Where a hotkey may bring up a window that takes the keyboard, the reporter is focused
// again before that Escape is sent, or it would never see the end of its round.
class HotkeysTest : public ShellAppTest {
protected:
    // All combinations go into one xdotool call and are pressed in the order given, so a lock key
    // named first and last is on just for those between. A failed ASSERT_EQ leaves only this
    // helper; the test itself goes on, marked as failed.
    void keys(const QStringList& combinations) {
        QStringList arguments{QStringLiteral("key")};
        arguments += combinations;
        ASSERT_EQ(display->run(QStringLiteral("xdotool"), arguments).exitCode, 0);
    }

    // The app with a note open from the start: its window shows once the start-up has taken
    // the hotkeys. The note's file is not among the new notes a test counts.
    void startApp() {
        // The note has to be on disk before the start, because the app opens its window from
        // "open: true". That window is named after the file without ".md", which is what the wait
        // below looks for.
        putNote(QStringLiteral("Desk.md"), "open: true\n");
        ASSERT_TRUE(app.start());
        ASSERT_FALSE(display->waitForWindow(QStringLiteral("^Desk$")).isEmpty())
            << app.log().toStdString();
    }
    // How many mapped windows have a name that matches.
    int shown(const QString& name) const {
        const QByteArray found =
            display
                ->run(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"), name})
                .out.trimmed();
        // xdotool prints one window id per line and trimmed() drops the last line break, so three
        // windows leave two breaks and count as 2 + 1 = 3. No match needs its own case, since an
        // empty result would otherwise count as 1.
        return found.isEmpty() ? 0 : int(found.count('\n')) + 1;
    }
    QStringList newNotes() const {
        QStringList files = noteFiles();
        files.removeAll(QStringLiteral("Desk.md"));
        return files;
    }
};

// The file name has a hyphen between hour and minute, as in "2024-05-06 07-08.md". Only the first
// new note is held to this pattern: notes made within the same minute cannot share one file name,
// so the later ones are counted by their windows.
const QRegularExpression newNoteName(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d-\d\d\.md$)"));

TEST_F(HotkeysTest, SuperAltNMakesANoteAndTheProgramWithTheKeyboardGetsNothing) {
    startApp();
    KeyReporter reporter(*display);
    ASSERT_TRUE(reporter.focus());
    keys({QStringLiteral("super+alt+n")});
    // This must be an ASSERT, as first() below may not be called on an empty list.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return newNotes().size() == 1; }, 10s))
        << app.log().toStdString();
    EXPECT_TRUE(newNoteName.match(newNotes().first()).hasMatch())
        << newNotes().first().toStdString();
    // The new note's window takes the keyboard; the reporter, given it back, got nothing
    // meanwhile.
    const QString stamp = QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}[.][0-9]{2}$");
    // The window's name has a dot where the file name has a hyphen, "07.08" for "07-08". Waiting
    // for it first matters: a window that came up after focus() could take the keyboard back and
    // swallow the Escape.
    ASSERT_FALSE(display->waitForWindow(stamp).isEmpty());
    ASSERT_TRUE(reporter.focus());
    keys({QStringLiteral("Escape")});
    // The reporter leaves modifier and lock keys out of its list, so a Super or Alt press that
    // reaches it does no harm here; an "n" would. Reading also clears what it has collected, so
    // the next round starts empty.
    EXPECT_EQ(reporter.pressedUntilEscape(), QStringList{});

    // With Caps Lock on, and with Num Lock on, the combination is still the app's.
    keys({QStringLiteral("Caps_Lock"), QStringLiteral("super+alt+n"), QStringLiteral("Caps_Lock")});
    // The second Caps_Lock press turns the lock off again; left on, it would carry over into the
    // Num Lock round. The count is 2 because the first note's window is still open.
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return shown(stamp) == 2; }, 10s));
    ASSERT_TRUE(reporter.focus());
    keys({QStringLiteral("Num_Lock"), QStringLiteral("super+alt+n"), QStringLiteral("Num_Lock")});
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return shown(stamp) == 3; }, 10s));
    // One Escape closes both lock rounds, so the empty list below speaks for the Caps Lock and the
    // Num Lock press together.
    ASSERT_TRUE(reporter.focus());
    keys({QStringLiteral("Escape")});
    EXPECT_EQ(reporter.pressedUntilEscape(), QStringList{});

    // With Shift it is no hotkey: the program gets it and no note is made.
    keys({QStringLiteral("super+alt+shift+n"), QStringLiteral("Escape")});
    // Shift turns the keysym into a capital "N", and Shift itself is filtered out, which leaves
    // exactly one name.
    EXPECT_EQ(reporter.pressedUntilEscape(), QStringList{"N"});
    EXPECT_EQ(app.stop(), 0);
    // Counted after the app has ended, so a note made late by the Shift combination would show as
    // a fourth file. The three are from the plain, Caps Lock and Num Lock presses.
    EXPECT_EQ(newNotes().size(), 3);
}

TEST_F(HotkeysTest, SuperAltVMakesANoteOfTheClipboard) {
    startApp();
    // xclip takes the clipboard's text from its standard input. The first line is there to become
    // the note's name, and the "*" bullet to show that the text is rewritten on its way into the
    // file.
    ASSERT_EQ(display
                  ->run(QStringLiteral("xclip"),
                        {QStringLiteral("-selection"), QStringLiteral("clipboard")}, 5s,
                        "Packing list\n\n* tent\n")
                  .exitCode,
              0);
    KeyReporter reporter(*display);
    ASSERT_TRUE(reporter.focus());
    keys({QStringLiteral("super+alt+v")});
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return newNotes().size() == 1; }, 10s))
        << app.log().toStdString();
    ASSERT_FALSE(display->waitForWindow(QStringLiteral("^Packing list$")).isEmpty());
    ASSERT_TRUE(reporter.focus());
    keys({QStringLiteral("Escape")});
    EXPECT_EQ(reporter.pressedUntilEscape(), QStringList{});
    EXPECT_EQ(newNotes().first(), "Packing list.md");
    // The text follows the file's header after a blank line, and "* tent" has become "- tent".
    // Matching only the end leaves the header's own values out of the check.
    EXPECT_TRUE(
        noteFile(QStringLiteral("Packing list.md")).endsWith("\n\nPacking list\n\n- tent\n"))
        << noteFile(QStringLiteral("Packing list.md")).toStdString();
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(HotkeysTest, SuperAltHHidesTheNotesAndShowsThemAgain) {
    startApp();
    KeyReporter reporter(*display);
    ASSERT_TRUE(reporter.focus());
    keys({QStringLiteral("super+alt+h")});
    // Only visible windows are counted, so a note that is hidden but still exists gives 0.
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return shown(QStringLiteral("^Desk$")) == 0; }, 10s))
        << "hidden";
    keys({QStringLiteral("super+alt+h")});
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return shown(QStringLiteral("^Desk$")) == 1; }, 10s))
        << "shown again";
    ASSERT_TRUE(reporter.focus());
    keys({QStringLiteral("Escape")});
    EXPECT_EQ(reporter.pressedUntilEscape(), QStringList{});
    // Hiding is not closing: the file must still say the note is open, or it would stay away at
    // the next start.
    EXPECT_TRUE(noteFile(QStringLiteral("Desk.md")).contains("\nopen: true\n"));
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(HotkeysTest, AltSpaceTogglesThePaletteWhereNoOneElseHoldsIt) {
    startApp();
    KeyReporter reporter(*display);
    ASSERT_TRUE(reporter.focus());
    keys({QStringLiteral("alt+space")});
    EXPECT_FALSE(display->waitForWindow(QStringLiteral("^Command palette$")).isEmpty());
    // The palette can be visible before it has the keyboard, so the focused window's id is
    // compared with the palette's until they agree.
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            return display->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})
                       .out.trimmed() ==
                   display->waitForWindow(QStringLiteral("^Command palette$")).toUtf8();
        },
        10s))
        << "the palette takes the keyboard";
    EXPECT_TRUE(display->screenshot(QStringLiteral(PW_BUILD_DIR "/e2e-hotkey-palette.png")));
    keys({QStringLiteral("alt+space")});
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            return display
                ->run(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"), QStringLiteral("^Command palette$")})
                .out.trimmed()
                .isEmpty();
        },
        10s))
        << "the second press closes it";
    // The reporter's focus() is not used here, because it would activate the window itself and
    // hide a palette that fails to give the keyboard back.
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            return display->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})
                       .out.trimmed() ==
                   display->waitForWindow(QStringLiteral("^key reporter$")).toUtf8();
        },
        10s))
        << "the keyboard goes back to the program that had it";
    keys({QStringLiteral("Escape")});
    // The list covers both presses of Alt+Space; one that got through would stand here as "space".
    EXPECT_TRUE(reporter.pressedUntilEscape().isEmpty());
    EXPECT_FALSE(app.log().contains(QStringLiteral("Failed to grab")));
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(HotkeysTest, AnAltSpaceTheWindowManagerHoldsIsLoggedAndTheOtherHotkeysWork) {
    // The stock window manager must be running before the app starts, because the app takes its
    // hotkeys during start-up and the X server refuses a key combination that another client has
    // already grabbed.
    display->stopWindowManager();
    ASSERT_TRUE(display->startWindowManager(PrivateDisplay::WindowManagerConfig::stock));
    startApp();
    EXPECT_TRUE(app.waitForLogLine(QRegularExpression(
        QStringLiteral(R"(\[hotkey\] Failed to grab Alt\+Space — another program is using it)"))))
        << app.log().toStdString();
    // Exactly one failure means that the refusal of Alt+Space did not touch the other hotkeys;
    // Super+Alt+N below shows one of them at work.
    EXPECT_EQ(app.log().count(QStringLiteral("Failed to grab")), 1);
    KeyReporter reporter(*display);
    ASSERT_TRUE(reporter.focus());
    keys({QStringLiteral("super+alt+n")});
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return newNotes().size() == 1; }, 10s));
    EXPECT_EQ(app.stop(), 0);
    // Ends the stock configuration's run and brings back the default one, so the display is not
    // left with a window manager that holds Alt+Space.
    display->stopWindowManager();
    display->startWindowManager();
}

} // namespace
