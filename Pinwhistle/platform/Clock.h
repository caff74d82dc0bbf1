#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

// Time for every timed behaviour of the app: the wall clock, a steady clock that animations
// are functions of, delayed steps and timers. Components take a `Clock&` (Clock::system() in
// the app, a ManualClock in tests), so that tests step time instead of sleeping.
// Main thread only.
class Clock {
public:
    using Milliseconds = std::chrono::milliseconds;

    // Coarse timers may fire a little early or late (the event loop's default); precise ones
    // are for tweens and frame-paced drawing.
    enum class Precision { Coarse, Precise };

    // A restartable timer. Destroying it cancels it, so an owner keeps it as a member and
    // its action may capture the owner.
    class Timer {
    public:
        virtual ~Timer() = default;
        // Starts, or restarts from now when running: fires after `interval`, then every
        // `interval` when repeating. Intervals beyond QTimer's range (~24.8 days) are clamped.
        virtual void start(Milliseconds interval) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
        virtual Milliseconds interval() const = 0;
        // Time left until it next fires; zero when inactive.
        virtual Milliseconds remaining() const = 0;
    };

    virtual ~Clock() = default;

    // The wall clock (local time zone).
    virtual QDateTime now() const = 0;
    // Seconds on a clock that never jumps, from an arbitrary start.
    virtual double uptime() const = 0;

    // Runs `action` once after `delay`, unless `context` is destroyed first.
    virtual void singleShot(QObject* context, Milliseconds delay, std::function<void()> action) = 0;

    virtual std::unique_ptr<Timer> makeTimer(std::function<void()> action, bool repeating,
                                             Precision precision = Precision::Coarse) = 0;

    // Keeps `thing` until a later turn and destroys it there (or with `context`): for what
    // must not be destroyed inside its own call, a timer in its tick, a tween in its completion.
    template <typename T>
    void releaseLater(QObject* context, T thing) {
        auto kept = std::make_shared<T>(std::move(thing));
        singleShot(context, Milliseconds(0), [kept] {});
    }

    // The real clock, backed by QTimer and the system clocks.
    static Clock& system();

    // The largest delay a timer accepts; longer ones are clamped to it.
    static constexpr Milliseconds maximumDelay{2147483647};
    static Milliseconds clamped(Milliseconds delay);
};
