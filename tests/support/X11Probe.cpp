/*
 * Queries an X server with plain xcb calls so that tests can check what other clients see. Most
 * queries send a request and wait for its reply in the same expression, so they reflect the
 * server's state at that moment; a failed one gives an empty or zero result instead of an error.
 * The property readers build on property() and atom(), and the window manager checks combine them
 * with topLevelOf(). Requests that change something have no reply to wait for and are flushed
 * explicitly. The queries need a working connection, so isConnected() comes first.
 */
#include "support/X11Probe.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free() and not
// delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template<class T> using Reply = std::unique_ptr<T, FreeReply>;

} // namespace

X11Probe::X11Probe(const QString& display) {
    int screen = 0;
    const QByteArray name = display.toLocal8Bit();
    // xcb_connect returns an object even when it fails, so failure shows only in
    // xcb_connection_has_error, and the destructor disconnects in either case. `screen` receives
    // the screen number from the display name: ":1.0" gives 0.
    m_c = xcb_connect(display.isEmpty() ? nullptr : name.constData(), &screen);
    if (xcb_connection_has_error(m_c))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
    // The roots come as a list without random access, so the loop steps to the wanted screen. If
    // the list ends first, m_root stays 0 and isConnected() is false.
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        m_root = it.data->root;
}

X11Probe::~X11Probe() {
    if (m_c)
        xcb_disconnect(m_c);
}

bool X11Probe::isConnected() const {
    return m_c && !xcb_connection_has_error(m_c) && m_root;
}

// The 0 is only_if_exists: a name the server does not know yet is created, so a nonzero result
// does not show that anyone uses the atom.
quint32 X11Probe::atom(const char* name) const {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : 0;
}

std::vector<quint32> X11Probe::property(quint32 window, const char* name, quint32 type) const {
    // The limit of 4096 counts 32-bit units, so at most 16 KiB are read and a longer property is
    // cut off there.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, window, atom(name), type, 0, 4096), nullptr));
    // An absent property has format 0 and ends here too, as do text properties with format 8.
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // The length is in bytes; 12 bytes make three values.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// Takes the first value whatever the property's type, so it serves for window ids as well as
// numbers.
std::optional<quint32> X11Probe::cardinal(quint32 window, const char* name) const {
    const auto values = property(window, name);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

QStringList X11Probe::netWmState(quint32 window) const {
    QStringList names;
    for (const quint32 a : property(window, "_NET_WM_STATE")) {
        Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, a), nullptr));
        if (reply)
            names.append(QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                             xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

// 0 stands both for a missing property and for a window manager that reports no active window.
quint32 X11Probe::activeWindow() const {
    return cardinal(m_root, "_NET_ACTIVE_WINDOW").value_or(0);
}

std::optional<quint32> X11Probe::currentDesktop() const {
    return cardinal(m_root, "_NET_CURRENT_DESKTOP");
}

std::optional<quint32> X11Probe::desktopOf(quint32 window) const {
    return cardinal(window, "_NET_WM_DESKTOP");
}

// The flags are the first field of WM_HINTS; they tell which of the other fields are set.
quint32 X11Probe::wmHintsFlags(quint32 window) const {
    const auto hints = property(window, "WM_HINTS");
    return hints.empty() ? 0 : hints.front();
}

QList<quint32> X11Probe::rootChildren() const {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return QList<quint32>(children, children + xcb_query_tree_children_length(tree.get()));
}

QList<quint32> X11Probe::clientStacking() const {
    const auto list = property(m_root, "_NET_CLIENT_LIST_STACKING");
    return QList<quint32>(list.begin(), list.end());
}

quint32 X11Probe::topLevelOf(quint32 window) const {
    quint32 current = window;
    // Climbs one parent at a time: for a client inside a frame inside the root, the first round
    // moves to the frame and the second returns it. The bound ends the walk after 16 levels. A
    // window that is gone gives 0, and the root itself, which has no parent, is returned as it is.
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, current), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == m_root || tree->parent == XCB_NONE)
            return current;
        current = tree->parent;
    }
    return current;
}

