#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Small helpers for talking xcb inside platform/: replies freed by their owner, atoms by name.
namespace Xcb {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template<class T> using Reply = std::unique_ptr<T, FreeReply>;

inline xcb_intern_atom_cookie_t internAtom(xcb_connection_t* c, const char* name,
                                           bool onlyIfExists = true) {
    return xcb_intern_atom(c, onlyIfExists ? 1 : 0, uint16_t(std::strlen(name)), name);
}

inline xcb_atom_t atomOf(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The screen the DISPLAY names (":0.1" is screen 1), or none when the server lacks it.
inline xcb_screen_t* displayScreen(xcb_connection_t* c, int* number = nullptr) {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (number)
        *number = screen;
    return it.rem ? it.data : nullptr;
}

} // namespace Xcb
