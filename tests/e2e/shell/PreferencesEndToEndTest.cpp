// Preferences in the real app, used as a user uses it: the window found and clicked where a
// screen reader says its controls are, keys pressed with xdotool, results read from the
// settings file, the vault and the X server.
#include "AccessibleTree.h"
#include "KeyReporter.h"
#include "ShellAppTest.h"

#include "support/TestEnvironment.h"

#include <QRegularExpression>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class PreferencesEndToEndTest : public ShellAppTest {
protected:
    void SetUp() override {
        ShellAppTest::SetUp();
        if (display)
            AccessibleTree::prepare(app, *display);
    }
    void keys(const QString& combination) { xdotool({QStringLiteral("key"), combination}); }
    void click(const QRect& at) {
        xdotool({QStringLiteral("mousemove"), QString::number(at.center().x()),
                 QString::number(at.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    // The app with an open note, whose window shows once the start-up has taken the hotkeys,
    // and Preferences opened as another program opens it, with the keyboard.
    void startWithPreferences(const QByteArray& deskHeader = "open: true\n") {
        putNote(QStringLiteral("Desk.md"), deskHeader);
        startApp();
        ASSERT_NE(theOneWindow(QStringLiteral("Desk")), 0u) << app.log().toStdString();
        send(QStringLiteral("pinwhistle://preferences"));
        const quint32 settings = theOneWindow(QStringLiteral("Settings"));
        ASSERT_NE(settings, 0u);
        ASSERT_TRUE(
            TestEnvironment::waitUntil([&] { return probe.activeWindow() == settings; }, 10s))
            << "a new Preferences window takes the keyboard";
    }
    // Chooses the Hotkeys tab in the toolbar; gives where the New Note shortcut's button is.
    std::optional<QRect> openHotkeysTab() {
        const std::optional<AccessibleTree::Element> tab =
            tree.waitFor(QStringLiteral("Hotkeys"), QStringLiteral("check box"));
        if (!tab)
            return std::nullopt;
        click(tab->extents);
        const std::optional<AccessibleTree::Element> newNote =
            tree.waitFor(QStringLiteral("New Note shortcut"), QStringLiteral("push button"));
        if (!newNote)
            return std::nullopt;
        return newNote->extents;
    }
    // The recorder's box shows right below the shortcut's button (screen readers do not see
    // into it: it is a pop-up).
    bool recorderShown(const QRect& button) const {
        for (const quint32 window : probe.rootChildren()) {
            const QRect box = probe.geometry(window);
            if (probe.isViewable(window) && probe.isOverrideRedirect(window) &&
                box.left() <= button.center().x() && button.center().x() <= box.right() &&
                box.top() > button.bottom() && box.top() <= button.bottom() + 12)
                return true;
        }
        return false;
    }
    QStringList newNotes() const {
        QStringList files = noteFiles();
        files.removeAll(QStringLiteral("Desk.md"));
        return files;
    }

    AccessibleTree tree{app};
};

TEST_F(PreferencesEndToEndTest, NewNoteRecordedAsCtrlShiftKIsTheNewHotkey) {
    startWithPreferences();
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<QRect> newNote = openHotkeysTab();
    ASSERT_TRUE(newNote) << tree.names(QStringLiteral("Settings")).join(u'|').toStdString();

    click(*newNote);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return recorderShown(*newNote); }, 10s));
    EXPECT_TRUE(display->screenshot(shotPath("e2e-hotkeys-recording.png")));
    keys(QStringLiteral("ctrl+shift+k"));
    // Stored as the K key with Command and Shift: the Ctrl key is Command here.
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            return app.setting(QStringLiteral("newNoteHotkeyKeyCode")).toString() == "40" &&
                   app.setting(QStringLiteral("newNoteHotkeyModifiers")).toString() == "1179648";
        },
        10s))
        << app.setting(QStringLiteral("newNoteHotkeyModifiers")).toString().toStdString();
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return !recorderShown(*newNote); }, 10s));
    EXPECT_TRUE(display->screenshot(shotPath("e2e-hotkeys-tab.png")));

    // Recorded again while it is the hotkey: the recorder gets the keys, the hotkey does not.
    click(*newNote);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return recorderShown(*newNote); }, 10s));
    keys(QStringLiteral("ctrl+shift+k"));
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return !recorderShown(*newNote); }, 10s))
        << "the recorder took the keys";

    // Pressed while another program has the keyboard: a new note; the old pair is the
    // program's.
    KeyReporter reporter(*display);
    ASSERT_TRUE(reporter.focus());
    keys(QStringLiteral("ctrl+shift+k"));
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return newNotes().size() == 1; }, 10s))
        << app.log().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d-\d\d\.md$)"))
                    .match(newNotes().first())
                    .hasMatch())
        << newNotes().first().toStdString();
    const QString stamp = QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}[.][0-9]{2}$");
    ASSERT_FALSE(display->waitForWindow(stamp).isEmpty());
    ASSERT_TRUE(reporter.focus());
    keys(QStringLiteral("super+alt+n"));
    keys(QStringLiteral("Escape"));
    EXPECT_EQ(reporter.pressedUntilEscape(), QStringList{"n"});
    EXPECT_EQ(app.stop(), 0);
    EXPECT_EQ(newNotes().size(), 1) << newNotes().join(u',').toStdString();
}

TEST_F(PreferencesEndToEndTest, TheHotkeysTabSaysTheShortcutsWork) {
    startWithPreferences();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(openHotkeysTab());
    const QStringList names = tree.names(QStringLiteral("Settings"));
    EXPECT_TRUE(names.contains(QStringLiteral("Global shortcuts enabled")))
        << names.join(u'|').toStdString();
    for (const QString& name : names) {
        EXPECT_FALSE(name.contains(QLatin1String("Accessibility")) ||
                     name.contains(QLatin1String("Global shortcuts are off")))
            << name.toStdString();
    }
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(PreferencesEndToEndTest, InPreferencesCtrlWClosesItAndCtrl1RecoloursNothing) {
    startWithPreferences("color: blue\nopacity: 0.5\nopen: true\n");
    ASSERT_FALSE(HasFatalFailure());
    keys(QStringLiteral("ctrl+1"));
    keys(QStringLiteral("ctrl+w"));
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] { return windowsNamed(QStringLiteral("Settings")).isEmpty(); }, 10s));

    // A change made in the note afterwards is saved with whatever the keys before did to it.
    const quint32 note = theOneWindow(QStringLiteral("Desk"));
    ASSERT_NE(note, 0u) << "the note stays open";
    ASSERT_TRUE(activate(note));
    keys(QStringLiteral("ctrl+super+Down"));
    ASSERT_TRUE(TestEnvironment::waitUntil(
        [&] { return noteFile(QStringLiteral("Desk.md")).contains("\nopacity: 0.40\n"); }, 10s))
        << noteFile(QStringLiteral("Desk.md")).toStdString();
    const QByteArray desk = noteFile(QStringLiteral("Desk.md"));
    EXPECT_TRUE(desk.contains("\ncolor: blue\n")) << desk.toStdString();
    EXPECT_TRUE(desk.contains("\nopen: true\n")) << desk.toStdString();

    // The same key in the note recolours it.
    keys(QStringLiteral("ctrl+1"));
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] { return !noteFile(QStringLiteral("Desk.md")).contains("\ncolor: blue\n"); }, 10s));
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
