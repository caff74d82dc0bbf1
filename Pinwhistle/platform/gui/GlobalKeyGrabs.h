#pragma once

#include <QObject>

#include <memory>

// Key combinations taken from the whole desktop: while grabbed, a press of the combination goes
// to this app whatever window has the keyboard, and no other client sees it. Combinations are
// Mac key codes and modifier bits (KeyCodes). Under X11 these are passive grabs of the root
// window on Qt's own connection, each also with Caps Lock, Num Lock and both, read through a
// native event filter. Elsewhere nothing can be grabbed. Main thread only.
class GlobalKeyGrabs : public QObject {
    Q_OBJECT
public:
    // The X11 grabs under the xcb platform, else grabs that always refuse.
    static std::unique_ptr<GlobalKeyGrabs> create(QObject* parent = nullptr);

    using QObject::QObject;

    enum class Result {
        grabbed,
        taken,   // another client holds the combination (or part of its variants)
        noPlace, // the key has no place on this keyboard, or nothing can be grabbed here
    };
    // Grabs the combination of a key and the four combination bits of `macFlags`; grabbing a
    // combination already held is granted at once.
    virtual Result grab(quint16 macKeyCode, quint64 macFlags) = 0;
    // Gives every combination back.
    virtual void ungrabAll() = 0;

signals:
    // A press of a grabbed combination: the key and the event's modifier bits (Caps Lock
    // included when it is on; Num Lock never).
    void pressed(quint16 macKeyCode, quint64 macFlags);
};
