// The notes' keyboard shortcuts in the real app: keys typed into a focused note as xdotool
// types them, results read from the note files and the X server.
#include "ShellAppTest.h"

#include "support/TestEnvironment.h"

#include <QRegularExpression>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Each test puts its notes on disk, starts the app through startWithDesk, which focuses the Desk
// note, and then sends keys to whatever window has the keyboard. Results are mostly awaited in the
// notes' files, where the app saves colour, opacity, position and state. Keys that should do
// nothing cannot be awaited, so a later combination with a visible effect follows them, and the
// check comes once that effect is there.
class NoteShortcutsTest : public ShellAppTest {
protected:
    void keys(const QStringList& combinations) {
        QStringList arguments{QStringLiteral("key")};
        arguments += combinations;
        ASSERT_EQ(display->run(QStringLiteral("xdotool"), arguments).exitCode, 0);
    }
    bool focus(const QString& window) {
        // Activation is repeated until the server names this window as the focused one, since
        // another window that is just opening may take the keyboard in between.
        return TestEnvironment::waitUntil(
            [&] {
                display->run(QStringLiteral("xdotool"),
                             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window},
                             2s);
                return display->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})
                           .out.trimmed() == window.toUtf8();
            },
            10s);
    }
    bool isShown(const QString& name) const {
        return !display
                    ->run(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), name})
                    .out.trimmed()
                    .isEmpty();
    }
    // The note on the desk, its window focused.
    QString startWithDesk() {
        // The tests build on these values: opacity 0.5 leaves room for a step down and back up,
        // and the position 200, 300 is what undoing a tidy must restore.
        putNote(QStringLiteral("Desk.md"), "position_x: 200\nposition_y: 300\nsize_width: 280\n"
                                           "size_height: 200\nopacity: 0.5\nopen: true\n");
        EXPECT_TRUE(app.start());
        const QString window = display->waitForWindow(QStringLiteral("^Desk$"));
        EXPECT_FALSE(window.isEmpty());
        EXPECT_TRUE(focus(window));
        return window;
    }
    QByteArray desk() const { return noteFile(QStringLiteral("Desk.md")); }
};

TEST_F(NoteShortcutsTest, AFocusedNoteTakesItsShortcuts) {
    const QString window = startWithDesk();
    ASSERT_FALSE(HasFatalFailure());
    keys({QStringLiteral("ctrl+super+Down")});
    // One press lowers the opacity by a tenth, from 0.5 to 0.40, and the file then holds two
    // decimals.
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return desk().contains("\nopacity: 0.40\n"); }, 10s))
        << desk().toStdString();
    keys({QStringLiteral("ctrl+super+alt+Up")});
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return desk().contains("\nopacity: 0.50\n"); }, 10s))
        << "Option does not count here";
    EXPECT_FALSE(desk().contains("\n# Desk\n\n")) << "no key was typed into the text";

    keys({QStringLiteral("ctrl+3")});
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return desk().contains("\ncolor: blue\n"); }, 10s))
        << desk().toStdString();
    keys({QStringLiteral("ctrl+p")});
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return desk().contains("\npinned: true\n"); }, 10s))
        << desk().toStdString();
    // With Caps Lock on the number keys recolour nothing.
    keys({QStringLiteral("Caps_Lock"), QStringLiteral("ctrl+4"), QStringLiteral("Caps_Lock"),
          QStringLiteral("ctrl+super+Down")});
    // The opacity step was pressed after Ctrl+4, so once 0.40 is in the file the app has had
    // Ctrl+4 too, and the colour can be checked without a fixed pause.
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return desk().contains("\nopacity: 0.40\n"); }, 10s));
    EXPECT_TRUE(desk().contains("\ncolor: blue\n")) << desk().toStdString();
    keys({QStringLiteral("ctrl+super+Up")});
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return desk().contains("\nopacity: 0.50\n"); }, 10s));

    // Ctrl+M collapses the note and expands it again.
    keys({QStringLiteral("ctrl+m")});
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return desk().contains("\ncollapsed: true\n"); }, 10s))
        << desk().toStdString();
    keys({QStringLiteral("ctrl+m")});
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return desk().contains("\ncollapsed: false\n"); }, 10s))
        << desk().toStdString();

    keys({QStringLiteral("ctrl+w")});
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return desk().contains("\nopen: false\n"); }, 10s));
    // The file and the window are awaited separately, as either may change first.
    EXPECT_TRUE(
        TestEnvironment::waitUntil([&] { return !isShown(QStringLiteral("^Desk$")); }, 10s));
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(NoteShortcutsTest, CapsLockOrTheOpenPaletteStopsThem) {
    const QString window = startWithDesk();
    ASSERT_FALSE(HasFatalFailure());
    // Nothing is checked at this point; a note made here would show in the file count at the end.
    keys({QStringLiteral("Caps_Lock"), QStringLiteral("ctrl+n"), QStringLiteral("Caps_Lock")});
    // The palette has keys of its own.
    keys({QStringLiteral("alt+space")});
    ASSERT_FALSE(display->waitForWindow(QStringLiteral("^Command palette$")).isEmpty())
        << app.log().toStdString();
    // The Escape closes the palette, and waiting for that keeps the last Ctrl+N from landing in
    // it.
    keys({QStringLiteral("ctrl+n"), QStringLiteral("Escape")});
    ASSERT_TRUE(TestEnvironment::waitUntil(
        [&] { return !isShown(QStringLiteral("^Command palette$")); }, 10s));
    // Without either, the same keys make a note: the earlier ones would have by now.
    ASSERT_TRUE(focus(window));
    keys({QStringLiteral("ctrl+n")});
    // Two files are Desk.md and the one note from the last Ctrl+N. The count is repeated after the
    // app has stopped, to catch a note that came late.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return noteFiles().size() == 2; }, 10s));
    EXPECT_EQ(app.stop(), 0);
    EXPECT_EQ(noteFiles().size(), 2) << noteFiles().join(u',').toStdString();
}

