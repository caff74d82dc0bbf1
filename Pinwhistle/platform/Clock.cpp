/*
 * Implements the real clock on Qt's timers, with one shared instance handed out by
 * Clock::system(). Delays for timers and single shots pass through clamped() before they are
 * narrowed to the int that QTimer takes.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace {

class SystemTimer final : public Clock::Timer {
public:
    SystemTimer(std::function<void()> action, bool repeating, Clock::Precision precision) {
        m_timer.setSingleShot(!repeating);
        m_timer.setTimerType(precision == Clock::Precision::Precise ? Qt::PreciseTimer
                                                                    : Qt::CoarseTimer);
        // The timer is its own connection context, so the action lives in the connection and goes
        // with m_timer.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(action));
    }

    void start(Clock::Milliseconds interval) override {
        // The cast cannot overflow after clamping: 30 days, 2,592,000,000 ms, becomes
        // 2,147,483,647.
        m_timer.start(static_cast<int>(Clock::clamped(interval).count()));
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    Clock::Milliseconds interval() const override {
        return Clock::Milliseconds(m_timer.interval());
    }
    Clock::Milliseconds remaining() const override {
        // QTimer reports -1 as the remaining time of an inactive timer, hence the check.
        return Clock::Milliseconds(m_timer.isActive() ? std::max(0, m_timer.remainingTime()) : 0);
    }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock {
public:
    // Uptime counts from here, which is the first call of Clock::system().
    SystemClock() { m_steady.start(); }

    QDateTime now() const override { return QDateTime::currentDateTime(); }
    double uptime() const override { return static_cast<double>(m_steady.nsecsElapsed()) / 1e9; }

    void singleShot(QObject* context, Milliseconds delay, std::function<void()> action) override {
        QTimer::singleShot(static_cast<int>(clamped(delay).count()), context, std::move(action));
    }

    std::unique_ptr<Timer> makeTimer(std::function<void()> action, bool repeating,
                                     Precision precision) override {
        return std::make_unique<SystemTimer>(std::move(action), repeating, precision);
    }

private:
    QElapsedTimer m_steady;
};

} // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

// A negative delay becomes 0, which fires on the next turn of the event loop.
Clock::Milliseconds Clock::clamped(Milliseconds delay) {
    return std::clamp(delay, Milliseconds(0), maximumDelay);
}
