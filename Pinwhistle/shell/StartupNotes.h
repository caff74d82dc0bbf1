#pragma once

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "store/Note.h"
#include "store/NoteColor.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class DesktopScreens;
class StickyWindowManager;
class VaultManager;

// What a new user finds on the desk: two notes that teach snapping, made when onboarding
// completes and nudged towards each other while untouched; a one-time hint on the trigger
// widget; and, on an empty desk, two welcome notes that explain the dots and the notes folder.
// Every one-time flag is written when it is decided and never cleared. Delayed steps hold this
// object weakly and read the settings again when they run. Main thread only.
class StartupNotes : public QObject {
    Q_OBJECT
public:
    // The components reached when a step runs (any may be gone, e.g. while the notes folder
    // moves), and what the window layer and the trigger widget do for these notes.
    struct Services {
        Clock* clock = nullptr;                      // the system clock when none
        NotificationCenter* notifications = nullptr; // the default centre when none
        DesktopScreens* screens = nullptr;           // the desktop's when none
        std::function<VaultManager*()> store;
        std::function<StickyWindowManager*()> windows;
        // The window layer's part of the tutorial: moving the two notes a little closer, and
        // fading a tutorial note out and deleting it.
        std::function<void()> nudgeTutorialNotesTogether;
        std::function<void(const QString& noteId)> deleteTutorialNote;
        // Every note window hidden at once, as after Hide All Notes but without the fade.
        std::function<void()> hideAllNotesInstantly;
        // The trigger widget: whether its panel exists and shows, its first-run hint and its
        // dots' hiding look. Without a trigger widget there is no hint and no welcome notes.
        std::function<bool()> triggerPanelVisible;
        std::function<void()> showTriggerFirstRunHint;
        std::function<void()> animateTriggerDotsHiding;
    };

    static constexpr Clock::Milliseconds firstNudgeDelay{15000};
    static constexpr Clock::Milliseconds secondNudgeDelay{20000};
    static constexpr Clock::Milliseconds hintAfterCleanupDelay{1300};
    static constexpr Clock::Milliseconds firstRunHintDelay{6000};

    // One of the four notes: its title, body, colour and frame around the centre of the main
    // screen's visible frame (window-system coordinates, y up).
    struct Kind {
        QString title;
        QString body;
        NoteColor color;
        QPointF offset; // of the origin from the centre
        QSizeF size;
    };
    static Kind tutorialNote1();
    static Kind tutorialNote2();
    static Kind welcomeNote1();
    // The link to the notes folder is part of the body.
    static Kind welcomeNote2(const QString& folder);
    static QString folderLink(const QString& folder);

    explicit StartupNotes(Services services, QObject* parent = nullptr);
    ~StartupNotes() override;

    // At start-up, before onboarding: a tutorial left over from a run that quit during it ends.
    void retireStaleTutorialIfNeeded();
    // At start-up, after onboarding: the window layer's end of the tutorial cleans it up.
    void setupTutorialObservers();
    // When onboarding completes: the two notes, once per installation, then the nudges.
    void createTutorialNotes();
    void scheduleTutorialNudge();
    void cleanupTutorial();
    // The last step of start-up: the hint 6 s later, unless a tutorial runs by then.
    void scheduleTriggerFirstRunHint();
    void showTriggerHintOnce();
    void seedWelcomeNotesIfDeskIsEmpty();

    // The main screen's visible frame in window-system coordinates; 1440 × 900 at the origin
    // without a screen.
    QRectF visibleFrame() const;

private:
    // Creates, places, colours and shows one note; none when the store made none.
    std::optional<Note> make(const Kind& kind, const QPointF& centre);
    void nudgeIfUntouched(bool again);

    Services m_services;
    Clock& m_clock;
    NotificationCenter& m_notifications;
    NotificationCenter::Token m_tutorialFinishedObserver;
};
