// The real app on a display of the test's own with a window manager and a system tray
// (trayer), driven as a user would: the pointer and the keyboard through xdotool, results read
// from the note files, the X server and screenshots.
#include "ShellAppTest.h"
#include "TrayDriving.h"

#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/X11Probe.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;
using namespace TrayDriving;

class TrayTest : public ShellAppTest {
protected:
    // Right clicks the icon until its menu is open. The tray may still move the icon or dock
    // it anew meanwhile: each click goes to where the icon is at that moment.
    std::optional<QRect> openMenuByRightClick() {
        std::optional<QRect> menu;
        for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
            const std::optional<QRect> icon = embeddedIcon(*display);
            if (!icon) {
                TestEnvironment::waitUntil([&] { return bool(embeddedIcon(*display)); }, 4s);
                continue;
            }
            xdotool({QStringLiteral("mousemove"), QString::number(icon->center().x()),
                     QString::number(icon->center().y()), QStringLiteral("click"),
                     QStringLiteral("3")});
            TestEnvironment::waitUntil([&] { return bool(menu = openMenu(*display)); }, 4s);
        }
        return menu;
    }
};

TEST_F(TrayTest, TheIconEmbedsInATrayStartedLaterAndItsMenuMakesANote) {
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(
        app.waitForLogLine(QRegularExpression(QStringLiteral("\\[app\\] Pinwhistle starting up"))));
    Tray tray(*display);
    ASSERT_TRUE(tray.isRunning());
    const std::optional<QRect> icon = waitForIcon(*display);
    ASSERT_TRUE(icon) << "the icon waits for a tray and embeds itself once one runs";

    // The tool tip, for a pointer that comes to rest on the icon. The tray may still lay the
    // icon out, and Qt docks it anew each time the tray announces itself; an icon that comes
    // under a resting pointer gets no motion (no tool tip). So the pointer moves onto the icon
    // wherever and in whichever of the tray's windows it shows.
    std::optional<ListedWindow> hovered;
    int nudge = 0;
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            if (const std::optional<ListedWindow> now = embeddedIconWindow(*display);
                now && (!hovered || now->id != hovered->id || now->parent != hovered->parent ||
                        now->frame != hovered->frame)) {
                hovered = now;
                xdotool({QStringLiteral("mousemove"),
                         QString::number(now->frame.center().x() + nudge++ % 2),
                         QString::number(now->frame.center().y())});
            }
            return bool(toolTip(*display));
        },
        10s));
    EXPECT_TRUE(display->screenshot(shotPath("e2e-tray-tooltip.png")));

    ASSERT_TRUE(openMenuByRightClick()) << "a right click opens the menu";
    EXPECT_TRUE(display->screenshot(shotPath("e2e-tray-menu.png")));

    // The first row is "New Note".
    xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return noteFiles().size() == 1; }, 10s))
        << app.log().toStdString();
    const QString name = noteFiles().first();
    static const QRegularExpression stamp(QStringLiteral(R"(^(\d{4}-\d\d-\d\d \d\d)-(\d\d)\.md$)"));
    const QRegularExpressionMatch m = stamp.match(name);
    ASSERT_TRUE(m.hasMatch()) << name.toStdString();
    const QString title = m.captured(1) + u'.' + m.captured(2);
    const QByteArray file = TestFiles::bytesOf(QDir(app.vaultPath()).filePath(name));
    EXPECT_TRUE(file.contains("title: \"" + title.toUtf8() + "\"\n")) << file.toStdString();
    EXPECT_TRUE(file.endsWith("\n\n# " + title.toUtf8() + "\n")) << file.toStdString();

    // Its window, with the keyboard in its text and the caret at its end.
    const QString window = display->waitForWindow(u'^' + QRegularExpression::escape(title) + u'$');
    ASSERT_FALSE(window.isEmpty()) << "the new note's window";
    xdotool({QStringLiteral("type"), QStringLiteral(" typed")});
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] { return noteFile(name).contains("\n\n# " + title.toUtf8() + "\n typed"); }, 10s))
        << noteFile(name).toStdString();

    EXPECT_EQ(app.stop(), 0) << "SIGTERM ends the app cleanly";
    EXPECT_TRUE(app.log().contains(QStringLiteral("[save] applicationWillTerminate")));
    EXPECT_TRUE(noteFile(name).contains("\nopen: true\n")) << "reopened at the next start";
}

