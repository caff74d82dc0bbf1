/*
 * Carries out the window services by talking to the X server over Qt's own connection. Requests go
 * to the window manager as client messages on the root window while a window is shown, and are
 * written as properties while it is hidden. Lasting wishes are recorded per window, written again
 * at each show and checked at the following expose. Raw X events, seen before Qt handles them,
 * keep the compositor flag, the watched frames and Qt's idea of window positions up to date. State
 * is looked up by window pointer, so it is dropped when the window is destroyed.
 */
#include "platform/gui/X11WindowServices.h"

#include "platform/x11/XcbReply.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <array>
#include <vector>

namespace {

using Xcb::Reply;

constexpr uint32_t allDesktops = 0xFFFFFFFF;
// Source indication of EWMH requests: a pager, which window managers obey without
// focus-stealing checks.
constexpr uint32_t sourcePager = 2;
// The action in the first value of a _NET_WM_STATE message.
constexpr uint32_t stateRemove = 0, stateAdd = 1;
// Bit 8 of the flags field of WM_HINTS, that is 256.
constexpr uint32_t urgencyHint = 1u << 8;

// Interned once per Services. Zero is no valid atom, which lets the state methods take 0 for "no
// second atom".
struct Atoms {
    xcb_atom_t wmState = 0, above = 0, skipTaskbar = 0, skipPager = 0, demandsAttention = 0;
    xcb_atom_t wmDesktop = 0, currentDesktop = 0, activeWindow = 0, clientListStacking = 0;
    xcb_atom_t restackWindow = 0, supportingWmCheck = 0, supported = 0, compositor = 0;
    xcb_atom_t wmPid = 0, moveResize = 0;
};

// For screen 0 the compositor selection is _NET_WM_CM_S0. The array keeps a bare pointer into that
// string, so the string has to live until the requests are made.
Atoms internAtoms(xcb_connection_t* c, int screen) {
    const QByteArray cm = "_NET_WM_CM_S" + QByteArray::number(screen);
    const std::array names{"_NET_WM_STATE",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_STATE_SKIP_PAGER",
                           "_NET_WM_STATE_DEMANDS_ATTENTION",
                           "_NET_WM_DESKTOP",
                           "_NET_CURRENT_DESKTOP",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_CLIENT_LIST_STACKING",
                           "_NET_RESTACK_WINDOW",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_SUPPORTED",
                           cm.constData(),
                           "_NET_WM_PID",
                           "_NET_WM_MOVERESIZE"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    // Every request is sent before the first reply is read, so the fifteen names cost about one
    // round trip instead of fifteen.
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = Xcb::internAtom(c, names[i], false);
    std::array<xcb_atom_t, names.size()> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i)
        atoms[i] = Xcb::atomOf(c, cookies[i]);
    // The indices follow the order of the names above: a name inserted in the middle shifts all
    // that come after it.
    Atoms a;
    a.wmState = atoms[0];
    a.above = atoms[1];
    a.skipTaskbar = atoms[2];
    a.skipPager = atoms[3];
    a.demandsAttention = atoms[4];
    a.wmDesktop = atoms[5];
    a.currentDesktop = atoms[6];
    a.activeWindow = atoms[7];
    a.clientListStacking = atoms[8];
    a.restackWindow = atoms[9];
    a.supportingWmCheck = atoms[10];
    a.supported = atoms[11];
    a.compositor = atoms[12];
    a.wmPid = atoms[13];
    a.moveResize = atoms[14];
    return a;
}

// Two filters drive the class: eventFilter sees the Qt events of the windows it tracks,
// nativeEventFilter the raw X events of the whole connection.
class Services final : public WindowServices, public QAbstractNativeEventFilter {
public:
    Services(xcb_connection_t* c, xcb_window_t root, int screen, QObject* parent);
    ~Services() override;

    void setAbove(QWindow* window, bool above) override;
    void setSkipTaskbar(QWindow* window, bool skip) override;
    void setOnAllDesktops(QWindow* window, bool all) override;
    bool isOnActiveDesktop(QWindow* window) const override;
    void moveToCurrentDesktop(QWindow* window) override;
    void activate(QWindow* window) override;
    void showWithoutActivating(QWindow* window) override;
    WId activeWindow() const override;
    bool activateWindow(WId window) override;
    std::optional<qint64> processOf(WId window) const override;
    bool startMove(QWindow* window, const QPoint& pointer) override;
    QList<QWindow*> frontToBack(const QList<QWindow*>& windows) const override;
    void restackBelow(QWindow* window, QWindow* reference) override;
    bool hasCompositor() const override { return m_compositor; }
    void setShape(QWindow* window, const QRegion& shape) override;
    void setUrgent(QWindow* window, bool urgent) override;
    bool isViewable(QWindow* window) const override;
    void watchFrame(QWindow* window) override;
    void unwatchFrame(QWindow* window) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a window asked for that the window manager forgets when the window is hidden.
    struct Wanted {
        // An empty value means the caller never asked, and the window is left alone. That differs
        // from false, which takes the state away.
        std::optional<bool> skipTaskbar;
        std::optional<bool> allDesktops;
        std::optional<bool> above;
    };
    // The frame is the ancestor directly below the root. It equals the client when nothing
    // reparented the window, and is 0 when the lookup failed.
    struct Watch {
        int count = 0;
        xcb_window_t client = 0;
        xcb_window_t frame = 0;
    };

