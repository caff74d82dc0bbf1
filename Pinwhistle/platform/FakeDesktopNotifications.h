#pragma once

#include "platform/DesktopNotifications.h"

#include <QList>

#include <functional>
#include <vector>

// Notifications for tests: every request is kept, with the id it got (1, 2, 3 ...), and every
// close; answers come at once, or when the test releases them.
class FakeDesktopNotifications final : public DesktopNotifications {
public:
    using DesktopNotifications::DesktopNotifications;

    void checkAvailability(std::function<void(bool)> answer) override;
    void notify(const Request& request, std::function<void(std::optional<quint32>)> shown) override;
    void close(quint32 id) override;

    // What the service answers: whether it is there, and whether Notify fails.
    bool available = true;
    bool failing = false;
    // Answers wait in `held` until answerHeld() runs them.
    bool holdAnswers = false;
    void answerHeld();

    struct Shown {
        quint32 id = 0;
        Request request;
    };
    std::vector<Shown> shown;
    QList<quint32> closed;
    // Ids shown and not closed since.
    QList<quint32> onScreen() const;

    // As the service would: the user chose an action, or the bubble went.
    void invoke(quint32 id, const QString& actionKey = QStringLiteral("default"));
    void dismiss(quint32 id);

private:
    std::vector<std::function<void()>> m_held;
    quint32 m_nextId = 1;
};
