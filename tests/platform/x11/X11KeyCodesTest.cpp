// Key codes as the X server delivers them: real key presses through XTEST, the server's
// modifier map.
#include "X11TestSupport.h"

#include "platform/gui/KeyEventCodes.h"
#include "platform/x11/X11KeyCodes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <qguiapplication_platform.h>

namespace {

// Collects the key presses that reach this window through Qt, translated to Mac key codes and
// modifier flags. Modifier keys are recorded as presses of their own, so tests filter them out.
class KeyRecorder : public QWidget {
public:
    KeyRecorder()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
        setFocusPolicy(Qt::StrongFocus);
    }
    struct Press {
        // Empty when the event has no Mac key code.
        std::optional<quint16> key;
        quint64 flags = 0;
    };
    std::vector<Press> presses;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // A key held long enough to repeat still counts as one press.
        if (!event->isAutoRepeat())
            presses.push_back(
                {KeyEventCodes::macKeyCode(*event), KeyEventCodes::macModifierFlags(*event)});
    }
};

using KeyCodesX11Test = X11Test;

// Runs in the private display's environment, so the keys go to the test's server and not to the
// desktop of whoever runs the tests. False on a non-zero exit or when the tool has not finished
// within 10 seconds.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(PrivateDisplay::current()->environment());
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

TEST_F(KeyCodesX11Test, TheServersModifierMapHasTheUsualBits) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    const KeyCodes::X11Modifiers map = X11KeyCodes::modifiers(x11->connection());
    // In X's modifier mask 0x8 is Mod1, 0x40 is Mod4 and 0x10 is Mod2.
    EXPECT_EQ(map.alt, 0x8);
    EXPECT_EQ(map.super, 0x40);
    EXPECT_EQ(map.numLock, 0x10);
    EXPECT_EQ(X11KeyCodes::modifiers(nullptr), KeyCodes::X11Modifiers{});
}

TEST_F(KeyCodesX11Test, KeysPressedOnTheServerArriveAsMacCodesByPosition) {
    KeyRecorder recorder;
    recorder.setGeometry(100, 100, 200, 100);
    services->activate(window(&recorder));
    ASSERT_TRUE(managed(&recorder));
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window(&recorder); }));

    ASSERT_TRUE(
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+n"), QStringLiteral("alt+space"),
                 QStringLiteral("super+alt+v"), QStringLiteral("shift+1"),
                 QStringLiteral("KP_Enter"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitUntil([&] { return recorder.presses.size() >= 10; }));
    std::vector<std::pair<quint16, quint64>> pressed;
    for (const auto& press : recorder.presses) {
        // The Caps Lock bit is masked out so that the lock's state cannot change the comparison.
        if (press.key && !KeyCodes::isModifierKey(*press.key))
            pressed.emplace_back(*press.key, press.flags & ~KeyCodes::Mask::capsLock);
    }
    // Modifiers are translated by position: ctrl+n arrives as key 45 with the command bit
    // 0x100000, alt as option 0x80000, and super+alt as control and option, 0x40000 | 0x80000 =
    // 0xC0000.
    const std::vector<std::pair<quint16, quint64>> expected{
        {45, 0x100000}, {49, 0x80000}, {9, 0xC0000}, {18, 0x20000}, {76, 0x200000}, {53, 0}};
    EXPECT_EQ(pressed, expected);
}

TEST_F(KeyCodesX11Test, CapsLockIsReportedAsItsOwnBit) {
    KeyRecorder recorder;
    recorder.setGeometry(100, 100, 200, 100);
    services->activate(window(&recorder));
    ASSERT_TRUE(managed(&recorder));
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window(&recorder); }));
    // The second Caps_Lock switches the lock off again, so it does not leak into later tests on
    // the same server.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock"),
                         QStringLiteral("alt+space"), QStringLiteral("Caps_Lock")}));
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(recorder.presses.begin(), recorder.presses.end(),
                           [](const auto& press) { return press.key == 49; });
    }));
    for (const auto& press : recorder.presses) {
        // Key 49 is the space bar; the Caps Lock presses themselves are recorded too and are
        // passed over.
        if (press.key == 49) {
            EXPECT_EQ(press.flags, KeyCodes::Mask::option | KeyCodes::Mask::capsLock);
        }
    }
}

} // namespace
