/*
 * Chooses between a monitor that hears the X server's raw button presses and one that only
 * remembers whether it was started. The X11 one opens a private connection, checks that the server
 * offers XInput 2.1 and lets a socket notifier wake it from the event loop. start() and stop()
 * switch the event selection on the root window, and incoming events are emptied in one place,
 * which emits only while started.
 */
#include "platform/gui/GlobalClickMonitor.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {

class SilentClickMonitor final : public GlobalClickMonitor {
public:
    using GlobalClickMonitor::GlobalClickMonitor;
    void start() override { m_started = true; }
    void stop() override { m_started = false; }
    bool isStarted() const override { return m_started; }

private:
    bool m_started = false;
};

// XInput 2.1 raw events reach every client that selects them on the root window, whoever
// grabs the pointer, so a click into another application's window is seen too.
class XInputClickMonitor final : public GlobalClickMonitor {
public:
    // Returns null when the display, the extension or its version is not there, so that create()
    // can fall back. Each early return closes the connection; on success the monitor owns it.
    static std::unique_ptr<XInputClickMonitor> open(QObject* parent) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        // xcb_connect() never returns null: a failed connection is an object in an error state
        // that still has to be disconnected.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return nullptr;
        }
        // This reply belongs to the connection's cache and must not be freed, unlike the version
        // reply below.
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection, &xcb_input_id);
        if (!extension || !extension->present) {
            xcb_disconnect(connection);
            return nullptr;
        }
        // An XInput 2 client has to announce its version before using the extension. The server
        // answers with the one it supports: 2.0 is refused below, 2.1 and 3.0 pass. No reply
        // counts as unusable.
        xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(
            connection, xcb_input_xi_query_version(connection, 2, 1), nullptr);
        const bool usable =
            version && (version->major_version > 2 ||
                        (version->major_version == 2 && version->minor_version >= 1));
        std::free(version);
        if (!usable) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::unique_ptr<XInputClickMonitor>(
            new XInputClickMonitor(connection, extension->major_opcode, parent));
    }

    ~XInputClickMonitor() override {
        // The notifier goes first, since disconnecting closes the descriptor it watches.
        m_notifier.reset();
        xcb_disconnect(m_connection);
    }

    void start() override {
        if (m_started)
            return;
        m_started = true;
        select(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
    }

    void stop() override {
        if (!m_started)
            return;
        // Cleared before drain(), which would otherwise report the presses that are to be dropped.
        m_started = false;
        select(0);
        // Presses sent before the server saw the deselection are read and dropped here, so a
        // later start() never reports them.
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        drain();
    }

    bool isStarted() const override { return m_started; }

private:
    XInputClickMonitor(xcb_connection_t* connection, uint8_t opcode, QObject* parent)
        : GlobalClickMonitor(parent)
        , m_connection(connection)
        , m_opcode(opcode)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection),
                                                       QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    }

    void select(uint32_t bits) {
        // The request expects the mask bits directly behind the header, and the header's 1 is the
        // mask's length in 32-bit words. Zero bits end the selection.
        struct {
            xcb_input_event_mask_t head;
            uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
        xcb_input_xi_select_events(m_connection, m_root, 1, &mask.head);
        // xcb only buffers requests; without the flush the selection could sit unsent while the
        // event loop waits.
        xcb_flush(m_connection);
    }

    // Empties the queue completely, because the notifier wakes for data on the socket, not for
    // events xcb has already read. Several left presses in one pass become one signal, sent after
    // the loop when no event is held any more, so a receiver may call stop() from it.
    void drain() {
        bool pressed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit only marks events sent by another client. XInput 2 events arrive as
            // generic events, told apart by the extension's opcode and their own type.
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
                const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
                if (generic->extension == m_opcode &&
                    generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                    const auto* press =
                        reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
                    // For a raw button event, detail is the button number, and 1 is the left
                    // button.
                    pressed = pressed || press->detail == 1;
                }
            }
            std::free(event);
        }
        if (pressed && m_started)
            emit leftButtonPressed();
    }

    xcb_connection_t* m_connection;
    uint8_t m_opcode;
    xcb_window_t m_root;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_started = false;
};

} // namespace

std::unique_ptr<GlobalClickMonitor> GlobalClickMonitor::create(QObject* parent) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto monitor = XInputClickMonitor::open(parent))
            return monitor;
    }
    return std::make_unique<SilentClickMonitor>(parent);
}
