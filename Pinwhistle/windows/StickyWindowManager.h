#pragma once

#include "noteview/AlarmHalo.h"
#include "noteview/NoteWindowServices.h"
#include "noteview/StickyNoteView.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "store/Note.h"
#include "windows/RescuedPlacements.h"
#include "windows/WindowPlacement.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DesktopScreens;
class ExternalVaultEdits;
class MarkdownTextView;
class NoteShareDelegate;
class FrameTween;
class NoteDeletion;
class NoteViewModel;
class QTextEdit;
class ReminderPresentation;
class SnapClickSound;
class SoundPlayer;
class StickyPanel;
class VaultManager;
class WindowAnimator;
class WindowArrangements;
class WindowServices;

// The note windows of the notes folder in use: one StickyPanel per open note, hosting the
// note's view over its view model. It creates a panel from a note or brings the existing one
// forward, places new panels (the stored frame, else the default note size centred on the
// main screen and cascaded past the other notes), writes every move, resize and close back to
// the note file, reopens the notes that were open at the last quit, keeps every per-note table
// keyed by the note id (its file name) through renames, and brings windows back after the
// screens changed. The app shell builds one per notes folder. Main thread only.
//
// Collapsed state: a note is collapsed exactly while `expandedSizes` holds its size to expand
// to; the panel is then a 22-point strip that keeps its top edge, and frame saves store the
// expanded frame with the collapsed flag.
//
// Rescue state: while the screens change (from the first report of a change until the
// windows were put back, once the window manager's own moves have settled) no frame reaches a
// note file, and a window put on the main screen because no screen shows its stored frame
// keeps the file's position until the user moves it.
class StickyWindowManager : public QObject, public NoteWindowServices {
    Q_OBJECT
public:
    struct Services {
        WindowServices* windows = nullptr;           // required
        DesktopScreens* screens = nullptr;           // required
        Clock* clock = nullptr;                      // Clock::system() when none
        NotificationCenter* notifications = nullptr; // the default center when none
        // Given to every note view (the app's own when none).
        std::optional<StickyNoteView::Hooks> viewHooks;
        SoundPlayer* sounds = nullptr; // SoundPlayer::system() when none
    };

    StickyWindowManager(VaultManager& vaultManager, Services services, QObject* parent = nullptr);
    ~StickyWindowManager() override;

    // After the last report of a change of the screens, the windows are put back once this
    // has passed without another one (the window manager moves windows meanwhile); a check
    // this long after a change's first report puts them back in any case.
    static constexpr Clock::Milliseconds reconcileSettleDelay{500};
    static constexpr Clock::Milliseconds reconcileDeadline{3000};

    // ---- Showing ----
    void showWindow(const Note& note, std::optional<int> scrollToLine = std::nullopt,
                    std::optional<QString> query = std::nullopt) override;
    // Shows the note's panel without taking the keyboard from the window that has it (of any
    // application).
    void showWindowWithoutFocus(const Note& note);
    // Focuses the panel and puts the caret at the end of its text, retrying every 0.02 s while
    // the editor is not there yet; the app shell passes 20 after creating a note.
    void focusEditor(const QString& noteId, int attemptsLeft);
    // Every note of the folder marked open, in the store's order.
    void restoreSession();

    // ---- Reading ----
    // The panel that has the focus, else the frontmost panel.
    std::optional<QString> activeNoteId() const;
    // Columns from left to right, top to bottom within 20 points.
    std::vector<QString> sortedNoteIds() const;
    QPointF cascadedOriginAvoidingOverlap(const QPointF& near, const QSizeF& size,
                                          const QRectF& within) const;
    // The view model's snapshot; none without a panel.
    std::optional<Note> liveNote(const QString& noteId) const;
    StickyPanel* panel(const QString& noteId) const;
    NoteViewModel* viewModel(const QString& noteId) const;
    QHash<QString, NoteViewModel*> noteViewModels() const override;
    QList<QString> noteIds() const;
    bool isCollapsed(const QString& noteId) const { return expandedSizes.contains(noteId); }
    bool isRescuingOrphanedNotes() const { return m_isRescuingOrphanedNotes; }
    const RescuedPlacements& rescuedPlacements() const { return m_rescuedPlacements; }
    bool isFloatingOnTop() const { return m_isFloatingOnTop; }
    bool notesHidden() const { return m_notesHidden; }
    bool isSearchActive() const;
    // The note windows' animations (fades and frame animations), on the manager's clock.
    WindowAnimator& animator() const { return *m_animator; }

