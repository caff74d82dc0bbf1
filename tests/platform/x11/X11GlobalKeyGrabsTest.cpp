// Desktop-wide key grabs on a real X server: the key table against the server's own keymap,
// presses from XTEST (as xdotool sends them) reaching the app instead of the focused window,
// and combinations another client holds.
#include "X11TestSupport.h"

#include "platform/KeyCodes.h"
#include "platform/gui/GlobalKeyGrabs.h"
#include "platform/gui/KeyEventCodes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <map>

namespace {

namespace Key = KeyCodes::Key;
namespace Mask = KeyCodes::Mask;
constexpr quint64 controlOption = Mask::control | Mask::option;

xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Every keysym the server's keymap puts on a keycode (all shift levels).
std::vector<quint32> keysymsOf(xcb_connection_t* c, quint8 keycode) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        c,
        xcb_get_keyboard_mapping(c, setup->min_keycode,
                                 quint8(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    std::vector<quint32> syms;
    if (!reply)
        return syms;
    const xcb_keysym_t* all = xcb_get_keyboard_mapping_keysyms(reply);
    const int per = reply->keysyms_per_keycode;
    for (int i = 0; i < per; ++i) {
        if (const xcb_keysym_t sym = all[(keycode - setup->min_keycode) * per + i])
            syms.push_back(sym);
    }
    std::free(reply);
    return syms;
}

// The keysym the key at a Mac code's place carries on a US keyboard.
std::optional<quint32> expectedKeysym(quint16 mac) {
    static const std::map<quint16, quint32> byCode{
        {Key::command, 0xffe3},       {Key::rightCommand, 0xffe4},
        {Key::shift, 0xffe1},         {Key::rightShift, 0xffe2},
        {Key::capsLock, 0xffe5},      {Key::option, 0xffe9},
        {Key::rightOption, 0xfe03},   {Key::control, 0xffeb},
        {Key::rightControl, 0xffec},  {Key::isoSection, 0x3c},
        {Key::volumeUp, 0x1008ff13},  {Key::volumeDown, 0x1008ff11},
        {Key::mute, 0x1008ff12},      {Key::keypadClear, 0xff7f},
        {Key::keypadEnter, 0xff8d},   {Key::keypadMultiply, 0xffaa},
        {Key::keypadPlus, 0xffab},    {Key::keypadMinus, 0xffad},
        {Key::keypadDecimal, 0xffae}, {Key::keypadDivide, 0xffaf},
        {Key::keypadEquals, 0xffbd},  {Key::returnKey, 0xff0d},
        {Key::tab, 0xff09},           {Key::deleteKey, 0xff08},
        {Key::escape, 0xff1b},        {Key::forwardDelete, 0xffff},
        {Key::home, 0xff50},          {Key::leftArrow, 0xff51},
        {Key::upArrow, 0xff52},       {Key::rightArrow, 0xff53},
        {Key::downArrow, 0xff54},     {Key::pageUp, 0xff55},
        {Key::pageDown, 0xff56},      {Key::end, 0xff57},
        {Key::help, 0xff63},
    };
    if (const auto found = byCode.find(mac); found != byCode.end())
        return found->second;
    const std::optional<Qt::Key> qt = KeyCodes::toQtKey(mac);
    if (!qt)
        return std::nullopt;
    const std::optional<QKeyCombination> combination = KeyCodes::toQtCombination(mac, 0);
    const bool keypad =
        combination && combination->keyboardModifiers().testFlag(Qt::KeypadModifier);
    if (keypad && *qt >= Qt::Key_0 && *qt <= Qt::Key_9)
        return 0xffb0 + (*qt - Qt::Key_0);
    if (*qt >= Qt::Key_F1 && *qt <= Qt::Key_F35)
        return 0xffbe + (*qt - Qt::Key_F1);
    if (*qt >= Qt::Key_A && *qt <= Qt::Key_Z)
        return quint32(*qt) + 0x20;
    if (*qt >= 0x20 && *qt < 0x7f)
        return quint32(*qt);
    return std::nullopt;
}

// F13 to F20 are placed by their evdev codes (KEY_F13 + 8 = 191 ...); the server's keymap gives
// those places launcher keysyms (XF86Tools, XF86Launch5, ...), so only their places are checked.
bool isUpperFunctionKey(quint16 mac) {
    const std::optional<Qt::Key> qt = KeyCodes::toQtKey(mac);
    return qt && *qt >= Qt::Key_F13 && *qt <= Qt::Key_F20;
}

TEST(KeyCodesAgainstTheServer, EveryPlacedCodeIsTheKeyTheServersKeymapPutsThere) {
    int checked = 0;
    for (quint16 mac = 0; mac < 128; ++mac) {
        const std::optional<quint8> x11 = KeyCodes::toX11(mac);
        if (!x11)
            continue;
        if (isUpperFunctionKey(mac)) {
            EXPECT_EQ(int(*x11), 191 + (*KeyCodes::toQtKey(mac) - Qt::Key_F13)) << mac;
            ++checked;
            continue;
        }
        const std::optional<quint32> expected = expectedKeysym(mac);
        ASSERT_TRUE(expected) << "no expectation for Mac code " << mac;
        const std::vector<quint32> syms = keysymsOf(connection(), *x11);
        const bool altGrAsRightAlt =
            mac == Key::rightOption && std::find(syms.begin(), syms.end(), 0xffea) != syms.end();
        EXPECT_TRUE(std::find(syms.begin(), syms.end(), *expected) != syms.end() || altGrAsRightAlt)
            << "Mac code " << mac << " at X11 keycode " << int(*x11) << " wants keysym 0x"
            << std::hex << *expected;
        ++checked;
    }
    EXPECT_GE(checked, 110) << "the whole table";
}

class KeyRecorder : public QWidget {
public:
    KeyRecorder()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
        setFocusPolicy(Qt::StrongFocus);
    }
    // Keys other than the modifiers and the locks (Num Lock is the keypad's Clear key).
    std::vector<std::pair<quint16, quint64>> presses;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const std::optional<quint16> key = KeyEventCodes::macKeyCode(*event);
        if (key && !KeyCodes::isModifierKey(*key) && *key != Key::keypadClear)
            presses.emplace_back(*key, KeyEventCodes::macModifierFlags(*event));
    }
};

