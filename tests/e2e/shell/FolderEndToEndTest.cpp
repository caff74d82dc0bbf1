// The notes folder in the real app: moved from Preferences with the notes in it, and the alert
// when a note can no longer be written.
#include "ShellAppTest.h"

#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class FolderEndToEndTest : public ShellAppTest {
protected:
    // Both windows are stacked, `upper` higher than `lower`.
    bool stackedAbove(quint32 upper, quint32 lower) const {
        const QList<quint32> order = probe.clientStacking();
        return order.contains(upper) && order.contains(lower) &&
               order.indexOf(upper) > order.indexOf(lower);
    }
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
};

TEST_F(FolderEndToEndTest, MovingTheFolderFromPreferencesTakesTheNotesAndReopensTheOpenOne) {
    putNote(QStringLiteral("Desk.md"),
            "position_x: 300\nposition_y: 260\nsize_width: 280\nsize_height: 200\nopen: true\n");
    putNote(QStringLiteral("Shelf.md"));
    putNote(QStringLiteral("Drawer.md"));
    TestFiles::put(QDir(app.vaultPath()).filePath(QStringLiteral(".x.md")), "hidden\n");
    TestFiles::put(QDir(app.vaultPath()).filePath(QStringLiteral("notes.txt")), "text\n");
    const QByteArray shelf = noteFile(QStringLiteral("Shelf.md"));
    const QByteArray drawer = noteFile(QStringLiteral("Drawer.md"));
    const QString target = app.rootPath() + QStringLiteral("/Moved Notes");
    ASSERT_TRUE(QDir().mkpath(target));

    startApp();
    const quint32 before = theOneWindow(QStringLiteral("Desk"));
    ASSERT_NE(before, 0u);
    const QRect frame = probe.geometry(before);

    // Preferences opens on its General tab; Change... is its last control. The folder dialog is
    // Qt's own: the new folder typed into its name field, then the default answer, Move Notes.
    send(QStringLiteral("pinwhistle://preferences"));
    const quint32 settings = theOneWindow(QStringLiteral("Settings"));
    ASSERT_NE(settings, 0u);
    quint32 dialog = 0;
    ASSERT_TRUE(TestEnvironment::waitUntil(
        [&] {
            if (activate(settings)) {
                xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab")});
                xdotool({QStringLiteral("key"), QStringLiteral("space")});
            }
            dialog = theOneWindow(QStringLiteral("Select a folder to store your notes"), 3s);
            return dialog != 0;
        },
        20s));
    ASSERT_TRUE(activate(dialog));
    EXPECT_TRUE(stackedAbove(dialog, before)) << "the folder dialog under the note";
    xdotool({QStringLiteral("type"), target});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const quint32 question = theOneWindow(QStringLiteral("Move notes to new location?"));
    ASSERT_NE(question, 0u) << "the move question";
    EXPECT_TRUE(stackedAbove(question, before)) << "the question under the note";
    EXPECT_TRUE(display->screenshot(shotPath("e2e-folder-move-question.png")));
    ASSERT_TRUE(activate(question));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    const QStringList notes{QStringLiteral("Desk.md"), QStringLiteral("Drawer.md"),
                            QStringLiteral("Shelf.md")};
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return entries(target) == notes; }, 10s))
        << entries(target).join(u' ').toStdString() << app.log().toStdString();
    EXPECT_EQ(entries(app.vaultPath()),
              QStringList({QStringLiteral(".x.md"), QStringLiteral("notes.txt")}))
        << "the rest stays, and so does the folder";
    EXPECT_EQ(TestFiles::bytesOf(target + QStringLiteral("/Shelf.md")), shelf);
    EXPECT_EQ(TestFiles::bytesOf(target + QStringLiteral("/Drawer.md")), drawer);

    // The note that was open comes back from the new folder, where it was.
    quint32 after = 0;
    ASSERT_TRUE(TestEnvironment::waitUntil(
        [&] {
            after = theOneWindow(QStringLiteral("Desk"), 1s);
            return after != 0 && probe.geometry(after) == frame;
        },
        10s))
        << "at " << probe.geometry(after).x() << "," << probe.geometry(after).y();
    // Saved with its frame as its window closed, before it moved.
    const QByteArray desk = TestFiles::bytesOf(target + QStringLiteral("/Desk.md"));
    EXPECT_TRUE(desk.contains("\nposition_x: 300.0\nposition_y: 260.0\nsize_width: 280.0\n"
                              "size_height: 200.0\n"))
        << desk.toStdString();
    EXPECT_TRUE(desk.contains("\nopen: true\n")) << desk.toStdString();
    EXPECT_TRUE(desk.endsWith("---\n\n# Desk\n")) << desk.toStdString();
    EXPECT_EQ(app.setting(QStringLiteral("vaultPath")).toString(), target);
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(FolderEndToEndTest, ANoteThatCannotBeWrittenAlertsOnceAMinute) {
    putNote(QStringLiteral("Draft.md"),
            "position_x: 300\nposition_y: 260\nsize_width: 280\nsize_height: 200\nopen: true\n");
    startApp();
    const quint32 note = theOneWindow(QStringLiteral("Draft"));
    ASSERT_NE(note, 0u);
    ASSERT_TRUE(activate(note));

    // The folder goes; the edit made after it cannot be written.
    ASSERT_TRUE(QDir(app.vaultPath()).removeRecursively());
    xdotool({QStringLiteral("type"), QStringLiteral(" one")});
    const quint32 alert = theOneWindow(QStringLiteral("Pinwhistle"));
    ASSERT_NE(alert, 0u) << app.log().toStdString();
    EXPECT_TRUE(stackedAbove(alert, note)) << "the alert under the note";
    EXPECT_TRUE(app.log().contains(QStringLiteral("[vault] Save FAILED for Draft.md")))
        << app.log().toStdString();
    EXPECT_TRUE(display->screenshot(shotPath("e2e-save-failed-alert.png")));
    ASSERT_TRUE(activate(alert));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")}); // OK, the default
    ASSERT_TRUE(TestEnvironment::waitUntil(
        [&] { return windowsNamed(QStringLiteral("Pinwhistle")).isEmpty(); }, 5s));

    // More failures within the minute: logged, no second alert. An alert would hold the
    // keyboard, so the third edit, saved and failing, shows that none came after the second.
    for (const int failures : {2, 3}) {
        ASSERT_TRUE(activate(note));
        xdotool({QStringLiteral("type"), QStringLiteral(" more")});
        ASSERT_TRUE(TestEnvironment::waitUntil(
            [&] { return app.log().count(QStringLiteral("Save FAILED for Draft.md")) >= failures; },
            10s))
            << app.log().toStdString();
    }
    EXPECT_TRUE(windowsNamed(QStringLiteral("Pinwhistle")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(app.vaultPath())) << "nothing made the folder again";
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