    // ---- Frames, closing, reopening ----
    // Writes the panel's frame (the expanded frame of a collapsed one) and collapsed flag into
    // the view model and saves the note; nothing while the screens change.
    void saveWindowState(const QString& noteId);
    void closeWindow(const QString& noteId) override;
    // Drops every record of a closing note but its panel and view model.
    void releaseNoteState(const QString& noteId);
    // Saves every open note (open, and collapsed as it is, with true) and closes every panel.
    // The notes whose files could not be written, as they were to be saved: their text is
    // nowhere else now.
    QList<Note> closeAllWindows(bool forTermination);
    void rekeyNoteState(const QString& from, const QString& to) override;

    // ---- The note view's callbacks ----
    void onSave(const QString& noteId, const Note& note) override;
    std::optional<Note> onRename(const QString& noteId, const QString& newName) override;
    void updatePinLevel(const QString& noteId, bool isPinned) override;
    void setCollapsed(bool collapsed, const QString& noteId) override;
    void updateSpaceBehavior(const QString& noteId, bool allSpaces) override;
    // The window vanishes with a sound and a puff of smoke, then closes (writing nothing for
    // a note the store no longer has) and the file moves to the Trash; its reminder ends.
    void deleteNote(const Note& note) override;
    const NoteDeletion& deletion() const { return *m_deletion; }

    // ---- Levels and Spaces ----
    // Floating when float-on-top is on or the note is pinned.
    bool levelIsFloating(bool isPinned) const;
    // On every desktop when "defaultAllSpaces" is on or the note asks for it.
    static bool joinsAllSpaces(bool showOnAllSpaces);
    // Spaces and level of every panel again, from its view model; nothing is saved.
    void reapplyGlobalSpacesBehavior();
    // Within 0.15 ... 1.0; saved also when nothing changed at a limit.
    void adjustOpacity(const QString& noteId, double delta);
    static QTextEdit* findTextView(QWidget* view);

    // ---- The command palette ----
    // While the palette is open no panel takes the focus or starts a gesture.
    void setSearchActive(bool active);

    // ---- Screens ----
    // Every expanded panel back at its stored frame when some screen shows it, else onto the
    // main screen (the file keeping its position); collapsed panels stay.
    void reconcilePanelsWithScreenLayout();
    // A change of the screens was reported: saving stops until the windows were put back.
    void screenLayoutWillChange();

    // ---- Arrangements (WindowArrangements) ----
    void tidyUp();
    void sidebarRight() { arrangeSidebar(true); }
    void sidebarLeft() { arrangeSidebar(false); }
    void arrangeSidebar(bool startFromRight);
    void bottomStrip();
    void stackByColor();
    void stackCollapsed();
    void restorePreviousArrangement();
    bool hasPreviousArrangement() const;
    const WindowArrangements& arrangements() const { return *m_arrangements; }
    // A new size with the top-left corner kept, in the arrangements' 0.2 s glide.
    void setFrameKeepingTop(StickyPanel& panel, const QSizeF& size, bool animated);

    // ---- Frames from disk (ExternalVaultEdits) ----
    void applyExternalVaultChanges(const Notification& notification);
    void adoptExternalMetadata(const QString& noteId, const Note& disk, const Note& lastSaved);
    void animateFrameFromDisk(StickyPanel& panel, const QString& noteId, const QRectF& target);
    void fadeInArrival(StickyPanel& panel);
    bool isAnimatingFrameFromDisk(const QString& noteId) const {
        return diskFrameTweens.count(noteId) > 0;
    }
    // No frame save for the note now: a glide to a frame from disk or an arrangement moves it
    // and saves once at its end.
    bool isAnimatingFrame(const QString& noteId) const;

