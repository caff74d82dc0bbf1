#pragma once

#include "platform/NotificationCenter.h"
#include "store/Note.h"

#include <QHash>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class NoteViewModel;
class StickyNoteView;

// The one mutable holder of a window's note id, shared by that window's callbacks (and its
// window delegate), so that every one of them follows a rename.
struct NoteIdRef {
    QString value;
};

// What the note panels share with the views they host: where each open note's grip dots are,
// by note id, in the coordinates of the view's top-level window (the panel; origin top-left,
// y down). The note view writes its entry while its dots are shown and removes it when they
// disappear; the window manager moves the entry on a rename and removes it when it forgets a
// note; the panel's own hit test of a middle click reads it. The note panel class derives
// from this, so that the map reads `StickyPanel::dotsRectByNoteId`. Main thread only.
struct StickyPanelDots {
    static QHash<QString, QRectF> dotsRectByNoteId;
};

// The services of the note windows that the note view and the reminders use: implemented by
// the window manager, faked in tests over a real store. Main thread only.
//
// The user info of "ReminderSet" holds "date": the new reminder as a QDateTime, or a null
// QVariant of type std::nullptr_t (QVariant::fromValue(nullptr)) when the reminder was
// removed; the key is always present.
class NoteWindowServices {
public:
    virtual ~NoteWindowServices() = default;

    // Shows and focuses the note's panel, building it (and the note's view model, id holder
    // and view) when the note has none; marks the note open and saves it. A line (1-based)
    // and a query place the caret there and flash the line.
    virtual void showWindow(const Note& note, std::optional<int> scrollToLine = std::nullopt,
                            std::optional<QString> query = std::nullopt) = 0;

    // The view's save, for the note the id holder names: only while a panel exists for it,
    // the note with that id as file name (and now as modification date when the name
    // differed), the panel's frame, open, and the view model's content, title, colour,
    // opacity, pin, collapse, Spaces and reminder; applied to the view model, then written.
    virtual void onSave(const QString& noteId, const Note& note) = 0;
    // The view's rename: from the view model's snapshot through the store; on success every
    // per-note table, the panel's note id and the id holder move to the new id and the view
    // model takes the store's note, which is returned. None changes nothing.
    virtual std::optional<Note> onRename(const QString& noteId, const QString& newName) = 0;

    // Writes the note closed (and expanded) with its frame, releases its state, closes the
    // panel; posts "ReminderDismissed" when it was ringing.
    virtual void closeWindow(const QString& noteId) = 0;
    // Floating when float-on-top is on or the note is pinned; does not write the note.
    virtual void updatePinLevel(const QString& noteId, bool isPinned) = 0;
    // Animates the panel to its 22-point strip or back, keeping its top edge; does not write.
    virtual void setCollapsed(bool collapsed, const QString& noteId) = 0;
    // Sets the view model's Spaces flag, writes the note, re-applies Spaces and level.
    virtual void updateSpaceBehavior(const QString& noteId, bool allSpaces) = 0;
    // Trashes the note with its window (sound, animation, reminder ended).
    virtual void deleteNote(const Note& note) = 0;
    // Moves every per-note entry, the dots entry included, to the new id.
    virtual void rekeyNoteState(const QString& from, const QString& to) = 0;
    // The view model of every open note window, by note id (owned by the manager).
    virtual QHash<QString, NoteViewModel*> noteViewModels() const = 0;

    // Shows the note without taking focus when it has no panel, then rings it: records its
    // prior state once, marks it alarming, expands it, shows hidden notes, raises it and
    // attaches the sustained halo.
    virtual void raiseForReminder(const Note& note) = 0;
    // Ends the ringing look and restores the recorded state; safe for a note that is not
    // ringing.
    virtual void restoreAfterReminder(const QString& noteId) = 0;
    // A short one-shot aura and bounce, unless the note rings or has no panel.
    virtual void flashFocus(const QString& noteId) = 0;
    // Asks for the user's attention on the note's window (its urgency hint, as
    // QApplication::alert sets it) until the window is activated; nothing without a panel.
    virtual void requestUserAttention(const QString& noteId) = 0;

    static inline const QString showRenameNotification = NotificationName::StickyShowRename;
    static inline const QString showReminderPickerNotification =
        NotificationName::StickyShowReminderPicker;
    static inline const QString shareNoteNotification = NotificationName::StickyShareNote;
    static inline const QString tutorialContentNotification =
        NotificationName::TutorialContentUpdate;
    static inline const QString gripAnimationNotification = NotificationName::StickyGripAnimation;
    static inline const QString reminderSetNotification = NotificationName::ReminderSet;
};
