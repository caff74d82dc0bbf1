#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

class WindowServices;

// Keeps a window directly below another top-level (its owner), `margin` larger on every side:
// the alarm halo under its note. The underlay is an override-redirect window that never takes
// the focus and lets every click through to what lies below, so no window manager moves,
// decorates or lists it. While attached it
//  - follows the owner's moves and resizes,
//  - is restacked right below the owner's window-manager frame whenever that frame is raised,
//    lowered or mapped,
//  - is hidden while the owner is not viewable (hidden, minimised, on another desktop) and shown
//    again when it is.
// Its translucency needs a compositor (WindowServices::hasCompositor); drawing it is the user's
// part (the underlay widget paints itself).
class WindowUnderlay : public QObject {
    Q_OBJECT
public:
    // `underlay` gets the flags and attributes of an underlay here, so it must not have been
    // shown yet. It is not owned.
    WindowUnderlay(QWidget* underlay, WindowServices& services, QObject* parent = nullptr);
    ~WindowUnderlay() override;

    // The underlay's frame for an owner's frame.
    static QRect underlayGeometry(const QRect& ownerGeometry, int margin);

    // Starts following `owner` (a top-level); shows the underlay when the owner is viewable.
    // Attaching to another owner leaves the first one.
    void attach(QWidget* owner, int margin);
    // Hides the underlay and stops following. Also happens when the owner is destroyed.
    void detach();
    QWidget* owner() const { return m_owner; }
    QWidget* underlay() const { return m_underlay; }

private:
    void follow();
    void restack();

    QPointer<QWidget> m_underlay;
    WindowServices& m_services;
    QPointer<QWidget> m_owner;
    QPointer<QWindow> m_ownerWindow;
    int m_margin = 0;
    QList<QMetaObject::Connection> m_connections;
};
