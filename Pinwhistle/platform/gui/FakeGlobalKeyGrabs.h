#pragma once

#include "platform/gui/GlobalKeyGrabs.h"

#include <QList>
#include <QPair>

// Grabs a test holds and presses: a press reaches the app only for a grabbed combination, as
// the server would deliver it.
class FakeGlobalKeyGrabs : public GlobalKeyGrabs {
    Q_OBJECT
public:
    using Combination = QPair<quint16, quint64>; // key, combination bits
    using GlobalKeyGrabs::GlobalKeyGrabs;

    Result grab(quint16 macKeyCode, quint64 macFlags) override;
    void ungrabAll() override;

    // Combinations another program holds: grabbing them is refused.
    QList<Combination> takenByOthers;
    const QList<Combination>& grabs() const { return m_grabs; }
    int grabCalls() const { return m_grabCalls; }
    bool isGrabbed(quint16 macKeyCode, quint64 macFlags) const;
    // A key press with these modifier bits; true when it reached the app.
    bool press(quint16 macKeyCode, quint64 macFlags);

private:
    QList<Combination> m_grabs;
    int m_grabCalls = 0;
};