    std::vector<uint32_t> cardinals(xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type) const;
    std::optional<uint32_t> cardinal(xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type = XCB_ATOM_CARDINAL) const;
    bool hasWindowManager() const;
    bool supports(xcb_atom_t atom) const;
    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data) const;
    void changeState(QWindow* window, bool add, xcb_atom_t first, xcb_atom_t second = 0);
    void writeUnmappedState(xcb_window_t window, bool add, xcb_atom_t first, xcb_atom_t second = 0);
    void applyWanted(QWindow* window);
    void confirmWanted(QWindow* window);
    void raise(QWindow* window);
    xcb_window_t frameOf(xcb_window_t window) const;
    void selectFrameEvents(xcb_window_t frame, bool on) const;
    void keepWatching(QWindow* window);
    void forget(QObject* window);
    QWindow* topLevelOf(xcb_window_t id) const;
    void confirmPosition(QWindow* window);
    // Qt sends its own requests only when it next handles X events: whatever a call asked of
    // Qt or of the server goes out at once.
    void flush() const { xcb_flush(m_c); }

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    Atoms m_atoms;
    uint8_t m_xfixesEvent = 0; // first event code of XFixes, 0 without the extension
    bool m_compositor = false;
    // Keyed by QObject because forget gets its pointer from the destroyed signal, when the object
    // is no longer a QWindow. The keys serve for lookup and are not dereferenced.
    QHash<const QObject*, Wanted> m_wanted;
    QHash<QWindow*, Watch> m_watches;
    // A client and its frame both lead to the same window, so an event on either finds the owner
    // in one lookup.
    QHash<xcb_window_t, QWindow*> m_watchedIds; // clients and frames
    // Windows that already have the event filter and the destroyed connection, so that neither is
    // set up twice.
    QSet<const QObject*> m_tracked;
    // One-shot marks: set around a show and taken away by the first expose that follows.
    QSet<const QObject*> m_raiseWhenExposed;
    QSet<const QObject*> m_confirmWhenExposed;
    // Top-levels mapped since their last expose, whose position Qt may have taken wrongly.
    QHash<xcb_window_t, QPointer<QWindow>> m_positionUnconfirmed;
};

