#pragma once

#include "noteview/NoteViewModel.h"
#include "noteview/NoteWindowServices.h"
#include "noteview/StickyNoteView.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class VaultManager;

// The note windows as the note view's tests and the demo harness need them, over a real store:
// each note's "panel" is a frameless top-level widget hosting its view; frames go to the note
// file in the window system's coordinates (origin bottom-left of the primary screen). Every
// service does what the window manager does, without animations, sounds, halos or window
// levels (the level asked for is recorded). Every call of a service is recorded in order.
// A closed panel is hidden at once and deleted on the next turn, its view model after it.
class FakeNoteWindowServices : public QObject, public NoteWindowServices {
public:
    explicit FakeNoteWindowServices(
        VaultManager& vault, Clock& clock = Clock::system(),
        NotificationCenter& center = NotificationCenter::defaultCenter());
    ~FakeNoteWindowServices() override;

    void showWindow(const Note& note, std::optional<int> scrollToLine = std::nullopt,
                    std::optional<QString> query = std::nullopt) override;
    void onSave(const QString& noteId, const Note& note) override;
    std::optional<Note> onRename(const QString& noteId, const QString& newName) override;
    void closeWindow(const QString& noteId) override;
    void updatePinLevel(const QString& noteId, bool isPinned) override;
    void setCollapsed(bool collapsed, const QString& noteId) override;
    void updateSpaceBehavior(const QString& noteId, bool allSpaces) override;
    void deleteNote(const Note& note) override;
    void rekeyNoteState(const QString& from, const QString& to) override;
    QHash<QString, NoteViewModel*> noteViewModels() const override;
    void raiseForReminder(const Note& note) override;
    void restoreAfterReminder(const QString& noteId) override;
    void flashFocus(const QString& noteId) override;
    void requestUserAttention(const QString& noteId) override;

    // ---- What tests read and set ----
    struct Call {
        QString name; // the service's name
        QString noteId;
        QVariant value; // its Boolean or text argument, if any
    };
    std::vector<Call> calls;
    QStringList callNames() const;
    int count(const QString& name) const;

    QWidget* panel(const QString& noteId) const;
    StickyNoteView* view(const QString& noteId) const;
    NoteViewModel* viewModel(const QString& noteId) const;
    std::shared_ptr<NoteIdRef> idRef(const QString& noteId) const;
    // The level the note's panel would have: floating when float-on-top is on or it is pinned.
    bool isFloating(const QString& noteId) const { return m_floating.value(noteId, false); }
    bool isRinging(const QString& noteId) const { return m_ringing.contains(noteId); }

    bool floatOnTop = true;
    // Called by rekeyNoteState, as the window manager's rename tells the reminder manager.
    std::function<void(const QString& from, const QString& to)> onRekey;
    // Given to every view built from now on (the app's when none).
    std::optional<StickyNoteView::Hooks> hooks;
    // The share menu's services of every view built from now on; the store's current folder
    // unless a vault folder is given.
    NoteShareServices share;
    // The panel's frame, in the window system's coordinates.
    QRectF frameOf(const QString& noteId) const;

private:
    struct Window {
        std::unique_ptr<NoteViewModel> viewModel;
        std::shared_ptr<NoteIdRef> id;
        QPointer<QWidget> panel;
        StickyNoteView* view = nullptr; // inside the panel
        std::optional<QSizeF> expandedSize;
    };

    void record(const QString& name, const QString& noteId, QVariant value = {});
    // The note's frame as the file keeps it: the expanded frame of a collapsed panel.
    QRectF storedFrame(const Window& window) const;
    void placePanel(QWidget& panel, const Note& note);
    void release(const QString& noteId);

    VaultManager& m_vault;
    Clock& m_clock;
    NotificationCenter& m_center;
    std::map<QString, Window> m_windows;
    QHash<QString, bool> m_floating;
    QSet<QString> m_ringing;
};