QRect X11Probe::geometry(quint32 window) const {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr));
    // The position in the geometry reply is relative to the parent, which is the frame for a
    // managed window. Translating the window's own (0, 0) gives its place on the root.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// The property's order differs from that of QMargins (left, top, right, bottom), hence the swapped
// indexes. A 200x100 window at (50, 60) with extents 1, 1, 20, 4 gives a 202x124 rectangle at (49,
// 40).
std::optional<QRect> X11Probe::framedGeometry(quint32 window) const {
    const std::vector<quint32> extents = property(window, "_NET_FRAME_EXTENTS");
    if (extents.size() != 4)
        return std::nullopt;
    // Left, right, top, bottom.
    return geometry(window).marginsAdded(
        QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3])));
}

bool X11Probe::isViewable(quint32 window) const {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped; a mapped window in an
    // unmapped frame does not count.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11Probe::isOverrideRedirect(quint32 window) const {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr));
    return attributes && attributes->override_redirect;
}

namespace {
// The rectangles are relative to the window's own origin. An empty list means either an empty
// shape or a failed request.
QList<QRect> shapeRectangles(xcb_connection_t* c, quint32 window, xcb_shape_kind_t kind) {
    Reply<xcb_shape_get_rectangles_reply_t> reply(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, kind), nullptr));
    QList<QRect> result;
    if (!reply)
        return result;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        result.append(QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    return result;
}
} // namespace

QList<QRect> X11Probe::boundingShape(quint32 window) const {
    return shapeRectangles(m_c, window, XCB_SHAPE_SK_BOUNDING);
}

QList<QRect> X11Probe::inputShape(quint32 window) const {
    return shapeRectangles(m_c, window, XCB_SHAPE_SK_INPUT);
}

// Besides a window id this can be 0 for no focus or 1 for focus that follows the pointer's root.
quint32 X11Probe::focusWindow() const {
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    return focus ? focus->focus : 0;
}

bool X11Probe::hasSelectionOwner(const QString& selection) const {
    const QByteArray name = selection.toLatin1();
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        m_c, xcb_get_selection_owner(m_c, atom(name.constData())), nullptr));
    return owner && owner->owner != XCB_NONE;
}

bool X11Probe::hasWindowManager() const {
    const auto check = cardinal(m_root, "_NET_SUPPORTING_WM_CHECK");
    // The window named by the root must carry the same property pointing at itself. A value left
    // behind by a window manager that has exited fails this, since its window no longer answers.
    return check && *check && cardinal(*check, "_NET_SUPPORTING_WM_CHECK") == check;
}

void X11Probe::switchToDesktop(quint32 desktop) const {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = m_root;
    event.type = atom("_NET_CURRENT_DESKTOP");
    event.data.data32[0] = desktop;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // A window manager listens on the root with these masks, which is how the message reaches it.
    // The call returns without waiting for the switch, so callers have to poll currentDesktop().
    xcb_send_event(m_c, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(m_c);
}

void X11Probe::move(quint32 window, const QPoint& topLeft) const {
    // Negative coordinates wrap in the unsigned value, and the server reads the low 16 bits as
    // signed: -10 arrives as -10.
    const uint32_t values[] = {uint32_t(topLeft.x()), uint32_t(topLeft.y())};
    xcb_configure_window(m_c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(m_c);
}

bool X11Probe::windowManagerTakesWindows(int milliseconds) const {
    // A window manager that is still starting may drop the requests of windows mapped meanwhile
    // (openbox does): each try maps a new window.
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        const xcb_window_t window = xcb_generate_id(m_c);
        // Override-redirect is left unset, since a window manager does not frame windows that have
        // it.
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_c, window);
        xcb_flush(m_c);
        // Each window gets 100 ms to be reparented, which shows as a top level other than itself.
        // The outer deadline is checked only between tries, so the call can run over by about one
        // try.
        QDeadlineTimer attempt(100);
        bool taken = false;
        while (!(taken = topLevelOf(window) != window) && !attempt.hasExpired())
            QThread::msleep(5);
        // Removed after each try, taken or not, so no probe window stays on the screen.
        xcb_destroy_window(m_c, window);
        xcb_flush(m_c);
        if (taken)
            return true;
    }
    return false;
}
