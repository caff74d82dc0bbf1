// The note panel's part of the snap tutorial: its settings, the events of the drag loops and
// the texts posted to the two notes.
#include "windows/StickyPanel.h"

#include "platform/NotificationCenter.h"
#include "store/AppSettings.h"

#include <QCoreApplication>

#include <chrono>

std::optional<std::pair<QString, QString>> StickyPanel::tutorialNoteIds() {
    const QVariant one = AppSettings::value(SettingsKey::tutorialNote1);
    const QVariant two = AppSettings::value(SettingsKey::tutorialNote2);
    if (!one.isValid() || !two.isValid())
        return std::nullopt;
    return std::pair{one.toString(), two.toString()};
}

void StickyPanel::handleTutorial(const TutorialCoordinator::Event& event) {
    const auto ids = tutorialNoteIds();
    if (!ids)
        return;
    const TutorialCoordinator::State state{AppSettings::integer(SettingsKey::tutorialStep, 0),
                                           ids->first, ids->second};
    const TutorialCoordinator::Output out = TutorialCoordinator::advance(state, event);
    if (out.newState == state)
        return;
    AppSettings::setValue(SettingsKey::tutorialStep, out.newState.step);
    // Owned by the notification center, not by this panel: the tutorial ends even when the
    // note that started it is closed meanwhile.
    NotificationCenter* center = m_notifications;
    QObject* context = QCoreApplication::instance();
    for (const TutorialCoordinator::Message& message : out.messages) {
        if (message.delay != 0) {
            const auto delay = std::chrono::round<Clock::Milliseconds>(
                std::chrono::duration<double>(message.delay));
            m_clock->singleShot(context, delay, [center, message] {
                center->post(NotificationName::TutorialContentUpdate, message.noteId,
                             {{QStringLiteral("content"), message.content}});
            });
        } else {
            postTutorialUpdate(message.noteId, message.content);
        }
    }
    if (out.finishedDelay) {
        const auto delay = std::chrono::round<Clock::Milliseconds>(
            std::chrono::duration<double>(*out.finishedDelay));
        m_clock->singleShot(context, delay,
                            [center] { center->post(NotificationName::TutorialFinished); });
    }
}

void StickyPanel::postTutorialUpdate(const QString& noteId, const QString& content) {
    m_notifications->post(NotificationName::TutorialContentUpdate, noteId,
                          {{QStringLiteral("content"), content}});
}

void StickyPanel::checkTutorialNoteDeleted(const QString& noteId, NotificationCenter& center) {
    const auto ids = tutorialNoteIds();
    if (ids && (noteId == ids->first || noteId == ids->second))
        center.post(NotificationName::TutorialFinished);
}
