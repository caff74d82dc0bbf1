#pragma once

#include "noteview/Animation.h"
#include "noteview/NoteShareDelegate.h"
#include "noteview/NoteViewModel.h"
#include "noteview/NoteWindowServices.h"
#include "noteview/VisualEffectBlur.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "store/Note.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MarkdownTextView;
class NoteTitleBar;
class PopoverPresentation;
class QMenu;
class StickyTextEditorHost;
struct StickyTextEditor;

// The popovers of a note's title bar, each bound to a Boolean of the view's state.
enum class NotePopoverKind {
    colorPicker,       // showColorPicker, at the grip dots
    deleteConfirm,     // showDeleteConfirm, at the close glyph
    rename,            // isRenaming, at the title
    reminderPicker,    // showReminderPicker, at the reminder clock
    reminderCountdown, // showReminderCountdown, at the reminder clock
    allSpaces,         // showAllSpacesPopover, at the all-Spaces badge
};

// The content of one note window, built by the window manager from the note's view model and
// seven callbacks, and hosted in the note's panel (its top-level window). It draws the note's
// body (the material, the note-coloured tint, the hover and alarm rings), the title bar and the
// Markdown editor; it owns the window's view state (hover, key state, open popovers, the lit
// grip dots, the alarm pulse, the debounced save); it edits the view model directly and reports
// what must reach the window or the note file through the callbacks.
//
// Edits and the file: typing updates the view model at once and calls onSave 0.8 s after the
// last change; a pin toggle calls onPinChanged, then onSave; a collapse calls onCollapse only;
// the tutorial's text replacement and clearing the reminder call onSave at once.
//
// It answers eight notifications, each only when its object is this note's id:
// "StickyShowRename", "StickyShowReminderPicker", "StickyShareNote", "TutorialContentUpdate",
// "StickyGripAnimation", "ReminderFired", "ReminderPulse" and "ReminderDismissed".
//
// Timed steps (the save, the grip-dot waves, the long press) run on the given clock; steps that
// are never cancelled die with the view. A callback may close the window: the window manager
// then deletes the panel on a later turn (deleteLater), never inside the callback, and keeps
// the view model until the view is gone. Main thread only.
class StickyNoteView : public QWidget {
    Q_OBJECT
public:
    // What the window manager does for the view (NoteWindowServices): each callback holds the
    // manager weakly and reads the window's note id from its NoteIdRef.
    struct Callbacks {
        std::function<void(const Note&)> onSave;
        std::function<void()> onClose;
        std::function<void(bool)> onPinChanged;
        std::function<void(bool)> onCollapse;
        std::function<void(bool)> onSpacesChanged;
        std::function<void()> onDelete;
        std::function<std::optional<Note>(const QString&)> onRename; // result unused here

        // The seven callbacks of one window: each asks `manager` for the window manager at
        // call time and does nothing when it is gone, and reads the note id from
        // `id`. onDelete passes the view model's snapshot, only while the manager still holds
        // a view model for the id.
        static Callbacks forWindow(std::function<NoteWindowServices*()> manager,
                                   std::shared_ptr<NoteIdRef> id);
    };

    // The parts filled by the popovers and sharing, and by the reminders. Each is called by
    // the view at the moment its gesture or notification asks for it; an empty one does
    // nothing. The defaults (defaultHooks()) are what the app uses.
    struct Hooks {
        // The share picker for this note (the grip dots with Ctrl, a middle click or a
        // three-finger tap, the menu's "Share…", "StickyShareNote"); shareAnchorRect() is
        // where it points.
        std::function<void(StickyNoteView&)> shareNote;
        // A popover's content when its state turns true; none shows nothing.
        std::function<std::unique_ptr<QWidget>(StickyNoteView&, NotePopoverKind)> popoverContent;
        // Silencing a ringing note: the alarm slot, a click on the editor while ringing.
        std::function<void(StickyNoteView&)> dismissAlarm;
        // The key monitor of a ringing note: installed when the view appears ringing and when
        // the note starts ringing; removed when it stops, when the view disappears and on
        // "ReminderDismissed". Keep its token in alarmKeyMonitor.
        std::function<void(StickyNoteView&)> installAlarmKeyMonitor;
        std::function<void(StickyNoteView&)> removeAlarmKeyMonitor;
    };
    static Hooks defaultHooks();