Services::Services(xcb_connection_t* c, xcb_window_t root, int screen, QObject* parent)
    : WindowServices(parent)
    , m_c(c)
    , m_root(root)
    , m_atoms(internAtoms(c, screen)) {
    // Finds a compositor that was running before the app started; later changes arrive as XFixes
    // events.
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        m_c, xcb_get_selection_owner(m_c, m_atoms.compositor), nullptr));
    m_compositor = owner && owner->owner != XCB_NONE;
    // Qt has negotiated the XFixes version on this connection already; asking again with
    // another version would change what the server allows Qt.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(m_c, &xcb_xfixes_id);
    // Without the extension the flag keeps the value just read, since no event will report a
    // change.
    if (xfixes && xfixes->present) {
        // The server assigns extension event codes when it runs, so nativeEventFilter compares
        // against this base and not a fixed number.
        m_xfixesEvent = xfixes->first_event;
        // A new owner means a compositor started. The other two masks report one that ended by
        // destroying its window or by losing its connection.
        xcb_xfixes_select_selection_input(
            m_c, m_root, m_atoms.compositor,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        flush();
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

Services::~Services() {
    // The application object may already be gone when the services are destroyed late.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    for (const Watch& watch : std::as_const(m_watches)) {
        // A window without a frame is Qt's own: clearing its mask on this shared connection would
        // cut off the events Qt needs.
        if (watch.frame != watch.client)
            selectFrameEvents(watch.frame, false);
    }
    // The compositor selection stays selected: another instance on this connection may rely
    // on the same selection of the root window.
}

// Reads a property as 32-bit values. The result is empty when the window is gone, the property is
// not set, or its type or format differs, so callers treat all of these alike.
std::vector<uint32_t> Services::cardinals(xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type) const {
    // The length counts 32-bit units: at most 4096 values are fetched.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length comes in bytes: three atoms give 12, and 12 / 4 = 3 values.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<uint32_t> Services::cardinal(xcb_window_t window, xcb_atom_t property,
                                           xcb_atom_t type) const {
    const auto values = cardinals(window, property, type);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

bool Services::hasWindowManager() const {
    // The check window names itself: a stale property left by a window manager that died
    // names a window that is gone.
    const auto check = cardinal(m_root, m_atoms.supportingWmCheck, XCB_ATOM_WINDOW);
    // Both sides are optionals and check holds a value here, so a second read that finds nothing
    // compares unequal and counts as no window manager.
    return check && *check != XCB_NONE &&
           cardinal(*check, m_atoms.supportingWmCheck, XCB_ATOM_WINDOW) == check;
}

// Asked of the server on each call and not cached, so a window manager that starts, quits or is
// replaced while the app runs is noticed. The price is up to three round trips.
bool Services::supports(xcb_atom_t atom) const {
    if (!hasWindowManager())
        return false;
    const auto list = cardinals(m_root, m_atoms.supported, XCB_ATOM_ATOM);
    return std::find(list.begin(), list.end(), atom) != list.end();
}

// The message is delivered to the root, where the window manager listens with the substructure
// masks below; `window` only names the window it is about.
void Services::sendToRoot(xcb_window_t window, xcb_atom_t type,
                          std::array<uint32_t, 5> data) const {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(m_c, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    flush();
}

// Edits the state list in place and keeps the atoms it was not asked about. With {above} stored,
// adding the taskbar and pager atoms gives three entries; adding them again changes nothing, and
// removing above leaves two. Meant for unmapped windows: once a window is managed, the window
// manager maintains this property.
void Services::writeUnmappedState(xcb_window_t window, bool add, xcb_atom_t first,
                                  xcb_atom_t second) {
    auto atoms = cardinals(window, m_atoms.wmState, XCB_ATOM_ATOM);
    for (const xcb_atom_t atom : {first, second}) {
        if (!atom)
            continue;
        const auto at = std::find(atoms.begin(), atoms.end(), atom);
        if (add && at == atoms.end())
            atoms.push_back(atom);
        else if (!add && at != atoms.end())
            atoms.erase(at);
    }
    // An empty list is removed altogether instead of being stored with no entries.
    if (atoms.empty())
        xcb_delete_property(m_c, window, m_atoms.wmState);
    else
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, m_atoms.wmState, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.data());
    flush();
}

// Picks the channel by visibility: a shown window has to ask the window manager, while a hidden
// one can have its property written directly, to be read when it is mapped. winId creates the
// native window if there is none yet.
void Services::changeState(QWindow* window, bool add, xcb_atom_t first, xcb_atom_t second) {
    const xcb_window_t id = xcb_window_t(window->winId());
    if (window->isVisible())
        sendToRoot(id, m_atoms.wmState,
                   {add ? stateAdd : stateRemove, first, second, sourcePager, 0});
    else
        writeUnmappedState(id, add, first, second);
}

// Safe to call repeatedly. It has to run before anything is recorded for a window, because it sets
// up the cleanup that removes the record.
void Services::keepWatching(QWindow* window) {
    if (m_tracked.contains(window))
        return;
    m_tracked.insert(window);
    window->installEventFilter(this);
    // Without this a new window allocated at the same address would inherit the wishes of the dead
    // one.
    connect(window, &QObject::destroyed, this, &Services::forget);
}

// Drops the bookkeeping and sends nothing to the server. The pointer is only compared, as the
// window part of the object is already destroyed.
void Services::forget(QObject* window) {
    m_tracked.remove(window);
    m_wanted.remove(window);
    m_raiseWhenExposed.remove(window);
    m_confirmWhenExposed.remove(window);
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (static_cast<QObject*>(it.key()) == window) {
            m_watchedIds.remove(it->client);
            // When frame and client are the same id this second removal finds nothing, which is
            // harmless.
            m_watchedIds.remove(it->frame);
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns false on each path: the window still receives the events observed here.
bool Services::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window)
        return false;
    if (event->type() == QEvent::Show) {
        // A show reaches the window before Qt maps it: the properties a window manager reads
        // when it manages the window go on here, since it dropped them when the window was
        // hidden. Once the window is mapped they are checked again: a window manager that was
        // slow to forget the hidden window may have dropped them after they were written.
        applyWanted(window);
        if (m_wanted.contains(window))
            m_confirmWhenExposed.insert(window);
    } else if (event->type() == QEvent::Expose && window->isExposed()) {
        // remove returns true only if the mark was set, so later exposes of the same showing do
        // not check or raise again.
        if (m_confirmWhenExposed.remove(window))
            confirmWanted(window);
        if (m_raiseWhenExposed.remove(window))
            raise(window);
    }
    return false;
}

// Writes the recorded wishes as properties, without a message to the window manager. It repeats
// safely, since each write sets a final state and does not toggle one.
void Services::applyWanted(QWindow* window) {
    const auto it = m_wanted.constFind(window);
    if (it == m_wanted.cend())
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    if (it->skipTaskbar)
        writeUnmappedState(id, *it->skipTaskbar, m_atoms.skipTaskbar, m_atoms.skipPager);
    if (it->above)
        writeUnmappedState(id, *it->above, m_atoms.above);
    if (it->allDesktops) {
        // The value 0xFFFFFFFF asks for all desktops. For a single desktop the property is
        // removed, which leaves the choice to the window manager at the next map.
        if (*it->allDesktops)
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, id, m_atoms.wmDesktop,
                                XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
        else
            xcb_delete_property(m_c, id, m_atoms.wmDesktop);
        // The state writes above flush by themselves; only the desktop change still waits in the
        // buffer.
        flush();
    }
}

// Compares what the mapped window really carries with what was asked, and sends a request only
// where they differ, so in the usual case this costs reads alone.
void Services::confirmWanted(QWindow* window) {
    const auto it = m_wanted.constFind(window);
    if (it == m_wanted.cend() || !hasWindowManager())
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    if (it->allDesktops) {
        const auto desktop = cardinal(id, m_atoms.wmDesktop);
        // A desktop property that is not set compares unequal to allDesktops, so the request is
        // sent then too.
        if (*it->allDesktops && desktop != allDesktops)
            sendToRoot(id, m_atoms.wmDesktop, {allDesktops, sourcePager, 0, 0, 0});
        else if (!*it->allDesktops && desktop == allDesktops)
            sendToRoot(
                id, m_atoms.wmDesktop,
                {cardinal(m_root, m_atoms.currentDesktop).value_or(0), sourcePager, 0, 0, 0});
    }
    const auto state = cardinals(id, m_atoms.wmState, XCB_ATOM_ATOM);
    const auto holds = [&state](xcb_atom_t atom) {
        return std::find(state.begin(), state.end(), atom) != state.end();
    };
    // The taskbar atom stands for the pair: the pager atom is not tested by itself but goes along
    // in the same message.
    if (it->skipTaskbar && holds(m_atoms.skipTaskbar) != *it->skipTaskbar)
        sendToRoot(id, m_atoms.wmState,
                   {*it->skipTaskbar ? stateAdd : stateRemove, m_atoms.skipTaskbar,
                    m_atoms.skipPager, sourcePager, 0});
    // If above is wanted and the list lacks it, false != true sends an add; when both agree
    // nothing is sent.
    if (it->above && holds(m_atoms.above) != *it->above)
        sendToRoot(id, m_atoms.wmState,
                   {*it->above ? stateAdd : stateRemove, m_atoms.above, 0, sourcePager, 0});
}

void Services::setAbove(QWindow* window, bool above) {
    // Not through Qt's Qt::WindowStaysOnTopHint: a change of a window's flags makes Qt's xcb
    // plugin re-create the native window at its next show (a new window id, the old one's
    // properties and shape gone). As the other states: asked of the window manager while the
    // window is mapped, written before it maps, and asked again whenever it shows.
    keepWatching(window);
    // Recorded whether or not the window is shown, so that the next show writes it again.
    m_wanted[window].above = above;
    changeState(window, above, m_atoms.above);
}

void Services::setSkipTaskbar(QWindow* window, bool skip) {
    keepWatching(window);
    m_wanted[window].skipTaskbar = skip;
    changeState(window, skip, m_atoms.skipTaskbar, m_atoms.skipPager);
}

void Services::setOnAllDesktops(QWindow* window, bool all) {
    keepWatching(window);
    m_wanted[window].allDesktops = all;
    const xcb_window_t id = xcb_window_t(window->winId());
    // Goes through the recorded wishes, so the other states of the hidden window are written again
    // as well, with the same values.
    if (!window->isVisible()) {
        applyWanted(window);
        return;
    }
    // Nobody would act on a request now, but the wish stays recorded for the next show.
    if (!hasWindowManager())
        return;
    // Leaving all desktops needs a target: the current one, or desktop 0 when none is published.
    const uint32_t desktop =
        all ? allDesktops : cardinal(m_root, m_atoms.currentDesktop).value_or(0);
    // The property too, for a window the window manager has not managed yet.
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, id, m_atoms.wmDesktop, XCB_ATOM_CARDINAL, 32, 1,
                        &desktop);
    sendToRoot(id, m_atoms.wmDesktop, {desktop, sourcePager, 0, 0, 0});
}

bool Services::isOnActiveDesktop(QWindow* window) const {
    // Checking the handle first keeps a mere question from creating a native window through winId.
    if (!window->handle() || !hasWindowManager())
        return true;
    const auto current = cardinal(m_root, m_atoms.currentDesktop);
    const auto desktop = cardinal(xcb_window_t(window->winId()), m_atoms.wmDesktop);
    // Either value not being published counts as "here". Otherwise a window on desktop 0 while 1
    // is current gives false.
    if (!current || !desktop)
        return true;
    return *desktop == allDesktops || *desktop == *current;
}

void Services::moveToCurrentDesktop(QWindow* window) {
    if (!window->isVisible() || !hasWindowManager())
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const auto current = cardinal(m_root, m_atoms.currentDesktop);
    const auto desktop = cardinal(id, m_atoms.wmDesktop);
    // A window with no desktop set matches neither comparison and is still sent to the current
    // one. One shown on all desktops is left so, since a move would pin it to a single desktop.
    if (!current || desktop == allDesktops || desktop == current)
        return;
    sendToRoot(id, m_atoms.wmDesktop, {*current, sourcePager, 0, 0, 0});
}

// Three cases: a hidden window is shown and Qt asks for the focus; one that Qt calls visible but
// the server does not show is left to Qt's request; a viewable one is raised and activated here.
void Services::activate(QWindow* window) {
    if (!window->isVisible()) {
        // Qt asks for the focus once the window is mapped.
        window->show();
        window->requestActivate();
        flush();
        return;
    }
    const xcb_window_t id = xcb_window_t(window->winId());
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, id), nullptr));
    // Also covers a window that Qt has mapped but whose frame is not mapped. Setting the focus
    // directly would fail then, because X accepts only a viewable window.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        window->requestActivate();
        flush();
        return;
    }
    // Raised apart from the activation: a window manager may leave the focused window where
    // it is in the stack.
    raise(window);
    if (supports(m_atoms.activeWindow)) {
        // The third value names the window that is active now, which EWMH lets a window manager
        // take into account.
        sendToRoot(id, m_atoms.activeWindow,
                   {sourcePager, XCB_CURRENT_TIME, uint32_t(activeWindow()), 0, 0});
        return;
    }
    // Nobody handles activation requests here, so the focus is set directly. It falls back to the
    // pointer's window when this one goes away.
    xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME);
    flush();
}