    // ---- Reminders (ReminderPresentation) ----
    void raiseForReminder(const Note& note) override;
    void restoreAfterReminder(const QString& noteId) override;
    void flashFocus(const QString& noteId) override;
    // The given note, else the focused one, else a shown one.
    void flashFocusOnFrontmost(const std::optional<QString>& noteId);
    // Stores the style (when given) and rings the note (the given one, else the focused one,
    // else a shown one) for a number of seconds, with a "ReminderPulse" every second.
    void previewAlarm(std::optional<AlarmHaloStyle> style, double seconds,
                      const std::optional<QString>& noteId);
    // "ReminderDismissed" for a note that has a reminder or rings, before it is deleted.
    void tearDownReminder(const Note& note);
    const ReminderPresentation& reminderPresentation() const { return *m_presentation; }
    // The urgency hint on the note's panel, until the panel is activated.
    void requestUserAttention(const QString& noteId) override;

    // Puts the caret on a line of the note's text (1-based, counted in line feeds), at the
    // query's first match in that line (ignoring case), scrolls it into view and highlights
    // the line.
    void scrollNoteToLine(const QString& noteId, int line, const std::optional<QString>& query);
    // Highlights the line holding the index for a moment.
    void flashLine(MarkdownTextView& text, int index);

    // ---- Commands on the active note (each does nothing without one) ----
    // Makes the next (+1) or previous (-1) note in reading order key, with its grip wave;
    // nothing while the focus follows the pointer.
    void cycleWindow(int direction);
    void focusNextWindow();
    void focusPreviousWindow();
    // The share menu at the title bar's share slot, for the note's trimmed body.
    void shareActiveNote();
    // A copy beside it, growing out of the note, which dims for a moment.
    void duplicateActiveNote();
    void dimBriefly(StickyPanel& panel);
    void animateDuplicateAppearance(StickyPanel& panel, const QRectF& from);
    void togglePinActiveWindow();
    // Every note floats, or only the pinned ones; nothing is saved.
    void toggleFloatOnTop();
    void toggleSpacesForActiveNote();
    void setActiveNoteColor(NoteColor color);
    void adjustActiveNoteOpacity(double delta);
    // The default note size, the top-left corner kept.
    void resetSize();
    // As tall as its text, between the default height and the screen's less 40 points.
    void fitActiveNoteHeightToContent();
    void renameActiveNote();
    void showReminderPickerForActiveNote();
    void closeActiveWindow();
    // ---- The snap tutorial ----
    // Fades the tutorial note out, closes its window and moves its file to the Trash (at
    // once under Reduce Motion or without a window).
    void deleteTutorialNote(const QString& noteId);
    // Rocks the two tutorial notes toward each other twice (nothing under Reduce Motion).
    void nudgeTutorialNotesTogether();

    // The share menu shown last (the active note's); a later share replaces it.
    QPointer<NoteShareDelegate> activeShareDelegate;

    // ---- What the manager's helpers use ----
    Clock& clock() const { return m_clock; }
    NotificationCenter& notifications() const { return m_notifications; }
    VaultManager& vaultManager() const { return m_vaultManager; }
    WindowServices& windowServices() const { return m_windowServices; }
    DesktopScreens& screens() const { return m_screens; }
    // The screens as placing a window sees them (window-system coordinates).
    WindowPlacement::Screens placementScreens() const;
    // Drops the note's view model, so that closing its window writes nothing.
    void forgetViewModel(const QString& noteId);
    // The panel sits at a spot of the app's choosing; its file keeps its position.
    void rememberRescuedTopLeft(const QString& noteId, const QPointF& topLeft);

