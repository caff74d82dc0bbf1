/*
 * Checks how Qt key events become Mac key codes and modifier flags when X11 is absent: the Qt key
 * decides, and native codes in the event are left aside.
 */
#include "platform/gui/KeyEventCodes.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

TEST(KeyEventCodesTest, OffX11TheQtKeyNamesTheKey) {
    // The Control modifier of Qt comes out as the command flag.
    const QKeyEvent commandN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, QStringLiteral("n"));
    EXPECT_EQ(KeyEventCodes::macKeyCode(commandN), std::optional<quint16>(45));
    EXPECT_EQ(KeyEventCodes::macModifierFlags(commandN), KeyCodes::Mask::command);

    const QKeyEvent hotkey(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(KeyEventCodes::macKeyCode(hotkey), std::optional<quint16>(49));
    // Two flags joined, 0x80000 and 0x40000, one for each modifier held.
    EXPECT_EQ(KeyEventCodes::macModifierFlags(hotkey), 0xC0000u);

    // The keypad modifier selects the code of the keypad's 3, and is passed on as a flag too.
    const QKeyEvent keypad(QEvent::KeyPress, Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(KeyEventCodes::macKeyCode(keypad), std::optional<quint16>(85));
    EXPECT_EQ(KeyEventCodes::macModifierFlags(keypad), KeyCodes::Mask::numericPad);
}

TEST(KeyEventCodesTest, ANativeCodeOffX11IsNotTakenForAnX11Keycode) {
    // Scan code 38 is the A key under X11; offscreen it means nothing, the Qt key holds.
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, 38, 0, 0x2);
    // The result comes from Key_Q, and the native modifier value 0x2 adds no flag either.
    EXPECT_EQ(KeyEventCodes::macKeyCode(event), std::optional<quint16>(12));
    EXPECT_EQ(KeyEventCodes::macModifierFlags(event), 0u);
    const QKeyEvent unknown(QEvent::KeyPress, Qt::Key_Launch1, Qt::NoModifier);
    // No code is an empty result rather than 0, since 0 is itself a valid Mac key code.
    EXPECT_FALSE(KeyEventCodes::macKeyCode(unknown).has_value());
}

} // namespace