void Services::raise(QWindow* window) {
    const xcb_window_t id = xcb_window_t(window->winId());
    // No sibling is named, so the window goes to the top of the whole stack and not just above one
    // other window.
    if (supports(m_atoms.restackWindow)) {
        sendToRoot(id, m_atoms.restackWindow, {sourcePager, XCB_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
        return;
    }
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    // The frame is what is moved: restacking the client inside its frame would not change its
    // place among the top-levels.
    xcb_configure_window(m_c, frameOf(id), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    flush();
}

void Services::showWithoutActivating(QWindow* window) {
    // Raising leaves the focus alone, so a shown window needs nothing more.
    if (window->isVisible()) {
        raise(window);
        return;
    }
    // The filter and the mark below must both be in place before the show, or the first expose
    // could pass unnoticed and the window would stay low in the stack.
    keepWatching(window);
    // The window manager places a window it must not focus below the focused one: raise it
    // once it is mapped.
    m_raiseWhenExposed.insert(window);
    showInactive(window);
    flush();
}

WId Services::activeWindow() const {
    // The property names the client's top-level, whereas the server's input focus may be on a
    // window inside it. The latter is used only without a window manager.
    if (hasWindowManager())
        return cardinal(m_root, m_atoms.activeWindow, XCB_ATOM_WINDOW).value_or(0);
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    // The pointer-root value is a mode in which the focus follows the pointer, and not a window
    // id.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return 0;
    return focus->focus;
}

bool Services::activateWindow(WId window) {
    const xcb_window_t id = xcb_window_t(window);
    // Asked only to learn whether the window still exists: for a dead id the server answers with
    // an error and there is no reply.
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, id), nullptr));
    if (!attributes)
        return false;
    if (supports(m_atoms.activeWindow)) {
        // True from here means that the request was sent, not that the window manager has granted
        // it.
        sendToRoot(id, m_atoms.activeWindow,
                   {sourcePager, XCB_CURRENT_TIME, uint32_t(activeWindow()), 0, 0});
        return true;
    }
    // The checked request waits for the server's verdict, so a window that exists but is not
    // viewable, and so cannot take the focus, gives false.
    Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(
        m_c, xcb_set_input_focus_checked(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME)));
    return !error;
}

