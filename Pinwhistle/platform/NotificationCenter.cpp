/*
 * Keeps handlers in a hash by id and calls those whose name and object match a post. addObserver()
 * returns a Token that removes the handler again; post() delivers directly on the application's
 * thread and queues to it from others. Tokens hold a plain pointer to their center, which must
 * outlive them.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <vector>

NotificationCenter::Token::Token(Token&& other) noexcept
    : m_center(other.m_center)
    , m_id(other.m_id) {
    // Emptied so that the old token's destructor doesn't remove the observer the new one now owns.
    other.m_center = nullptr;
    other.m_id = 0;
}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        // Removes the observer held so far, which would otherwise stay registered with no token to
        // remove it.
        reset();
        m_center = other.m_center;
        m_id = other.m_id;
        other.m_center = nullptr;
        other.m_id = 0;
    }
    return *this;
}

NotificationCenter::Token::~Token() {
    reset();
}

void NotificationCenter::Token::reset() {
    if (m_center && m_id)
        m_center->remove(m_id);
    m_center = nullptr;
    m_id = 0;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name,
                                                          const QString& object, Handler handler) {
    // Ids start at 1 because 0 marks an empty token.
    const quint64 id = m_nextId++;
    m_observers.insert(id, Observer{name, object, std::make_shared<Handler>(std::move(handler))});
    return Token(this, id);
}

void NotificationCenter::remove(quint64 id) {
    m_observers.remove(id);
}

void NotificationCenter::post(const QString& name, const QString& object,
                              const QVariantMap& userInfo) {
    Notification notification{name, object, userInfo};
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object, delivery runs on the caller's thread. The queued call carries
    // its own copy of the notification.
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
        return;
    }
    deliver(notification);
}

void NotificationCenter::deliver(const Notification& notification) {
    // Observers may add or remove observers while being called: work from a copy of the ids
    // in registration order and skip those removed meanwhile.
    std::vector<quint64> ids;
    ids.reserve(m_observers.size());
    for (auto it = m_observers.cbegin(); it != m_observers.cend(); ++it) {
        if (it->name == notification.name &&
            (it->object.isEmpty() || it->object == notification.object))
            ids.push_back(it.key());
    }
    // QHash has no defined order; ids grow with each registration, so sorting restores it.
    std::sort(ids.begin(), ids.end());
    for (quint64 id : ids) {
        auto it = m_observers.constFind(id);
        if (it == m_observers.cend())
            continue;
        // Shares ownership so the function survives the call even if it removes its own observer.
        std::shared_ptr<Handler> handler = it->handler;
        (*handler)(notification);
    }
}
