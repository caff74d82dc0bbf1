#pragma once

// Driving the app's tray icon on a test display: a system tray to embed it, the app's windows
// as the server lists them, the icon, its menu and its tool tip.
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"
#include "support/X11Probe.h"

#include <QList>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <chrono>
#include <optional>
#include <utility>

namespace TrayDriving {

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

inline QList<ListedWindow> appWindows(const PrivateDisplay& display) {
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
inline std::optional<ListedWindow> embeddedIconWindow(const PrivateDisplay& display) {
    for (const ListedWindow& window : appWindows(display)) {
        if (window.nested && window.frame.width() <= 40 && window.frame.height() <= 40)
            return window;
    }
    return std::nullopt;
}

inline std::optional<QRect> embeddedIcon(const PrivateDisplay& display) {
    const std::optional<ListedWindow> window = embeddedIconWindow(display);
    return window ? std::optional<QRect>(window->frame) : std::nullopt;
}

// The icon once the tray has given it its place: embedded, icon-sized, and where it was at
// the previous look.
inline std::optional<QRect> waitForIcon(const PrivateDisplay& display) {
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
inline std::optional<QRect> openMenu(const PrivateDisplay& display) {
    for (const ListedWindow& window : appWindows(display)) {
        if (window.overrideRedirect && window.frame.height() > 200)
            return window.frame;
    }
    return std::nullopt;
}

// A tool tip: a popup of the app one line high.
inline std::optional<QRect> toolTip(const PrivateDisplay& display) {
    for (const ListedWindow& window : appWindows(display)) {
        if (window.overrideRedirect && window.frame.height() < 40 && window.frame.width() > 20)
            return window.frame;
    }
    return std::nullopt;
}

// Opens the icon's menu with a right click and chooses the row that many rows up from the
// bottom ("Quit" is 1) with the keyboard; true once the menu has gone again.
inline bool chooseFromMenu(const PrivateDisplay& display, const QRect& icon,
                           int rowsFromTheBottom) {
    const auto xdotool = [&](const QStringList& arguments) {
        return display.run(QStringLiteral("xdotool"), arguments).exitCode == 0;
    };
    std::optional<QRect> menu;
    for (int attempt = 0; attempt < 5 && !menu; ++attempt) {
        // The tray may still lay the icon out, and Qt docks it anew each time the tray
        // announces itself: the click goes to where the icon is now.
        const QRect at = embeddedIcon(display).value_or(icon);
        xdotool({QStringLiteral("mousemove"), QString::number(at.center().x()),
                 QString::number(at.center().y()), QStringLiteral("click"), QStringLiteral("3")});
        TestEnvironment::waitUntil([&] { return bool(menu = openMenu(display)); }, 4s);
    }
    if (!menu)
        return false;
    for (int i = 0; i < rowsFromTheBottom; ++i)
        xdotool({QStringLiteral("key"), QStringLiteral("Up")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    return TestEnvironment::waitUntil([&] { return !openMenu(display); }, 5s);
}

} // namespace TrayDriving