bool Services::startMove(QWindow* window, const QPoint& pointer) {
    // Tested before anything is released: when the answer is false the app keeps its pointer grabs
    // and can go on moving the window itself.
    if (!supports(m_atoms.moveResize))
        return false;
    // Qt reads the pointer through XInput 2: the press left an XInput grab besides the core
    // one, and the window manager's own grab fails while either stands.
    xcb_ungrab_pointer(m_c, XCB_CURRENT_TIME);
    Reply<xcb_input_xi_query_device_reply_t> devices(xcb_input_xi_query_device_reply(
        m_c, xcb_input_xi_query_device(m_c, XCB_INPUT_DEVICE_ALL_MASTER), nullptr));
    if (devices) {
        // A server can have several master pointers, and the list also holds the master keyboards,
        // so the type is checked and each pointer is released.
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER)
                xcb_input_xi_ungrab_device(m_c, XCB_CURRENT_TIME, it.data->deviceid);
        }
    }
    // Direction 8 is a plain move by pointer. The source here is an application, unlike the pager
    // used by the other requests, as the move comes from the user's own press.
    constexpr uint32_t moveByPointer = 8, leftButton = 1, sourceApplication = 1;
    // Qt gives device-independent pixels while the request wants those of the root window: (100,
    // 50) at ratio 2 becomes (200, 100).
    const QPoint native = pointer * window->devicePixelRatio();
    // Sent after the releases on the same connection, so the server handles those first. A
    // negative coordinate keeps its bits in the cast: -5 travels as 0xFFFFFFFB.
    sendToRoot(
        xcb_window_t(window->winId()), m_atoms.moveResize,
        {uint32_t(native.x()), uint32_t(native.y()), moveByPointer, leftButton, sourceApplication});
    return true;
}

