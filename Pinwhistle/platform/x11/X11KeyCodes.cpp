/*
 * Asks the X server for its modifier map and finds which of the bits Mod1 to Mod5 have an Alt,
 * Meta, Super or Num Lock key on them. The map holds keycodes, so a symbol table from the same
 * connection turns each into keysyms that can be compared. A bit that is not found keeps the value
 * the result was constructed with.
 */
#include "platform/x11/X11KeyCodes.h"

#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>

namespace X11KeyCodes {
namespace {

constexpr xcb_keysym_t altL = 0xffe9, altR = 0xffea, metaL = 0xffe7, metaR = 0xffe8;
constexpr xcb_keysym_t superL = 0xffeb, superR = 0xffec, numLockSym = 0xff7f;

struct FreeSymbols {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};

} // namespace

KeyCodes::X11Modifiers modifiers(xcb_connection_t* c) {
    KeyCodes::X11Modifiers result;
    if (!c || xcb_connection_has_error(c))
        return result;
    Xcb::Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    std::unique_ptr<xcb_key_symbols_t, FreeSymbols> symbols(xcb_key_symbols_alloc(c));
    if (!mapping || !symbols)
        return result;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    quint16 alt = 0, meta = 0, super = 0, numLock = 0;
    // Mod1 to Mod5; Shift, Lock and Control are fixed.
    for (int index = 3; index < 8; ++index) {
        // Row index of the map belongs to bit 1 << index: row 3 is Mod1 with bit 8, row 6 is Mod4
        // with bit 64.
        const quint16 bit = quint16(1u << index);
        for (int k = 0; k < perModifier; ++k) {
            const xcb_keycode_t keycode = keycodes[index * perModifier + k];
            // Rows have equal length, so a modifier with fewer keys is padded with keycode 0.
            if (keycode == 0)
                continue;
            // Columns 0 and 1 are the plain and the shifted symbol; one key may carry Alt on the
            // first and Meta on the second. For each symbol the lowest bit found wins.
            for (int column = 0; column < 2; ++column) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols.get(), keycode, column);
                if ((sym == altL || sym == altR) && !alt)
                    alt = bit;
                else if ((sym == metaL || sym == metaR) && !meta)
                    meta = bit;
                else if ((sym == superL || sym == superR) && !super)
                    super = bit;
                else if (sym == numLockSym && !numLock)
                    numLock = bit;
            }
        }
    }
    // Meta stands in only when no Alt key is mapped.
    if (alt || meta)
        result.alt = alt ? alt : meta;
    if (super)
        result.super = super;
    if (numLock)
        result.numLock = numLock;
    return result;
}

} // namespace X11KeyCodes
