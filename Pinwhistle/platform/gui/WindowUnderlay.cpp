/*
 * Ties an underlay widget to its owner through signals. attach connects the geometry, visibility
 * and frame signals of the owner's native window to follow, which reads the owner's present state
 * afresh and hides, sizes or stacks the underlay to match. detach drops the connections and gives
 * back the frame watch, so each watchFrame made here is paired with one unwatchFrame.
 */
#include "platform/gui/WindowUnderlay.h"

#include "platform/gui/WindowServices.h"

#include <QWidget>
#include <QWindow>

WindowUnderlay::WindowUnderlay(QWidget* underlay, WindowServices& services, QObject* parent)
    : QObject(parent)
    , m_underlay(underlay)
    , m_services(services) {
    underlay->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                             Qt::NoDropShadowWindowHint);
    underlay->setAttribute(Qt::WA_TranslucentBackground);
    underlay->setAttribute(Qt::WA_ShowWithoutActivating);
    underlay->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    underlay->setFocusPolicy(Qt::NoFocus);
}

WindowUnderlay::~WindowUnderlay() {
    detach();
}

// An owner at (100, 50) sized 200x100 with margin 10 gives (90, 40) sized 220x120.
QRect WindowUnderlay::underlayGeometry(const QRect& ownerGeometry, int margin) {
    return ownerGeometry.adjusted(-margin, -margin, margin, margin);
}

void WindowUnderlay::attach(QWidget* owner, int margin) {
    // Attaching the same owner again keeps its connections and only takes the new margin; a null
    // owner just detaches.
    if (owner != m_owner)
        detach();
    m_margin = margin;
    if (!owner || !m_underlay)
        return;
    if (!m_owner) {
        m_owner = owner;
        m_ownerWindow = WindowServices::windowOf(owner);
        m_services.watchFrame(m_ownerWindow);
        QWindow* window = m_ownerWindow;
        auto follow = [this] { this->follow(); };
        m_connections = {
            connect(window, &QWindow::xChanged, this, follow),
            connect(window, &QWindow::yChanged, this, follow),
            connect(window, &QWindow::widthChanged, this, follow),
            connect(window, &QWindow::heightChanged, this, follow),
            connect(window, &QWindow::visibleChanged, this, follow),
            connect(&m_services, &WindowServices::frameChanged, this,
                    [this](QWindow* changed) {
                        if (changed == m_ownerWindow)
                            this->follow();
                    }),
            connect(owner, &QObject::destroyed, this, &WindowUnderlay::detach),
        };
        // Stacked before it is mapped, so it never shows above the owner.
        WindowServices::windowOf(m_underlay);
    }
    follow();
}

void WindowUnderlay::detach() {
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // Null once the native window is destroyed; there is then nothing left to unwatch.
    if (m_ownerWindow)
        m_services.unwatchFrame(m_ownerWindow);
    m_owner = nullptr;
    m_ownerWindow = nullptr;
    if (m_underlay)
        m_underlay->hide();
}

void WindowUnderlay::follow() {
    if (!m_underlay || !m_owner || !m_ownerWindow)
        return;
    // Qt still calls a window visible when its frame is unmapped by the window manager, so the
    // services are asked as well.
    const bool viewable = m_ownerWindow->isVisible() && m_services.isViewable(m_ownerWindow);
    if (!viewable) {
        m_underlay->hide();
        return;
    }
    const QRect geometry = underlayGeometry(m_ownerWindow->frameGeometry(), m_margin);
    if (m_underlay->geometry() != geometry)
        m_underlay->setGeometry(geometry);
    // Stacked while still unmapped, then again below, which also serves an underlay that was
    // already showing.
    if (m_underlay->isHidden()) {
        restack();
        m_underlay->show();
    }
    restack();
}

void WindowUnderlay::restack() {
    m_services.restackBelow(WindowServices::windowOf(m_underlay), m_ownerWindow);
}