    // ---- Collapse ----
    // The collapse and expand animation; the top edge stays both ways.
    static constexpr double collapseDuration = 0.15;
    static constexpr double expandedHeightWithoutSize = 200;
    void toggleCollapseActiveWindow();
    // Expands the active note and collapses every other; when only the active note is
    // expanded, expands them all again.
    void collapseAllExceptActive();
    void toggleCollapseAllWindows();
    void collapseAllWindows();
    void expandAllWindows();

    // ---- Hide and show all ----
    // Hidden notes fade to alpha 0, let clicks through to what lies below, give up the
    // keyboard and are no snapping neighbours; without a compositor they are unmapped once
    // faded (an invisible alpha needs one) and mapped again, without taking the focus, by the
    // show. They stay open notes of the manager throughout.
    static constexpr double hideDuration = 0.25;
    static constexpr double showDuration = 0.12;
    void toggleVisibility();
    void hideAllNotes();
    void showAllNotes();
    // At once, without the fade (the start-up notes).
    void hideAllNotesInstantly();

    // Called for each snap line engaging in a drag: the place of a haptic tick, which this
    // platform has not; tests count them.
    std::function<void()> alignmentFeedback;

    // The per-note tables (by note id).
    QHash<QString, QSizeF> expandedSizes; // collapsed notes: the size to expand back to
    std::map<QString, std::unique_ptr<FrameTween>> diskFrameTweens;
    QSet<QString> alarmingNoteIds;

signals:
    void hasPreviousArrangementChanged(bool hasPreviousArrangement);

public:
    static inline const QString closeStickyNoteNotification = NotificationName::StickyCloseNote;
    static inline const QString globalSpacesBehaviorChanged =
        NotificationName::GlobalSpacesBehaviorChanged;

private:
    struct Window {
        QPointer<StickyPanel> panel;
        NoteViewModel* viewModel = nullptr; // owned; deleted after the panel
        std::shared_ptr<NoteIdRef> id;
    };

    void createPanel(const Note& note, std::optional<int> scrollToLine,
                     std::optional<QString> query, bool takingFocus);
    void bringForward(StickyPanel& panel, const Note& live);
    void applySpacesAndLevel(StickyPanel& panel, const Note& note);
    void followViewModel(StickyPanel& panel, NoteViewModel& viewModel);
    // The frame to store for a panel: its own, or the expanded frame below a collapsed strip's
    // top edge.
    QRectF storedFrame(const QString& noteId, const StickyPanel& panel) const;
    void discard(Window window);
    void compositorChanged();
    void scheduleReconcile();
    // Collapses or expands a note with its view model's mirror first.
    void postCollapse(bool collapsed, const QString& noteId);
    void collapseOrExpand(bool collapsed, const QString& noteId);
    void hidePanel(StickyPanel& panel, bool animated);
    void rockTutorialNotes(StickyPanel* left, StickyPanel* right, int rocks);

    VaultManager& m_vaultManager;
    WindowServices& m_windowServices;
    DesktopScreens& m_screens;
    Clock& m_clock;
    NotificationCenter& m_notifications;
    std::optional<StickyNoteView::Hooks> m_viewHooks;

    std::unique_ptr<WindowAnimator> m_animator;
    std::unique_ptr<SnapClickSound> m_clickSound;
    std::map<QString, Window> m_windows;
    bool m_isFloatingOnTop = true;
    bool m_notesHidden = false;
    bool m_isRescuingOrphanedNotes = false;
    RescuedPlacements m_rescuedPlacements;
    int m_rescueGeneration = 0;
    std::unique_ptr<Clock::Timer> m_reconcileTimer;
    std::vector<NotificationCenter::Token> m_observers;
    std::unique_ptr<ExternalVaultEdits> m_externalEdits;
    std::unique_ptr<WindowArrangements> m_arrangements;
    std::unique_ptr<NoteDeletion> m_deletion;
    std::unique_ptr<ReminderPresentation> m_presentation;
    QMetaObject::Connection m_screensConnection;
    QMetaObject::Connection m_compositorConnection;
};
