/*
 * Decides whether window transparency can be composited, caching the answer for a second because
 * asking X11 costs two blocking round trips. On xcb it looks for an owner of the compositor
 * selection of the default screen; elsewhere the platform's name settles it.
 */
#include "platform/gui/CompositorProbe.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace CompositorProbe {
namespace {

bool askX11() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    // ":0.1" gives screen 1 and ":0" gives 0. A dot before the colon belongs to the host name, as
    // in "a.b:0", and is ignored.
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        const std::string d(display);
        const auto dot = d.rfind('.');
        if (dot != std::string::npos && d.find(':') < dot)
            screen = std::atoi(d.c_str() + dot + 1);
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    // The 1 means "only if it exists", so probing does not create the atom.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.c_str()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false; // nobody ever asked for it: no manager has claimed it
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace

bool isCompositorRunning() {
    static QElapsedTimer lastLook;
    static bool answer = false;
    // The timer is invalid until the first look, which forces a real one.
    if (lastLook.isValid() && lastLook.elapsed() < 1000)
        return answer;
    const QString platform = QGuiApplication::platformName();
    if (platform == u"xcb")
        answer = askX11();
    else
        answer = platform.startsWith(u"wayland");
    lastLook.start();
    return answer;
}

} // namespace CompositorProbe
