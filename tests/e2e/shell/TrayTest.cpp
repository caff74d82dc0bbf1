// The real app on a display of the test's own with a window manager and a system tray
// (trayer), driven as a user would: the pointer and the keyboard through xdotool, results read
// from the note files, the X server and screenshots.
#include "ShellAppTest.h"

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

// A system tray on the display: a strip at the top right that embeds tray icons.
class Tray {
public:
    explicit Tray(const PrivateDisplay& display) {
        m_process.setProcessEnvironment(display.environment());
        m_process.start(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"),
                         QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120"),
                         QStringLiteral("--height"), QStringLiteral("32"),
                         QStringLiteral("--SetDockType"), QStringLiteral("true"),
                         QStringLiteral("--transparent"), QStringLiteral("false"),
                         QStringLiteral("--tint"), QStringLiteral("0x808080")});
        m_process.waitForStarted(5000);
    }
    ~Tray() {
        m_process.terminate();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// The app's windows as `xwininfo -root -tree` lists them, mapped ones only (windows once shown
// stay listed after they are hidden).
struct ListedWindow {
    quint32 id = 0;
    quint32 parent = 0;
    QRect frame;         // absolute
    bool nested = false; // inside another client's window: the tray's, or a window manager frame
    bool overrideRedirect = false;
};

QList<ListedWindow> appWindows(const PrivateDisplay& display) {
    const PrivateDisplay::Result tree =
        display.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    static const QRegularExpression anyLine(QStringLiteral(R"(^(\s+)(0x[0-9a-f]+) )"));
    static const QRegularExpression line(QStringLiteral(
        R"(^(\s+)(0x[0-9a-f]+) "[^"]*": \("Pinwhistle" "Pinwhistle"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
    const X11Probe probe(display.name());
    QList<ListedWindow> windows;
    // The windows above the current line, by their indentation.
    QList<std::pair<qsizetype, quint32>> ancestors;
    for (const QString& text : QString::fromUtf8(tree.out).split(u'\n')) {
        const QRegularExpressionMatch any = anyLine.match(text);
        if (!any.hasMatch())
            continue;
        const qsizetype indent = any.capturedLength(1);
        while (!ancestors.isEmpty() && ancestors.last().first >= indent)
            ancestors.removeLast();
        const quint32 parent = ancestors.isEmpty() ? 0 : ancestors.last().second;
        ancestors.append({indent, any.captured(2).toUInt(nullptr, 16)});
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        const quint32 id = m.captured(2).toUInt(nullptr, 16);
        if (!probe.isViewable(id))
            continue;
        windows.append({id, parent,
                        QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(),
                              m.captured(4).toInt()),
                        m.captured(1).size() > 5, probe.isOverrideRedirect(id)});
    }
    return windows;
}

// The tray icon: a small window of the app inside the tray's.
std::optional<ListedWindow> embeddedIconWindow(const PrivateDisplay& display) {
    for (const ListedWindow& window : appWindows(display)) {
        if (window.nested && window.frame.width() <= 40 && window.frame.height() <= 40)
            return window;
    }
    return std::nullopt;
}

std::optional<QRect> embeddedIcon(const PrivateDisplay& display) {
    const std::optional<ListedWindow> window = embeddedIconWindow(display);
    return window ? std::optional<QRect>(window->frame) : std::nullopt;
}

// The icon once the tray has given it its place: embedded, icon-sized, and where it was at
// the previous look.
std::optional<QRect> waitForIcon(const PrivateDisplay& display) {
    std::optional<QRect> previous;
    std::optional<QRect> settled;
    TestEnvironment::waitUntil(
        [&] {
            const std::optional<QRect> now = embeddedIcon(display);
            if (now && now->width() >= 16 && now == previous)
                settled = now;
            previous = now;
            return settled.has_value();
        },
        10s);
    return settled;
}

// The open menu: a popup of the app, taller than a line.
std::optional<QRect> openMenu(const PrivateDisplay& display) {
    for (const ListedWindow& window : appWindows(display)) {
        if (window.overrideRedirect && window.frame.height() > 200)
            return window.frame;
    }
    return std::nullopt;
}

// A tool tip: a popup of the app one line high.
std::optional<QRect> toolTip(const PrivateDisplay& display) {
    for (const ListedWindow& window : appWindows(display)) {
        if (window.overrideRedirect && window.frame.height() < 40 && window.frame.width() > 20)
            return window.frame;
    }
    return std::nullopt;
}

QString shotPath(const char* name) {
    return QDir(QStringLiteral(PW_BUILD_DIR)).filePath(QString::fromUtf8(name));
}

class TrayTest : public ShellAppTest {
protected:
    void xdotool(const QStringList& arguments) {
        ASSERT_EQ(display->run(QStringLiteral("xdotool"), arguments).exitCode, 0)
            << arguments.join(u' ').toStdString();
    }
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
    const X11Probe probe(display->name());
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
