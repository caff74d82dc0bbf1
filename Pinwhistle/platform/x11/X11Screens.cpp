/*
 * Opens its own connection to the display, reads the monitors and the work area, and closes the
 * connection on return. screens() talks to the server and hands plain rectangles to arranged(),
 * which puts the primary first and works out the visible parts. Without RandR 1.5 or a usable
 * monitor, the whole X screen serves as the single frame. A missing work area is no failure: the
 * visible part is then the full frame.
 */
#include "platform/x11/X11Screens.h"

#include "platform/x11/XcbReply.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <memory>
#include <optional>

namespace {

using Xcb::atomOf;
using Xcb::internAtom;
using Xcb::Reply;

// xcb_connect returns an object even when connecting failed, and that too must go through
// xcb_disconnect, so the early returns of screens() need this deleter as well.
struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// The setup data is a list of variable-sized entries, so the screen is reached by stepping; null
// when number lies past the last one.
xcb_screen_t* screenOfNumber(xcb_connection_t* c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
        if (i == number)
            return it.data;
    }
    return nullptr;
}

// Null unless the property exists as 32-bit cardinals; a property that is not set comes back with
// format 0 and fails the same check. count is only an upper limit in 32-bit units, so callers
// still look at the length they got.
Reply<xcb_get_property_reply_t> cardinals(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom,
                                          uint32_t count) {
    if (atom == XCB_ATOM_NONE)
        return nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom, XCB_ATOM_CARDINAL, 0, count), nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_CARDINAL)
        return nullptr;
    return reply;
}

// The current desktop's work area, when the window manager publishes one.
std::optional<QRectF> workArea(xcb_connection_t* c, xcb_window_t root, xcb_atom_t workAreaAtom,
                               xcb_atom_t currentDesktopAtom) {
    uint32_t desktop = 0;
    if (const auto current = cardinals(c, root, currentDesktopAtom, 1);
        current && xcb_get_property_value_length(current.get()) >= 4)
        desktop = *static_cast<const uint32_t*>(xcb_get_property_value(current.get()));
    const auto areas = cardinals(c, root, workAreaAtom, 4096);
    if (!areas)
        return std::nullopt;
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(areas.get()));
    // The length is in bytes. Each desktop takes four values: x, y, width and height.
    const int count = xcb_get_property_value_length(areas.get()) / 4;
    if (count < 4)
        return std::nullopt;
    if (int(desktop) * 4 + 4 > count)
        desktop = 0;
    const uint32_t* area = values + desktop * 4;
    // The position is read as signed, so an area that starts left of or above the origin keeps its
    // negative coordinates.
    return QRectF(double(int32_t(area[0])), double(int32_t(area[1])), double(area[2]),
                  double(area[3]));
}

} // namespace

namespace X11Screens {

std::vector<ScreenGeometry::Screen> screens() {
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, &screenNumber));
    xcb_connection_t* c = connection.get();
    if (!c || xcb_connection_has_error(c))
        return {};
    const xcb_screen_t* screen = screenOfNumber(c, screenNumber);
    if (!screen)
        return {};
    const xcb_window_t root = screen->root;

    // Every request goes out before the first reply is awaited: one round trip in all. The
    // version request precedes the monitor request, so the server answers it as RandR 1.5.
    const xcb_intern_atom_cookie_t workAreaCookie = internAtom(c, "_NET_WORKAREA");
    const xcb_intern_atom_cookie_t desktopCookie = internAtom(c, "_NET_CURRENT_DESKTOP");
    // This reply belongs to xcb's own extension cache and must not be freed, so it is a plain
    // pointer, not a Reply.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    const bool hasRandR = randr && randr->present;
    xcb_randr_query_version_cookie_t versionCookie{};
    xcb_randr_get_monitors_cookie_t monitorsCookie{};
    if (hasRandR) {
        versionCookie = xcb_randr_query_version(c, 1, 5);
        monitorsCookie = xcb_randr_get_monitors(c, root, 1);
    }

    std::vector<QRectF> frames;
    std::size_t primaryIndex = 0;
    if (hasRandR) {
        Reply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c, versionCookie, nullptr));
        Reply<xcb_randr_get_monitors_reply_t> monitors(
            xcb_randr_get_monitors_reply(c, monitorsCookie, nullptr));
        const bool knowsMonitors =
            version && (version->major_version > 1 ||
                        (version->major_version == 1 && version->minor_version >= 5));
        if (knowsMonitors && monitors) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* m = it.data;
                if (m->width == 0 || m->height == 0)
                    continue;
                // The index counts kept frames, not the server's entries: if the first monitor is
                // empty and the second is primary, primaryIndex is 0. It must be taken before the
                // frame is appended.
                if (m->primary)
                    primaryIndex = frames.size();
                frames.emplace_back(m->x, m->y, m->width, m->height);
            }
        }
    }
    // Reached without RandR, with an older version, after a failed reply, or when each monitor had
    // no size. From here on there is at least one frame, so the result is not empty.
    if (frames.empty()) {
        primaryIndex = 0;
        frames.emplace_back(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    }

    // Replies are matched by cookie, so the order in which the two atoms are evaluated does not
    // matter. An atom the server does not know becomes XCB_ATOM_NONE, which cardinals() treats
    // like an unset property.
    return arranged(frames, primaryIndex,
                    workArea(c, root, atomOf(c, workAreaCookie), atomOf(c, desktopCookie)));
}

std::vector<ScreenGeometry::Screen> arranged(const std::vector<QRectF>& monitors,
                                             std::size_t primary,
                                             const std::optional<QRectF>& workArea) {
    std::vector<ScreenGeometry::Screen> result;
    if (monitors.empty())
        return result;
    if (primary >= monitors.size())
        primary = 0;
    result.reserve(monitors.size());
    auto add = [&](const QRectF& frame) {
        QRectF visible = frame;
        if (workArea) {
            // A frame of 1920 x 1080 at the origin with a work area of 1920 x 1050 at y 30 is
            // visible from y 30 down; a second monitor starting at x 1920 only touches that area,
            // so it stays whole.
            const QRectF inside = frame.intersected(*workArea);
            if (!inside.isEmpty())
                visible = inside;
        }
        result.push_back({frame, visible});
    };
    // Monitors A, B, C with primary 1 come out as B, A, C.
    add(monitors[primary]);
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (i != primary)
            add(monitors[i]);
    }
    return result;
}

} // namespace X11Screens
