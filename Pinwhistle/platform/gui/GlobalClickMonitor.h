#pragma once

#include <QObject>

#include <memory>

// Reports presses of the left mouse button anywhere on the desktop, in any application's
// windows too, while it is started: what closes a floating panel when the user clicks
// elsewhere. Under X11 these are XInput 2 raw button presses on the root window, read on a
// connection of its own (Qt's connection and its selections stay untouched); raw events tell
// no window, so a receiver that must know where the click was reads the pointer. Elsewhere it
// reports nothing. Main thread only.
class GlobalClickMonitor : public QObject {
    Q_OBJECT
public:
    // The XInput 2 monitor under the xcb platform when the server has XInput 2, else one that
    // never reports.
    static std::unique_ptr<GlobalClickMonitor> create(QObject* parent = nullptr);

    using QObject::QObject;

    // Presses that happened before start() are never reported, nor those after stop().
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isStarted() const = 0;

signals:
    void leftButtonPressed();
};