class GlobalKeyGrabsX11Test : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        grabs = GlobalKeyGrabs::create();
        recorder.setGeometry(100, 100, 200, 100);
        services->activate(window(&recorder));
        ASSERT_TRUE(managed(&recorder));
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window(&recorder); }));
    }

    bool xdotool(const QStringList& keys) {
        QStringList arguments{QStringLiteral("key")};
        arguments += keys;
        return display().run(QStringLiteral("xdotool"), arguments).exitCode == 0;
    }
    // The recorder's presses up to the marker key (Escape), which always reaches it: what the
    // focused window got of the keys before it.
    std::vector<std::pair<quint16, quint64>> focusedWindowGot() {
        EXPECT_TRUE(waitUntil([&] {
            return !recorder.presses.empty() && recorder.presses.back().first == Key::escape;
        }));
        std::vector<std::pair<quint16, quint64>> got = recorder.presses;
        recorder.presses.clear();
        if (!got.empty())
            got.pop_back();
        return got;
    }

    KeyRecorder recorder;
    std::unique_ptr<GlobalKeyGrabs> grabs;
};

TEST_F(GlobalKeyGrabsX11Test, AGrabbedCombinationReachesTheAppAndNotTheFocusedWindow) {
    QSignalSpy pressed(grabs.get(), &GlobalKeyGrabs::pressed);
    ASSERT_EQ(grabs->grab(Key::n, controlOption), GlobalKeyGrabs::Result::grabbed);
    ASSERT_TRUE(xdotool({QStringLiteral("super+alt+n"), QStringLiteral("Escape")}));
    EXPECT_TRUE(focusedWindowGot().empty());
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed[0][0].value<quint16>(), Key::n);
    EXPECT_EQ(pressed[0][1].value<quint64>(), controlOption);

    // With Caps Lock on, and with Num Lock on: still ours, Caps Lock reported as its bit.
    ASSERT_TRUE(xdotool({QStringLiteral("Caps_Lock"), QStringLiteral("super+alt+n"),
                         QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock"),
                         QStringLiteral("super+alt+n"), QStringLiteral("Num_Lock"),
                         QStringLiteral("Escape")}));
    EXPECT_TRUE(focusedWindowGot().empty());
    ASSERT_EQ(pressed.size(), 3);
    EXPECT_EQ(pressed[1][1].value<quint64>(), controlOption | Mask::capsLock);
    EXPECT_EQ(pressed[2][1].value<quint64>(), controlOption) << "Num Lock never counts";

    // Another combination of the same key is the focused window's.
    ASSERT_TRUE(xdotool({QStringLiteral("super+alt+shift+n"), QStringLiteral("Escape")}));
    const std::vector<std::pair<quint16, quint64>> got = focusedWindowGot();
    EXPECT_EQ(got,
              (std::vector<std::pair<quint16, quint64>>{{Key::n, controlOption | Mask::shift}}));
    EXPECT_EQ(pressed.size(), 3);

    // Given back, the combination reaches the focused window.
    grabs->ungrabAll();
    ASSERT_TRUE(xdotool({QStringLiteral("super+alt+n"), QStringLiteral("Escape")}));
    EXPECT_EQ(focusedWindowGot(),
              (std::vector<std::pair<quint16, quint64>>{{Key::n, controlOption}}));
    EXPECT_EQ(pressed.size(), 3);
}

TEST_F(GlobalKeyGrabsX11Test, ACombinationAnotherClientHoldsIsRefusedWholeAndTheOthersWork) {
    // The stock window manager binds Alt+Space.
    display().stopWindowManager();
    ASSERT_TRUE(display().startWindowManager(PrivateDisplay::WindowManagerConfig::stock));
    services->activate(window(&recorder));
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window(&recorder); }));

    QSignalSpy pressed(grabs.get(), &GlobalKeyGrabs::pressed);
    EXPECT_EQ(grabs->grab(Key::space, Mask::option), GlobalKeyGrabs::Result::taken);
    EXPECT_EQ(grabs->grab(Key::v, controlOption), GlobalKeyGrabs::Result::grabbed);
    EXPECT_EQ(grabs->grab(Key::v, controlOption), GlobalKeyGrabs::Result::grabbed)
        << "held already";
    ASSERT_TRUE(xdotool({QStringLiteral("super+alt+v"), QStringLiteral("Escape")}));
    EXPECT_TRUE(focusedWindowGot().empty());
    EXPECT_EQ(pressed.size(), 1);

    // The window manager keeps its own: none of the variants was left with us.
    grabs->ungrabAll();
    display().stopWindowManager();
    ASSERT_TRUE(display().startWindowManager());
    EXPECT_EQ(grabs->grab(Key::space, Mask::option), GlobalKeyGrabs::Result::grabbed)
        << "free once the window manager lets it go";
}

TEST_F(GlobalKeyGrabsX11Test, AKeyWithoutAPlaceIsNotGrabbed) {
    EXPECT_EQ(grabs->grab(63, Mask::command), GlobalKeyGrabs::Result::noPlace);
}

} // namespace