std::optional<qint64> Services::processOf(WId window) const {
    if (const auto pid = cardinal(xcb_window_t(window), m_atoms.wmPid, XCB_ATOM_CARDINAL))
        return qint64(*pid);
    return std::nullopt;
}

// Gives each window its index in a bottom-to-top list and sorts by it downwards. With order {A, B,
// C} and windows {X, A, C}, A gets 0 and C gets 2, so the result is C, A, X.
QList<QWindow*> Services::frontToBack(const QList<QWindow*>& windows) const {
    std::vector<uint32_t> order; // bottom to top
    // Set when the list holds the root's children, which are frames, and not client windows.
    bool byFrames = false;
    if (hasWindowManager())
        order = cardinals(m_root, m_atoms.clientListStacking, XCB_ATOM_WINDOW);
    if (order.empty()) {
        // The server also lists children from bottom to top, so the sorting below serves both
        // sources.
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            order.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
        byFrames = true;
    }
    QHash<uint32_t, qsizetype> position;
    for (std::size_t i = 0; i < order.size(); ++i)
        position.insert(order[i], qsizetype(i));
    std::vector<std::pair<qsizetype, QWindow*>> listed;
    QList<QWindow*> rest;
    for (QWindow* window : windows) {
        // A hidden window may still be among the root's children, so it is set apart before the
        // lookup.
        if (!window->handle() || !window->isVisible()) {
            rest.append(window);
            continue;
        }
        xcb_window_t id = xcb_window_t(window->winId());
        // Under a reparenting window manager the client's own id would not be found among the
        // root's children.
        if (byFrames)
            id = frameOf(id);
        const auto it = position.constFind(id);
        if (it == position.cend())
            rest.append(window);
        else
            listed.emplace_back(*it, window);
    }
    // The higher index is nearer the front. The stable sort keeps the given order for windows that
    // share a position, such as two in one frame.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QWindow*> result;
    for (const auto& entry : listed)
        result.append(entry.second);
    result.append(rest);
    return result;
}

void Services::restackBelow(QWindow* window, QWindow* reference) {
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_window_t referenceId = xcb_window_t(reference->winId());
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, id), nullptr));
    if (!attributes)
        return;
    // A window manager does not manage override-redirect windows, so those are configured directly
    // below. Managed ones go through a request where it is supported.
    if (!attributes->override_redirect && supports(m_atoms.restackWindow)) {
        sendToRoot(id, m_atoms.restackWindow,
                   {sourcePager, referenceId, XCB_STACK_MODE_BELOW, 0, 0});
        return;
    }
    // A watched reference already has its frame on record, kept current by nativeEventFilter,
    // which saves a walk up the tree on each restack.
    const auto watch = m_watches.constFind(reference);
    const xcb_window_t sibling = watch != m_watches.cend() ? watch->frame : frameOf(referenceId);
    const xcb_window_t moved = attributes->override_redirect ? id : frameOf(id);
    // Zero means that a window is gone. Equal ids would ask to stack a window below itself, which
    // the server rejects.
    if (!sibling || !moved || sibling == moved)
        return;
    // X reads the values in the order of the mask bits: the sibling comes before the stacking
    // mode.
    const uint32_t values[] = {sibling, XCB_STACK_MODE_BELOW};
    // The frame may go away at any moment (a window manager that quits): the error stays here.
    xcb_discard_reply(
        m_c, xcb_configure_window_checked(
                 m_c, moved, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values)
                 .sequence);
    flush();
}

