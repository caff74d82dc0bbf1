/*
 * Simulates time with a counter of steady milliseconds and a map of entries sorted by due time and
 * sequence number. Single steps and timers both enter the map through schedule(); advance() takes
 * them from the front, moves the counter to each due time and runs them. Wall time is a base date
 * plus the counter, so setNow() shifts only the base.
 */
#include "platform/ManualClock.h"

#include <QObject>

#include <algorithm>

class ManualClock::ManualTimer final : public Clock::Timer {
public:
    ManualTimer(ManualClock& clock, std::function<void()> action, bool repeating)
        : m_clock(clock)
        , m_action(std::move(action))
        , m_repeating(repeating) {}
    // The queued entry holds a plain pointer to this timer, so it must leave the map before the
    // timer is gone.
    ~ManualTimer() override { stop(); }

    void start(Milliseconds interval) override {
        stop();
        m_interval = Clock::clamped(interval);
        arm(m_clock.m_steadyMs + m_interval.count());
    }
    void stop() override {
        if (m_key) {
            m_clock.cancel(*m_key);
            m_key.reset();
        }
    }
    bool isActive() const override { return m_key.has_value(); }
    Milliseconds interval() const override { return m_interval; }
    Milliseconds remaining() const override {
        return m_key ? Milliseconds(std::max<std::int64_t>(0, m_key->first - m_clock.m_steadyMs))
                     : Milliseconds(0);
    }

    // Called by the clock when due: re-arms a repeating timer before running the action, so
    // that the action may stop or restart it.
    void fire(std::int64_t dueMs) {
        // advance() has already erased the entry, so the key is just forgotten. The next due time
        // counts from dueMs and lies at least 1 ms later; with a step of 0, advance() would never
        // finish.
        m_key.reset();
        if (m_repeating)
            arm(dueMs + std::max<std::int64_t>(1, m_interval.count()));
        m_action();
    }

private:
    void arm(std::int64_t dueMs) {
        Entry entry;
        entry.dueMs = dueMs;
        entry.timer = this;
        m_key = m_clock.schedule(dueMs, std::move(entry));
    }

    ManualClock& m_clock;
    std::function<void()> m_action;
    bool m_repeating;
    Milliseconds m_interval{0};
    std::optional<Key> m_key;
};

ManualClock::ManualClock(QDateTime start)
    : m_wallAtZero(std::move(start)) {}

ManualClock::~ManualClock() = default;

QDateTime ManualClock::now() const {
    return m_wallAtZero.addMSecs(m_steadyMs);
}

double ManualClock::uptime() const {
    return static_cast<double>(m_steadyMs) / 1000.0;
}

void ManualClock::singleShot(QObject* context, Milliseconds delay, std::function<void()> action) {
    Entry entry;
    entry.dueMs = m_steadyMs + Clock::clamped(delay).count();
    entry.action = std::move(action);
    entry.context = context;
    // A QPointer turns null when its object dies. This flag tells that case, where the step is
    // skipped, from a step given no context, which runs.
    entry.hasContext = context != nullptr;
    schedule(entry.dueMs, std::move(entry));
}

std::unique_ptr<Clock::Timer> ManualClock::makeTimer(std::function<void()> action, bool repeating,
                                                     Precision) {
    return std::make_unique<ManualTimer>(*this, std::move(action), repeating);
}

// A negative step counts as 0. A repeating 100 ms timer started at 0 fires at 100 and 200 during
// advance(250), and the counter ends at 250.
void ManualClock::advance(Milliseconds step) {
    const std::int64_t target = m_steadyMs + std::max<std::int64_t>(0, step.count());
    while (!m_entries.empty()) {
        auto first = m_entries.begin();
        if (first->first.first > target)
            break;
        // Taken out before it runs, because the action may add or cancel entries; the loop then
        // looks at the front of the map afresh.
        Entry entry = std::move(first->second);
        m_entries.erase(first);
        m_steadyMs = std::max(m_steadyMs, entry.dueMs);
        if (entry.timer) {
            entry.timer->fire(entry.dueMs);
        } else if (!entry.hasContext || entry.context) {
            entry.action();
        }
    }
    m_steadyMs = target;
}

void ManualClock::setNow(const QDateTime& wallTime) {
    // Chosen so that now() gives wallTime at once: with the counter at 5000, the base lies five
    // seconds before it.
    m_wallAtZero = wallTime.addMSecs(-m_steadyMs);
}

int ManualClock::pendingCount() const {
    return static_cast<int>(m_entries.size());
}

std::optional<Clock::Milliseconds> ManualClock::timeToNext() const {
    if (m_entries.empty())
        return std::nullopt;
    return Milliseconds(std::max<std::int64_t>(0, m_entries.begin()->first.first - m_steadyMs));
}

ManualClock::Key ManualClock::schedule(std::int64_t dueMs, Entry entry) {
    // The sequence number keeps keys unique; without it, emplace() would drop a second entry due
    // at the same millisecond.
    const Key key{dueMs, ++m_sequence};
    m_entries.emplace(key, std::move(entry));
    return key;
}

void ManualClock::cancel(const Key& key) {
    m_entries.erase(key);
}
