/*
 * Turns Mac key codes and flags into passive key grabs on the X11 root window and turns the
 * resulting key events back into signals. It works on Qt's own connection, so grabbed keys come in
 * through Qt's event loop, where a native event filter picks them out before Qt handles them. The
 * list of held grabs ties this together: it prevents duplicates, tells the filter which keys are
 * ours and knows what to release. Without a usable X11 connection, every grab is refused.
 */
#include "platform/gui/GlobalKeyGrabs.h"

#include "platform/KeyCodes.h"
#include "platform/x11/X11KeyCodes.h"
#include "platform/x11/XcbReply.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace {

class RefusingKeyGrabs final : public GlobalKeyGrabs {
public:
    using GlobalKeyGrabs::GlobalKeyGrabs;
    Result grab(quint16, quint64) override { return Result::noPlace; }
    void ungrabAll() override {}
};

// Passive grabs of the root window. With owner_events off every press of a grabbed combination
// is reported on the root window, also while one of our own windows has the keyboard.
class X11KeyGrabs final : public GlobalKeyGrabs, public QAbstractNativeEventFilter {
public:
    X11KeyGrabs(xcb_connection_t* c, xcb_window_t root, QObject* parent)
        : GlobalKeyGrabs(parent)
        , m_c(c)
        , m_root(root) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11KeyGrabs() override {
        ungrabAll();
        // The application object may already be gone, and then there is no filter left to remove.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    Result grab(quint16 macKeyCode, quint64 macFlags) override {
        const std::optional<quint8> keycode = KeyCodes::toX11(macKeyCode);
        if (!keycode)
            return Result::noPlace;
        // The modifier map is read anew only while nothing is held. Held masks were computed with
        // it and presses are translated with it, so it must not change under them; a new keyboard
        // mapping takes effect after ungrabAll().
        if (m_held.empty())
            m_map = X11KeyCodes::modifiers(m_c);
        const quint16 mask = KeyCodes::toX11Modifiers(macFlags, m_map);
        for (const Held& held : m_held) {
            // Compared after translation, so flags that lead to the same X11 mask count as the
            // same combination. Asking again succeeds without new requests.
            if (held.keycode == *keycode && held.mask == mask)
                return Result::grabbed;
        }
        // A passive grab matches the modifier state exactly, so a lock that is on would defeat a
        // single grab; each variant needs a grab of its own.
        const std::vector<quint16> variants = KeyCodes::grabVariants(mask, m_map);
        std::vector<xcb_void_cookie_t> cookies;
        for (const quint16 variant : variants) {
            // All requests are queued before the first one is checked, which saves waiting for the
            // server once per variant. The 0 is owner_events.
            cookies.push_back(xcb_grab_key_checked(m_c, 0, m_root, variant, *keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        std::vector<quint16> granted;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            // An error here means the server refused this variant, typically because another
            // client holds it. The error is ours to free.
            if (xcb_generic_error_t* error = xcb_request_check(m_c, cookies[i]))
                std::free(error);
            else
                granted.push_back(variants[i]);
        }
        if (granted.size() != variants.size()) {
            // Half a combination would work with Caps Lock off and not with it on: none.
            for (const quint16 variant : granted)
                xcb_ungrab_key(m_c, *keycode, m_root, variant);
            xcb_flush(m_c);
            return Result::taken;
        }
        m_held.push_back({*keycode, mask, variants});
        xcb_flush(m_c);
        return Result::grabbed;
    }

    void ungrabAll() override {
        for (const Held& held : m_held) {
            for (const quint16 variant : held.variants)
                xcb_ungrab_key(m_c, held.keycode, m_root, variant);
        }
        // Sends the releases now instead of leaving them in xcb's buffer; with nothing held there
        // is nothing to send.
        if (!m_held.empty())
            xcb_flush(m_c);
        m_held.clear();
    }

    // Returning true keeps the event from Qt, false lets it through. Releases of held keys are
    // swallowed like their presses, so Qt never sees half a keystroke, but only presses are
    // signalled.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const quint8 type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        // Key release events have the same layout as key presses, so one cast serves both.
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        // Only the key is compared, not the modifiers, as these may already be up when the release
        // arrives. Events reported on other windows are ordinary typing and pass.
        if (key->event != m_root || !holds(key->detail))
            return false;
        if (type == XCB_KEY_PRESS) {
            // A key without a Mac code is still swallowed, only without a signal.
            if (const std::optional<quint16> mac = KeyCodes::fromX11(key->detail))
                emit pressed(*mac, KeyCodes::fromX11Modifiers(key->state, m_map));
        }
        return true;
    }

private:
    struct Held {
        quint8 keycode = 0;
        quint16 mask = 0;
        std::vector<quint16> variants;
    };

    bool holds(quint8 keycode) const {
        for (const Held& held : m_held) {
            if (held.keycode == keycode)
                return true;
        }
        return false;
    }

    // Borrowed from Qt and never disconnected here.
    xcb_connection_t* m_c;
    xcb_window_t m_root;
    KeyCodes::X11Modifiers m_map;
    std::vector<Held> m_held;
};

} // namespace

std::unique_ptr<GlobalKeyGrabs> GlobalKeyGrabs::create(QObject* parent) {
    // Checked for null because platformName() and the native interface need a running GUI
    // application.
    if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (c && !xcb_connection_has_error(c)) {
            if (xcb_screen_t* screen = Xcb::displayScreen(c))
                return std::make_unique<X11KeyGrabs>(c, screen->root, parent);
        }
    }
    return std::make_unique<RefusingKeyGrabs>(parent);
}