// The x and y the note's file holds.
QPair<double, double> positionIn(const QByteArray& file) {
    static const QRegularExpression x(QStringLiteral(R"(\nposition_x: ([-0-9.]+)\n)"));
    static const QRegularExpression y(QStringLiteral(R"(\nposition_y: ([-0-9.]+)\n)"));
    const QString text = QString::fromUtf8(file);
    return {x.match(text).captured(1).toDouble(), y.match(text).captured(1).toDouble()};
}

TEST_F(NoteShortcutsTest, SuperShiftOneTidiesTheNotesAndTheHotkeySuperShiftZUndoesIt) {
    // This file must be there before startWithDesk, which starts the app. It lies well away from
    // Desk, so that tidying has to move both notes.
    putNote(QStringLiteral("Other.md"), "position_x: 900\nposition_y: 120\nsize_width: 280\n"
                                        "size_height: 200\nopen: true\n");
    const QString window = startWithDesk();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(display->waitForWindow(QStringLiteral("^Other$")).isEmpty());
    // The other note's window may have opened last and taken the keyboard, so Desk is focused once
    // more.
    ASSERT_TRUE(focus(window));
    const auto deskBefore = positionIn(desk());
    const auto otherBefore = positionIn(noteFile(QStringLiteral("Other.md")));
    ASSERT_EQ(deskBefore, (QPair<double, double>{200, 300}));

    keys({QStringLiteral("super+shift+1")});
    // Both notes must have left their places; waiting for only one could let the undo be pressed
    // halfway through the saving.
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            return positionIn(desk()) != deskBefore &&
                   positionIn(noteFile(QStringLiteral("Other.md"))) != otherBefore;
        },
        10s))
        << desk().toStdString();
    // Shift+1 types "!" on a US layout, so that is the character a press not taken as a shortcut
    // would leave under the heading.
    EXPECT_FALSE(desk().contains("\n# Desk\n!")) << "nothing typed into the text";

    // Super+Shift+Z is no note shortcut: the global hotkey takes it, here too.
    keys({QStringLiteral("super+shift+z")});
    // The positions are compared exactly: undo has to write back the same numbers, 200 and 300 for
    // Desk, for both notes at once.
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            return positionIn(desk()) == deskBefore &&
                   positionIn(noteFile(QStringLiteral("Other.md"))) == otherBefore;
        },
        10s))
        << desk().toStdString();
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
