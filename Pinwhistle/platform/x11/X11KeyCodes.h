#pragma once

#include "platform/KeyCodes.h"

struct xcb_connection_t;

// What the X server itself says about keys: which ModN bits carry Alt, Super and Num Lock in
// its current keymap. Callers hand in the connection they use (Qt's own under xcb).
namespace X11KeyCodes {

// The server's modifier bits; the usual defaults (Mod1 Alt, Mod4 Super, Mod2 Num Lock) where
// the keymap does not say, and for a null or broken connection.
KeyCodes::X11Modifiers modifiers(xcb_connection_t* connection);

} // namespace X11KeyCodes