    struct Services {
        Clock* clock = nullptr;                      // Clock::system() when none
        NotificationCenter* notifications = nullptr; // the default center when none
        // "Reveal in Finder": shows the note's file in the store's current folder (the
        // window manager passes VaultManager::revealInFinder).
        std::function<void(const Note&)> revealInFinder;
        std::optional<Hooks> hooks; // defaultHooks() when none
        // What the share menu reaches: the window manager gives the store's current folder;
        // the rest is the desktop's unless a test puts its own in. The view's clock when none.
        NoteShareServices share{};
    };

    StickyNoteView(NoteViewModel& viewModel, Callbacks callbacks, QWidget* parent = nullptr);
    StickyNoteView(NoteViewModel& viewModel, Callbacks callbacks, Services services,
                   QWidget* parent = nullptr);
    ~StickyNoteView() override;

    NoteViewModel& viewModel() const { return *m_viewModel; }
    const Callbacks& callbacks() const { return m_callbacks; }
    Clock& clock() const { return *m_clock; }
    NotificationCenter& notifications() const { return *m_notifications; }

    // ---- Operations ----
    // Flips the pin, calls onPinChanged with it, then onSave.
    void togglePin();
    // Flips collapsed and calls onCollapse with it (no save).
    void toggleCollapse();
    // (Re)starts the 0.8 s timer whose end calls onSave with the snapshot of that moment.
    void scheduleDebouncedSave();
    void cancelDebouncedSave();
    bool isSavePending() const;
    // The editor binding's setter: content, the title while it follows the body, the
    // modification time, the debounced save; the current text changes nothing.
    void setEditorText(const QString& text);
    // The rename popover's action: the trimmed name, the popover closed, and unless the name
    // is blank, the pending save dropped and onRename called.
    void performRename();
    // The key monitor of the delete confirmation (Return and keypad Enter delete, Escape
    // cancels): at most one, kept in deleteKeyMonitor while the confirmation is on screen.
    void installDeleteKeyMonitor();
    void removeDeleteKeyMonitor();
    // Opens the share menu of the note at shareAnchorRect(), unless its trimmed body is empty
    // or it has no window.
    void shareNote();
    // Where the share picker points, in the window's coordinates: the grip dots' frame, or a
    // 44 × 20 rectangle 80 points left of the right edge.
    QRectF shareAnchorRect() const;
    void dismissAlarm();
    void installAlarmKeyMonitor();
    void removeAlarmKeyMonitor();
    // "Clear Reminder": none in the view model, onSave, then "ReminderSet" with a null date.
    void clearReminder();
    void revealInFinder();
    // Plays a wave of the grip dots (GripDotWave); "both" for the heartbeat and fallback.
    void animateGripDots(const QString& direction);
    // Lights the eight dots one after the other, 0.04 s apart, each for 0.2 s.
    void animateGripDotsSequentialBump();

    // ---- Derived ----
    // Hovered, or the window is the key window.
    bool isActive() const;
    bool inkIsLight() const;
    // The title bar's ink: white, or black at 0.85.
    QColor ink() const;
    // The tint's alpha as the state asks (the animation moves to it).
    double tintOpacity() const;
    // The tint's alpha drawn at this moment.
    double displayedTintOpacity() const;
    struct Ring {
        double width = 0;
        double opacity = 0; // of the palette colour
        friend bool operator==(const Ring&, const Ring&) = default;
    };
    // The ring as the state asks: the alarm ring while ringing, the hover ring, or none.
    std::optional<Ring> ring() const;
    Ring displayedRing() const;
    // The editor's opacity: 1.0 when active, 0.8 otherwise.
    double editorOpacity() const;
    double displayedEditorOpacity() const;
    // The body's material (the window's blur stand-in) and the colour of material and tint.
    VisualEffectBlur material() const;
    QColor bodyColor() const;
    // Rounds the body's corners (the window's content is rounded at 8 points).
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    // ---- View state ----
    bool showColorPicker() const { return m_showColorPicker; }
    void setShowColorPicker(bool show);
    bool showDeleteConfirm() const { return m_showDeleteConfirm; }
    void setShowDeleteConfirm(bool show);
    bool isRenaming() const { return m_isRenaming; }
    void setRenaming(bool renaming);
    const QString& renameText() const { return m_renameText; }
    void setRenameText(const QString& text) { m_renameText = text; }
    bool showReminderPicker() const { return m_showReminderPicker; }
    void setShowReminderPicker(bool show);
    bool showReminderCountdown() const { return m_showReminderCountdown; }
    void setShowReminderCountdown(bool show);
    bool showAllSpacesPopover() const { return m_showAllSpacesPopover; }
    void setShowAllSpacesPopover(bool show);
    bool popoverState(NotePopoverKind kind) const;
    void setPopoverState(NotePopoverKind kind, bool open);
    PopoverPresentation& popover(NotePopoverKind kind) const;