// The widget whose top-level window this is. QWidget::find by the window id loses some
// widgets once shown (a tool window whose mask was set), whose own mask then stays behind
// and keeps deciding which child the pointer is over.
QWidget* widgetOf(QWindow* window) {
    if (QWidget* widget = QWidget::find(window->winId()))
        return widget;
    // Slower, but matches by the window object itself and does not depend on the id lookup.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

void Services::setShape(QWindow* window, const QRegion& shape) {
    // Set through the widget where there is one, so that its own mask and the native window's
    // shape agree.
    if (QWidget* widget = widgetOf(window)) {
        if (shape.isEmpty())
            widget->clearMask();
        else
            widget->setMask(shape);
    } else {
        window->setMask(shape);
    }
    flush();
}

void Services::setUrgent(QWindow* window, bool urgent) {
    const xcb_window_t id = xcb_window_t(window->winId());
    auto hints = cardinals(id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    // WM_HINTS has nine fields. A short or unset property is filled up with zeros, so hints[0],
    // the flags, always exists and the remaining fields keep their values.
    hints.resize(std::max<std::size_t>(hints.size(), 9), 0);
    // Flags of 0x3 become 0x103 when urgent and go back to 0x3 when cleared.
    if (urgent)
        hints[0] |= urgencyHint;
    else
        hints[0] &= ~urgencyHint;
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        uint32_t(hints.size()), hints.data());
    flush();
    // Unlike the other states this one is not recorded, so a later show does not bring it back.
    changeState(window, urgent, m_atoms.demandsAttention);
}

bool Services::isViewable(QWindow* window) const {
    if (!window->handle())
        return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        m_c, xcb_get_window_attributes(m_c, xcb_window_t(window->winId())), nullptr));
    // The server reports a mapped window inside an unmapped frame as unviewable, which is a
    // separate value and gives false here.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QWindow* Services::topLevelOf(xcb_window_t id) const {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // The handle is tested first because winId would create a native window for those that
        // have none, in the middle of event handling.
        if (window->handle() && xcb_window_t(window->winId()) == id)
            return window;
    }
    return nullptr;
}

