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

} // namespace Xcb
