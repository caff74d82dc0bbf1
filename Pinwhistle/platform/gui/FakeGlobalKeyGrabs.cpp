/*
 * Keeps granted combinations in a list and emits a press only for one found there; grabbing,
 * asking and pressing reduce the flags to the same combination bits, so other modifier bits never
 * decide a match.
 */
#include "platform/gui/FakeGlobalKeyGrabs.h"

#include "platform/KeyCodes.h"

GlobalKeyGrabs::Result FakeGlobalKeyGrabs::grab(quint16 macKeyCode, quint64 macFlags) {
    ++m_grabCalls;
    const Combination combination{macKeyCode, macFlags & KeyCodes::Mask::combination};
    if (!KeyCodes::toX11(macKeyCode))
        return Result::noPlace;
    // These entries are compared unmasked, so one matches only if it holds nothing but combination
    // bits.
    if (takenByOthers.contains(combination))
        return Result::taken;
    if (!m_grabs.contains(combination))
        m_grabs.append(combination);
    return Result::grabbed;
}

void FakeGlobalKeyGrabs::ungrabAll() {
    m_grabs.clear();
}

bool FakeGlobalKeyGrabs::isGrabbed(quint16 macKeyCode, quint64 macFlags) const {
    return m_grabs.contains(Combination{macKeyCode, macFlags & KeyCodes::Mask::combination});
}

bool FakeGlobalKeyGrabs::press(quint16 macKeyCode, quint64 macFlags) {
    if (!isGrabbed(macKeyCode, macFlags))
        return false;
    // Receivers get the flags as passed in, not the reduced ones.
    emit pressed(macKeyCode, macFlags);
    return true;
}