TEST_F(TrayTest, QuitFromTheMenuEndsTheAppWithItsNotesStillOpen) {
    putNote("Groceries.md", "open: true\n");
    Tray tray(*display);
    ASSERT_TRUE(app.start());
    ASSERT_FALSE(display->waitForWindow(QStringLiteral("^Groceries$")).isEmpty());
    const std::optional<QRect> icon = waitForIcon(*display);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(openMenuByRightClick());
    // Up from the top wraps around to the last row, "Quit".
    xdotool({QStringLiteral("key"), QStringLiteral("Up")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return !app.isRunning(); }, 10s));
    EXPECT_EQ(app.stop(), 0);
    const QString log = app.log();
    EXPECT_EQ(log.count(QStringLiteral("[save] applicationWillTerminate")), 1);
    EXPECT_TRUE(noteFile(QStringLiteral("Groceries.md")).contains("\nopen: true\n"));
}

// Ending an alarm from its note (a click, Escape) gives the icon its menu back; the
// delegate's own test shows that, with the reminders' notifications.
TEST_F(TrayTest, RingingNotesComeForwardOneAfterTheOtherFromTheIcon) {
    const QByteArray due =
        QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate).toUtf8();
    putNote("Alarm one.md", "position_x: 100\nposition_y: 300\nsize_width: 280\n"
                            "size_height: 200\nopen: true\nreminder: " +
                                due + "\n");
    putNote("Alarm two.md", "position_x: 500\nposition_y: 300\nsize_width: 280\n"
                            "size_height: 200\nopen: true\nreminder: " +
                                due + "\n");
    Tray tray(*display);
    ASSERT_TRUE(app.start());
    const std::optional<QRect> icon = waitForIcon(*display);
    ASSERT_TRUE(icon);
    const quint32 one = display->waitForWindow(QStringLiteral("^Alarm one$")).toUInt();
    const quint32 two = display->waitForWindow(QStringLiteral("^Alarm two$")).toUInt();
    ASSERT_TRUE(one && two);
    constexpr quint32 urgency = 1u << 8;
    ASSERT_TRUE(TestEnvironment::waitUntil(
        [&] { return (probe.wmHintsFlags(one) & urgency) && (probe.wmHintsFlags(two) & urgency); },
        15s))
        << "both ring";

    // A left click brings the next ringing note forward; until the icon has heard that both
    // ring, it opens the menu instead, which Escape closes again.
    const auto leftClickBrings = [&](quint32 window) {
        return TestEnvironment::waitUntil(
            [&] {
                if (openMenu(*display))
                    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                const QRect at = embeddedIcon(*display).value_or(*icon);
                xdotool({QStringLiteral("mousemove"), QString::number(at.center().x()),
                         QString::number(at.center().y()), QStringLiteral("click"),
                         QStringLiteral("1")});
                return TestEnvironment::waitUntil(
                           [&] { return probe.activeWindow() == window || openMenu(*display); },
                           3s) &&
                       probe.activeWindow() == window;
            },
            15s);
    };
    EXPECT_TRUE(leftClickBrings(one));
    EXPECT_TRUE(leftClickBrings(two));
    EXPECT_TRUE(leftClickBrings(one));

    // A right click still opens the menu.
    ASSERT_TRUE(openMenuByRightClick());
    EXPECT_TRUE(display->screenshot(shotPath("e2e-tray-menu-while-ringing.png")));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return !openMenu(*display); }, 5s));

    EXPECT_EQ(app.stop(), 0);
}

} // namespace
