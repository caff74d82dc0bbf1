#pragma once

#include "platform/Clock.h"

#include <QPointer>

#include <cstdint>
#include <map>
#include <optional>

// A clock that moves only when told to: tests set the wall time, then advance(), which runs
// every step and timer that falls due, in the order of their due times (ties in the order
// they were scheduled), with now() and uptime() at each one's due time while it runs.
// Steps scheduled while advancing run in the same call when they fall due within it. The
// clock must outlive every timer it made.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    ~ManualClock() override;

    QDateTime now() const override;
    double uptime() const override;
    void singleShot(QObject* context, Milliseconds delay, std::function<void()> action) override;
    std::unique_ptr<Timer> makeTimer(std::function<void()> action, bool repeating,
                                     Precision precision = Precision::Coarse) override;

    void advance(Milliseconds step);
    // Runs what is due now without moving the clock (a zero delay waits for this or advance()).
    void runDue() { advance(Milliseconds(0)); }
    // Moves the wall clock (as a user changing the time would); steady time and timers stay.
    void setNow(const QDateTime& wallTime);

    // Steps and running timers waiting to fire; a step whose context died counts until due.
    int pendingCount() const;
    std::optional<Milliseconds> timeToNext() const;

private:
    class ManualTimer;
    struct Entry {
        std::int64_t dueMs = 0;
        std::function<void()> action;
        QPointer<QObject> context; // steps only
        bool hasContext = false;
        ManualTimer* timer = nullptr;
    };
    using Key = std::pair<std::int64_t, std::uint64_t>; // due, sequence

    Key schedule(std::int64_t dueMs, Entry entry);
    void cancel(const Key& key);

    std::map<Key, Entry> m_entries;
    std::uint64_t m_sequence = 0;
    std::int64_t m_steadyMs = 0;
    QDateTime m_wallAtZero;
};