    bool isHovered() const { return m_isHovered; }
    bool isTitlebarHovered() const { return m_isTitlebarHovered; }
    bool isKeyWindow() const { return m_isKeyWindow; }
    const QSet<int>& gripAnimDots() const { return m_gripAnimDots; }
    QRectF dotsFrameInWindow() const { return m_dotsFrameInWindow; }
    bool reminderPulse() const { return m_reminderPulse; }
    void setReminderPulse(bool pulse);
    const QDateTime& reminderPickerDate() const { return m_reminderPickerDate; }
    void setReminderPickerDate(const QDateTime& date) { m_reminderPickerDate = date; }
    const NoteShareServices& shareServices() const { return m_shareServices; }
    // The share menu opened last, by any note view; the next share replaces it.
    static QPointer<NoteShareDelegate> activeShareDelegate;
    // Tokens of the popovers' and the alarm's key monitors, owned here (Hooks).
    std::unique_ptr<QObject> deleteKeyMonitor;
    std::unique_ptr<QObject> alarmKeyMonitor;

    // The settings the view follows live.
    bool windowTransparency() const { return m_windowTransparency; }
    bool defaultAllSpaces() const { return m_defaultAllSpaces; }

    // ---- Parts ----
    NoteTitleBar& titleBar() const { return *m_titleBar; }
    StickyTextEditorHost& editorHost() const { return *m_editorHost; }
    MarkdownTextView* textView() const;
    // The layer the ring is drawn on, above everything else.
    QWidget* ringLayer() const;
    // The clear layer over a ringing note's editor that silences it on a click.
    QWidget* alarmOverlay() const { return m_alarmOverlay; }

signals:
    // Any of the view state above changed (popovers, hover, key, dots, pulse, settings).
    void viewStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class NoteTitleBar;
    class RingLayer;
    class AlarmOverlay;
    class EditorScrim;

    StickyTextEditor editorValue();
    bool* popoverField(NotePopoverKind kind);
    void observeNotifications();
    void handleNotification(const Notification& notification);
    void setHovered(bool hovered);
    void setTitlebarHovered(bool hovered);
    void setKeyWindow(bool key);
    void setGripAnimDots(const QSet<int>& dots);
    void updateInk();
    void updateLayout();
    // Retargets the tint, ring and editor animations; `duration` comes from what changed.
    void animateBody(double tintDuration, double ringDuration, double editorDuration);
    bool animating(double now) const;
    void reportDotsFrame();
    void forgetDotsFrame();
    void appear();
    void disappear();
    void readSettings();

    QPointer<NoteViewModel> m_viewModel;
    Callbacks m_callbacks;
    Clock* m_clock;
    NotificationCenter* m_notifications;
    std::function<void(const Note&)> m_revealInFinder;
    NoteShareServices m_shareServices;
    Hooks m_hooks;

    bool m_showColorPicker = false;
    bool m_showDeleteConfirm = false;
    std::unique_ptr<Clock::Timer> m_saveTimer;
    bool m_isHovered = false;
    bool m_isTitlebarHovered = false;
    bool m_isKeyWindow = false;
    bool m_isRenaming = false;
    QString m_renameText;
    QSet<int> m_gripAnimDots;
    bool m_showReminderPicker = false;
    bool m_showReminderCountdown = false;
    bool m_showAllSpacesPopover = false;
    QRectF m_dotsFrameInWindow;
    bool m_reminderPulse = false;
    QDateTime m_reminderPickerDate;

    bool m_windowTransparency = true;
    bool m_defaultAllSpaces = true;
    bool m_inkIsLight = false;
    double m_cornerRadius = 8;
    // The key under which this view last wrote the dots map; it follows renames.
    std::optional<QString> m_dotsKey;
    bool m_appeared = false;

    AnimatedValue m_tint;
    AnimatedValue m_ringWidth;
    AnimatedValue m_ringOpacity;
    AnimatedValue m_editorOpacity;
    std::unique_ptr<FrameTicker> m_ticker;

    NoteTitleBar* m_titleBar = nullptr;           // a child
    StickyTextEditorHost* m_editorHost = nullptr; // a child
    RingLayer* m_ringLayer = nullptr;             // a child
    EditorScrim* m_editorScrim = nullptr;         // a child
    QWidget* m_alarmOverlay = nullptr;            // a child
    std::unique_ptr<PopoverPresentation> m_popovers[6];
    std::vector<NotificationCenter::Token> m_observers;
    std::vector<QMetaObject::Connection> m_connections;
};
