/*
 * Gives a Qt key event its Mac key code and modifier bits. Native values are used only for events
 * from the X server; other events go by their Qt key.
 */
#include "platform/gui/KeyEventCodes.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace KeyEventCodes {
namespace {

bool fromXServer(const QKeyEvent& event) {
    return event.nativeScanCode() != 0 && event.nativeScanCode() < 256 &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

std::optional<quint16> macKeyCode(const QKeyEvent& event) {
    if (fromXServer(event)) {
        // A keycode without a table entry falls through to the Qt key instead of giving none.
        if (const auto mac = KeyCodes::fromX11(quint8(event.nativeScanCode())))
            return mac;
    }
    return KeyCodes::fromQtKey(event.key(), event.modifiers());
}

quint64 macModifierFlags(const QKeyEvent& event) {
    quint64 flags = KeyCodes::fromQtModifiers(event.modifiers());
    if (fromXServer(event) && (event.nativeModifiers() & KeyCodes::X11Modifiers{}.lock))
        flags |= KeyCodes::Mask::capsLock;
    return flags;
}

} // namespace KeyEventCodes
