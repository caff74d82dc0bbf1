#pragma once

#include "platform/gui/GlobalClickMonitor.h"

// A monitor a test presses.
class FakeGlobalClickMonitor : public GlobalClickMonitor {
    Q_OBJECT
public:
    using GlobalClickMonitor::GlobalClickMonitor;

    void start() override { m_started = true; }
    void stop() override { m_started = false; }
    bool isStarted() const override { return m_started; }
    // Reports a press while started, as a click in another application would.
    void press() {
        if (m_started)
            emit leftButtonPressed();
    }

private:
    bool m_started = false;
};
