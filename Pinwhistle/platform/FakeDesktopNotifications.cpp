/*
 * Plays the notification service in memory: requests are recorded, and answers run at once or
 * queue up until answerHeld().
 */
#include "platform/FakeDesktopNotifications.h"

void FakeDesktopNotifications::checkAvailability(std::function<void(bool)> answer) {
    // Read now, so a held answer keeps the availability of the time of the call.
    const bool value = available;
    if (holdAnswers)
        m_held.push_back([answer = std::move(answer), value] { answer(value); });
    else
        answer(value);
}

void FakeDesktopNotifications::notify(const Request& request,
                                      std::function<void(std::optional<quint32>)> shownAnswer) {
    std::optional<quint32> id;
    // A request that fails takes no id and is not recorded.
    if (available && !failing) {
        id = m_nextId++;
        shown.push_back({*id, request});
    }
    if (holdAnswers)
        m_held.push_back([answer = std::move(shownAnswer), id] { answer(id); });
    else
        shownAnswer(id);
}

void FakeDesktopNotifications::close(quint32 id) {
    closed << id;
}

void FakeDesktopNotifications::answerHeld() {
    // The queue is emptied first: an answer that makes another held request adds to the new queue,
    // which waits for the next call.
    auto held = std::exchange(m_held, {});
    for (auto& answer : held)
        answer();
}

QList<quint32> FakeDesktopNotifications::onScreen() const {
    QList<quint32> ids;
    for (const Shown& s : shown) {
        if (!closed.contains(s.id))
            ids << s.id;
    }
    return ids;
}

void FakeDesktopNotifications::invoke(quint32 id, const QString& actionKey) {
    emit actionInvoked(id, actionKey);
}

void FakeDesktopNotifications::dismiss(quint32 id) {
    closed << id;
    emit notificationClosed(id);
}
