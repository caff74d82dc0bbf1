/*
 * Seeds the first notes a new user sees and times the hints around them. The tutorial pair is
 * created once, nudged up to twice while untouched, and removed by cleanupTutorial(), either on
 * the finished notification or at a later start; that cleanup then schedules the trigger hint.
 * Without a tutorial the hint comes from its own timer, and both ways meet in
 * showTriggerHintOnce(), which may also seed the welcome notes. Progress lives in AppSettings, so
 * the steps hold across restarts, and the delayed steps check those settings again when they fire.
 */
#include "shell/StartupNotes.h"

#include "platform/gui/DesktopScreens.h"
#include "store/AppSettings.h"
#include "store/VaultManager.h"
#include "windows/StickyWindowManager.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {

QString settingText(SettingsKey key) {
    const QVariant value = AppSettings::value(key);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

// The offset is counted from the centre of the free area. This note spans -290 to -30 across and
// the second 30 to 290, so the pair sits evenly about the centre with a gap of 60.
StartupNotes::Kind StartupNotes::tutorialNote1() {
    return {QStringLiteral("Hey!"),
            QStringLiteral("# Hey! 👋\n\nDrag me closer to\nthe other note →\n\nWe're magnetic!"),
            NoteColor::yellow,
            {-290, -120},
            {260, 240}};
}

StartupNotes::Kind StartupNotes::tutorialNote2() {
    return {QStringLiteral("Snap!"),
            QStringLiteral("# ← Snap!\n\nI'm waiting for you!"),
            NoteColor::blue,
            {30, -120},
            {260, 240}};
}

StartupNotes::Kind StartupNotes::welcomeNote1() {
    return {QStringLiteral("Welcome"),
            QStringLiteral("# Welcome 👋\n\nClick the dots again to hide us, and once more to "
                           "bring us back.\n\n- ⌃⌥N new note, from any app\n- ⌥Space find any "
                           "note\n\nDone with us? ⌘+click the ✕."),
            NoteColor::yellow,
            {-290, -115},
            {270, 230}};
}

StartupNotes::Kind StartupNotes::welcomeNote2(const QString& folder) {
    return {QStringLiteral("Notes are files"),
            QStringLiteral("# Notes are files\n\nEvery note is a Markdown file in your notes "
                           "folder. Open it in any editor, back it up like any file.\n\n⌘+click "
                           "to open the folder: ") +
                folderLink(folder) + QStringLiteral("\n\nEnjoy!"),
            NoteColor::pink,
            {20, -115},
            {270, 230}};
}

QString StartupNotes::folderLink(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    const QString name = QFileInfo(clean).fileName();
    // A folder's URL ends with a slash.
    const QUrl url = QUrl::fromLocalFile(clean.endsWith(u'/') ? clean : clean + u'/');
    return u'[' + name + QStringLiteral("](") + QString::fromUtf8(url.toEncoded()) + u')';
}

StartupNotes::StartupNotes(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_clock(m_services.clock ? *m_services.clock : Clock::system())
    , m_notifications(m_services.notifications ? *m_services.notifications
                                               : NotificationCenter::defaultCenter()) {}

StartupNotes::~StartupNotes() = default;

// With no main screen a fixed 1440 x 900 area stands in, so callers always have a centre to place
// notes around.
QRectF StartupNotes::visibleFrame() const {
    const DesktopScreens& screens =
        m_services.screens ? *m_services.screens : DesktopScreens::system();
    const std::optional<ScreenGeometry::Screen> main = screens.mainScreen();
    if (!main)
        return {0, 0, 1440, 900};
    return screens.toWindowSystem(main->visible);
}

// Creates the note's file, gives it a frame and opens its window. With the centre at (720, 450),
// the first tutorial note goes to (430, 330). Without a store, or when creation fails, nothing is
// shown and the result is empty; without a window manager the note is still saved and returned.
std::optional<Note> StartupNotes::make(const Kind& kind, const QPointF& centre) {
    VaultManager* store = m_services.store ? m_services.store() : nullptr;
    if (!store)
        return std::nullopt;
    // Made in its colour; the frame, which a new file has not, is the one more write.
    std::optional<Note> note = store->createNote(kind.title, kind.body, kind.color);
    if (!note)
        return std::nullopt;
    note->position = NotePoint{centre.x() + kind.offset.x(), centre.y() + kind.offset.y()};
    note->size = NoteSize{kind.size.width(), kind.size.height()};
    store->saveNote(*note);
    // Shown only after the frame is set, so the window gets the final position and size.
    if (StickyWindowManager* windows = m_services.windows ? m_services.windows() : nullptr)
        windows->showWindow(*note);
    return note;
}

// ---- The tutorial ----

void StartupNotes::retireStaleTutorialIfNeeded() {
    // Either key is enough, since creating one of the two notes can fail and leave just the other
    // recorded.
    if (AppSettings::contains(SettingsKey::tutorialNote1) ||
        AppSettings::contains(SettingsKey::tutorialNote2))
        cleanupTutorial();
}

void StartupNotes::setupTutorialObservers() {
    QPointer<StartupNotes> self(this);
    m_tutorialFinishedObserver = m_notifications.addObserver(NotificationName::TutorialFinished,
                                                             [self](const Notification&) {
                                                                 if (self)
                                                                     self->cleanupTutorial();
                                                             });
}

void StartupNotes::createTutorialNotes() {
    // Checked before the flag is set, so a start without a store does not use up the one tutorial.
    if (!m_services.store || !m_services.store())
        return;
    if (AppSettings::boolean(SettingsKey::tutorialNotesCreated, false))
        return;
    // Set before the notes are made, so a failure half-way does not lead to a second pair at the
    // next start.
    AppSettings::setValue(SettingsKey::tutorialNotesCreated, true);
    AppSettings::setValue(SettingsKey::tutorialStep, 0);
    const QPointF centre = visibleFrame().center();
    // The filename is kept because cleanupTutorial() finds the notes to delete by it. Each note is
    // recorded on its own, whether or not the other was made.
    if (const std::optional<Note> first = make(tutorialNote1(), centre))
        AppSettings::setValue(SettingsKey::tutorialNote1, first->filename);
    if (const std::optional<Note> second = make(tutorialNote2(), centre))
        AppSettings::setValue(SettingsKey::tutorialNote2, second->filename);
    scheduleTutorialNudge();
}

void StartupNotes::scheduleTutorialNudge() {
    QPointer<StartupNotes> self(this);
    m_clock.singleShot(this, firstNudgeDelay, [self] {
        if (self)
            self->nudgeIfUntouched(false);
    });
}

// `again` is false for the first nudge, which schedules the second, and true for the second, which
// ends the chain. The state is tested both times, so a user who moves on between the two is left
// alone.
void StartupNotes::nudgeIfUntouched(bool again) {
    // Only while the user has not moved on.
    if (!AppSettings::contains(SettingsKey::tutorialNote1) || AppSettings::tutorialStep() != 0)
        return;
    if (m_services.nudgeTutorialNotesTogether)
        m_services.nudgeTutorialNotesTogether();
    if (again)
        return;
    QPointer<StartupNotes> self(this);
    m_clock.singleShot(this, secondNudgeDelay, [self] {
        if (self)
            self->nudgeIfUntouched(true);
    });
}

// Deletes the recorded notes, forgets the tutorial's progress and, if a note had been recorded,
// schedules the hint. The ids are collected first because the keys holding them are removed below.
// A second call finds no keys and schedules nothing.
void StartupNotes::cleanupTutorial() {
    QStringList kept;
    for (SettingsKey key : {SettingsKey::tutorialNote1, SettingsKey::tutorialNote2}) {
        if (AppSettings::contains(key))
            kept << settingText(key);
    }
    StickyWindowManager* windows = m_services.windows ? m_services.windows() : nullptr;
    if (windows && m_services.deleteTutorialNote) {
        for (const QString& id : std::as_const(kept))
            m_services.deleteTutorialNote(id);
    }
    // Removed even when no note could be deleted. Without the first note's key, a nudge still
    // waiting on its timer does nothing; tutorialNotesCreated stays set, so the tutorial does not
    // return.
    AppSettings::remove(SettingsKey::tutorialStep);
    AppSettings::remove(SettingsKey::tutorialNote1);
    AppSettings::remove(SettingsKey::tutorialNote2);
    if (kept.isEmpty())
        return;
    QPointer<StartupNotes> self(this);
    m_clock.singleShot(this, hintAfterCleanupDelay, [self] {
        if (self)
            self->showTriggerHintOnce();
    });
}

// ---- The hint and the welcome notes ----

void StartupNotes::scheduleTriggerFirstRunHint() {
    if (!AppSettings::boolDefaultingTrue(SettingsKey::showTrigger) ||
        AppSettings::boolean(AppSettings::OtherKey::triggerHintShown, false))
        return;
    QPointer<StartupNotes> self(this);
    m_clock.singleShot(this, firstRunHintDelay, [self] {
        // Asked when the timer fires, not when it is set, because a tutorial may have begun during
        // the delay.
        if (!self || AppSettings::contains(SettingsKey::tutorialNote1))
            return; // a tutorial runs; its end shows the hint
        self->showTriggerHintOnce();
    });
}

void StartupNotes::showTriggerHintOnce() {
    if (!AppSettings::boolean(SettingsKey::onboardingCompleted, false) ||
        !AppSettings::boolDefaultingTrue(SettingsKey::showTrigger) ||
        AppSettings::boolean(AppSettings::OtherKey::triggerHintShown, false))
        return;
    // Leaves before the hint is marked as shown, so a later call can still show it once the panel
    // is visible.
    if (!m_services.triggerPanelVisible || !m_services.triggerPanelVisible())
        return;
    // Comes before the hint, so that any welcome notes are already there when it appears.
    seedWelcomeNotesIfDeskIsEmpty();
    if (m_services.showTriggerFirstRunHint)
        m_services.showTriggerFirstRunHint();
    AppSettings::setValue(AppSettings::OtherKey::triggerHintShown, true);
}

void StartupNotes::seedWelcomeNotesIfDeskIsEmpty() {
    if (AppSettings::boolean(AppSettings::OtherKey::welcomeNotesSeeded, false))
        return;
    VaultManager* store = m_services.store ? m_services.store() : nullptr;
    StickyWindowManager* windows = m_services.windows ? m_services.windows() : nullptr;
    // Both the store and the screen must be empty: a user with a single note, or a single note
    // window, gets no welcome notes.
    if (!store || !windows || !store->notes().isEmpty() || !windows->noteIds().isEmpty())
        return;
    AppSettings::setValue(AppSettings::OtherKey::welcomeNotesSeeded, true);
    if (!store->currentVault())
        return;
    const QString folder = store->currentVault()->path;
    const QPointF centre = visibleFrame().center();
    make(welcomeNote1(), centre);
    make(welcomeNote2(folder), centre);
    // make() has opened a window for each note, so hiding has to follow both calls.
    if (m_services.hideAllNotesInstantly)
        m_services.hideAllNotesInstantly();
    if (m_services.animateTriggerDotsHiding)
        m_services.animateTriggerDotsHiding();
}
