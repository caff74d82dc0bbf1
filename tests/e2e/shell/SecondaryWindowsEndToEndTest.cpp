// The app's own ordinary windows in the real app: About from the tray, the cheat sheet,
// Preferences from a URL. Each is one window above normal ones, centred on whole pixels with its
// frame on the screen (the 1280 × 800 screen is shorter than Settings and the cheat sheet, which
// scroll); asked again while open it comes forward and leaves the keyboard where it is; built
// anew it takes it.
#include "ShellAppTest.h"
#include "TrayDriving.h"

#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>

namespace {

using namespace std::chrono_literals;
using namespace TrayDriving;

class SecondaryWindowsEndToEndTest : public ShellAppTest {
protected:
    // The window's _NET_WM_STATE as xprop prints it.
    QString xpropState(quint32 id) const {
        return QString::fromUtf8(
            display
                ->run(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_STATE")})
                .out);
    }
    bool isAbove(quint32 id) const {
        return xpropState(id).contains(QLatin1String("_NET_WM_STATE_ABOVE"));
    }
    // The window manager's work area.
    QRect workArea() const {
        const std::vector<quint32> area =
            probe.property(probe.root(), "_NET_WORKAREA", probe.atom("CARDINAL"));
        EXPECT_GE(area.size(), 4u);
        if (area.size() < 4)
            return {};
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    }
    // Centred in the work area on whole pixels, its frame on the area: a client that leaves
    // less room above it than a title bar may take (40 px) is lowered to that room (Settings
    // and the cheat sheet, taller than this screen, are as tall as fits below it).
    void expectRaisedAndCentred(quint32 id) {
        EXPECT_TRUE(TestEnvironment::waitUntil([&] { return isAbove(id); }, 5s))
            << xpropState(id).toStdString();
        const QRect area = workArea();
        QRect client;
        QRect frame;
        QPoint centred;
        const auto round = [](double v) { return int(std::floor(v + 0.5)); };
        // The window manager may not have framed it yet.
        EXPECT_TRUE(TestEnvironment::waitUntil(
            [&] {
                client = probe.geometry(id);
                frame = probe.framedGeometry(id).value_or(QRect());
                centred = QPoint(round(area.x() + (area.width() - client.width()) / 2.0),
                                 round(area.y() + (area.height() - client.height()) / 2.0));
                return client.x() == centred.x() && area.contains(frame) &&
                       client.y() == std::max(centred.y(), area.y() + 40);
            },
            5s))
            << "client " << client.x() << "," << client.y() << " " << client.width() << "x"
            << client.height() << ", frame top " << frame.top() << ", centred at " << centred.x()
            << "," << centred.y();
    }
};

TEST_F(SecondaryWindowsEndToEndTest, PreferencesIsOneRaisedWindowThatKeepsOrTakesTheKeyboard) {
    // An open note, whose window can take the keyboard from the secondary ones.
    putNote(QStringLiteral("Other.md"),
            "position_x: 40\nposition_y: 40\nsize_width: 200\nsize_height: 150\nopen: true\n");
    startApp();
    const quint32 note = display->waitForWindow(QStringLiteral("^Other$")).toUInt();
    ASSERT_NE(note, 0u);

    send(QStringLiteral("pinwhistle://preferences"));
    const quint32 settings = theOneWindow(QStringLiteral("Settings"));
    ASSERT_NE(settings, 0u);
    expectRaisedAndCentred(settings);
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return probe.activeWindow() == settings; }, 5s))
        << "a new window takes the keyboard";

    // Asked again while open: still one window, brought forward, the note keeps the keyboard.
    ASSERT_TRUE(activate(note));
    send(QStringLiteral("pinwhistle://preferences"));
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            return !probe.clientStacking().isEmpty() && probe.clientStacking().last() == settings;
        },
        5s))
        << "in front";
    EXPECT_EQ(windowsNamed(QStringLiteral("Settings")), QList<quint32>{settings});
    EXPECT_EQ(probe.activeWindow(), note);

    // Closed by the user, asked again: a new window, which takes the keyboard.
    closeByWindowManager(settings);
    ASSERT_TRUE(activate(note));
    send(QStringLiteral("pinwhistle://preferences"));
    const quint32 again = theOneWindow(QStringLiteral("Settings"));
    ASSERT_NE(again, 0u);
    expectRaisedAndCentred(again);
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return probe.activeWindow() == again; }, 5s));
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(SecondaryWindowsEndToEndTest, AboutFromTheTrayIsOneRaisedBoxLoweredWhileTheUpdateBoxShows) {
    Tray tray(*display);
    startApp();
    const std::optional<QRect> icon = waitForIcon(*display);
    ASSERT_TRUE(icon);

    ASSERT_TRUE(chooseFromMenu(*display, *icon, 5)); // About Pinwhistle
    const quint32 about = theOneWindow(QStringLiteral("About Pinwhistle"));
    ASSERT_NE(about, 0u);
    expectRaisedAndCentred(about);
    const QRect client = probe.geometry(about);
    EXPECT_EQ(client.width(), 420);
    EXPECT_GE(client.height(), 600);
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return probe.activeWindow() == about; }, 5s));
    EXPECT_TRUE(display->screenshot(shotPath("e2e-about-box.png")));

    ASSERT_TRUE(chooseFromMenu(*display, *icon, 5));
    EXPECT_EQ(windowsNamed(QStringLiteral("About Pinwhistle")), QList<quint32>{about});

    // Check for Updates: the box is not above other windows while the updater's box shows.
    ASSERT_TRUE(chooseFromMenu(*display, *icon, 4));
    const QString box = display->waitForWindow(QStringLiteral("^Pinwhistle$"));
    ASSERT_FALSE(box.isEmpty()) << "the up-to-date box";
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return !isAbove(about); }, 5s))
        << xpropState(about).toStdString();
    EXPECT_TRUE(display->screenshot(shotPath("e2e-about-update-box.png")));
    ASSERT_TRUE(activate(box.toUInt()));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return isAbove(about); }, 5s))
        << "raised again when the update session ends";

    // The cheat sheet, from its row.
    ASSERT_TRUE(chooseFromMenu(*display, *icon, 3));
    const quint32 sheet = theOneWindow(QStringLiteral("Keyboard Shortcuts"));
    ASSERT_NE(sheet, 0u);
    expectRaisedAndCentred(sheet);
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return probe.activeWindow() == sheet; }, 5s));
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