void Services::confirmPosition(QWindow* window) {
    // Qt reads a top-level's position when it handles a configure event, which can fall between
    // a window manager's reparenting and its placing the new frame; a window manager that then
    // sends no synthetic configure event (openbox) leaves Qt with a wrong position until the
    // window moves again. Once the window is shown, its real position is told to Qt the way the
    // window manager should have told it.
    const xcb_window_t id = xcb_window_t(window->winId());
    // Translating the window's own corner (0, 0) to the root gives its true position however many
    // frames lie between.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        m_c, xcb_translate_coordinates(m_c, id, m_root, 0, 0), nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, id), nullptr));
    // Either reply fails when the window has been destroyed since the expose.
    if (!origin || !geometry)
        return;
    const qreal ratio = window->devicePixelRatio();
    // Qt's position is scaled to server pixels before comparing: x = 100 at ratio 1.5 is 150.
    const QPoint known(qRound(window->x() * ratio), qRound(window->y() * ratio));
    if (known == QPoint(origin->dst_x, origin->dst_y))
        return;
    // The coordinates of a configure event that was sent, and not generated by the server, are
    // relative to the root by convention. Qt therefore takes them as the final position.
    xcb_configure_notify_event_t event{};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = id;
    event.window = id;
    event.x = origin->dst_x;
    event.y = origin->dst_y;
    event.width = geometry->width;
    event.height = geometry->height;
    xcb_send_event(m_c, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    flush();
}

// Climbs parent by parent until the next one is the root. For root > F > D > client it returns F;
// a window directly on the root returns itself, and one that is gone returns 0. Each level costs a
// round trip.
xcb_window_t Services::frameOf(xcb_window_t window) const {
    xcb_window_t current = window;
    // The limit keeps the walk bounded if the tree changes underneath it.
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

void Services::selectFrameEvents(xcb_window_t frame, bool on) const {
    if (!frame)
        return;
    // Event masks are kept per connection, so this replaces only this app's choice and leaves the
    // window manager's own selection intact.
    const uint32_t mask = on ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : XCB_EVENT_MASK_NO_EVENT;
    // The frame may vanish before the request arrives, so its error is dropped here and does not
    // reach Qt's event handling.
    xcb_discard_reply(
        m_c, xcb_change_window_attributes_checked(m_c, frame, XCB_CW_EVENT_MASK, &mask).sequence);
    flush();
}

// Calls are counted: the first one looks up the frame and selects its events, the later ones only
// add to the count.
void Services::watchFrame(QWindow* window) {
    keepWatching(window);
    Watch& watch = m_watches[window];
    if (watch.count++ > 0)
        return;
    watch.client = xcb_window_t(window->winId());
    // May be 0 when the lookup fails. The client id stays registered even so, and a later reparent
    // event looks the frame up again.
    watch.frame = frameOf(watch.client);
    m_watchedIds.insert(watch.client, window);
    // Qt already listens to the structure of its own windows; the frame belongs to the window
    // manager and gets a mask of this connection's own.
    if (watch.frame && watch.frame != watch.client) {
        m_watchedIds.insert(watch.frame, window);
        selectFrameEvents(watch.frame, true);
    }
}

void Services::unwatchFrame(QWindow* window) {
    const auto it = m_watches.find(window);
    // A call without a matching watch is ignored. The count is lowered in the same test, and the
    // cleanup runs only when it reaches zero.
    if (it == m_watches.end() || --it->count > 0)
        return;
    m_watchedIds.remove(it->client);
    if (it->frame && it->frame != it->client) {
        m_watchedIds.remove(it->frame);
        selectFrameEvents(it->frame, false);
    }
    m_watches.erase(it);
}

// Returns false on each path, so that Qt still handles the events observed here.
bool Services::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by a client. Masked off, a sent configure event (0x96)
    // counts like a real one (0x16).
    const uint8_t type = event->response_type & 0x7F;
    if (m_xfixesEvent && type == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection == m_atoms.compositor) {
            const bool active = notify->owner != XCB_NONE;
            // One compositor replacing another changes the owner but not the answer, so no signal
            // is sent then.
            if (active != m_compositor) {
                m_compositor = active;
                emit compositorChanged(active);
            }
        }
        return false;
    }
    if (type == XCB_MAP_NOTIFY) {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        // Takes the report made on the window itself, not the one its parent may get.
        // Override-redirect windows are left out because no window manager places them.
        if (map->event == map->window && !map->override_redirect) {
            if (QWindow* own = topLevelOf(map->window))
                m_positionUnconfirmed.insert(map->window, own);
        }
    } else if (type == XCB_EXPOSE) {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
        // Taken out on the first expose, so each mapping leads to at most one position check. The
        // guarded pointer is null if the window died in between.
        const QPointer<QWindow> own = m_positionUnconfirmed.take(expose->window);
        if (own)
            confirmPosition(own);
        return false;
    }
    // Below this point events matter only for watched frames, so with no watch the rest is
    // skipped.
    if (m_watchedIds.isEmpty())
        return false;
    xcb_window_t window = 0;
    switch (type) {
    case XCB_CONFIGURE_NOTIFY:
        window = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
        break;
    case XCB_MAP_NOTIFY:
        window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
        break;
    case XCB_UNMAP_NOTIFY:
        window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
        break;
    case XCB_REPARENT_NOTIFY: {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        QWindow* owner = m_watchedIds.value(reparent->window);
        if (!owner)
            return false;
        // The entry exists already: ids are registered and removed together with their watch.
        Watch& watch = m_watches[owner];
        // A frame that is itself reparented is ignored; only the client changing its parent starts
        // a new lookup.
        if (reparent->window != watch.client)
            return false;
        // A window manager took the window into a frame, or gave it back.
        if (watch.frame && watch.frame != watch.client) {
            m_watchedIds.remove(watch.frame);
            selectFrameEvents(watch.frame, false);
        }
        // Walked anew instead of taking the event's parent, since a window manager may nest the
        // client several windows deep.
        watch.frame = frameOf(watch.client);
        if (watch.frame && watch.frame != watch.client) {
            m_watchedIds.insert(watch.frame, owner);
            selectFrameEvents(watch.frame, true);
        }
        // Emitted after the record is updated, because a listener may call restackBelow at once,
        // which reads the frame from it.
        emit frameChanged(owner);
        flush();
        return false;
    }
    default:
        return false;
    }
    if (QWindow* owner = m_watchedIds.value(window)) {
        emit frameChanged(owner);
        // Sends what the listeners asked of Qt or the server now, so an attached window does not
        // lag behind the move.
        flush();
    }
    return false;
}

} // namespace

namespace X11WindowServices {

// Returns null when the platform is not xcb, the connection is absent or broken, or no screen is
// found, which leaves the choice of a replacement to the caller.
std::unique_ptr<WindowServices> create(QObject* parent) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c))
        return nullptr;
    int screen = 0;
    // The number stored in `screen` goes into the compositor selection's name, so it has to belong
    // to the same screen as the root passed on below.
    xcb_screen_t* data = Xcb::displayScreen(c, &screen);
    if (!data)
        return nullptr;
    return std::make_unique<Services>(c, data->root, screen, parent);
}

} // namespace X11WindowServices
