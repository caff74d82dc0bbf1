/*
 * Watches the key events of the whole application and runs the note command that the shortcut
 * table gives for a key. eventFilter() asks match(), which hands the table the key's Mac code and
 * modifiers with a context of palette, recording and active window; a hit goes to perform(), which
 * calls the app delegate or the window manager. Qt can send a ShortcutOverride before the KeyPress
 * of the same keystroke: the first is only claimed, the second acts. A key press without a hit may
 * still close a titled window, and otherwise goes on to its target.
 */
#include "shell/NoteShortcutMonitor.h"

#include "palette/SearchWindowController.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/KeyEventCodes.h"
#include "shell/AppDelegate.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isPanel(const QWidget* widget) {
    return widget && qobject_cast<const StickyPanel*>(widget);
}

bool isPanelWindow(const QWindow* window) {
    if (!window)
        return false;
    // A QWindow does not lead back to its widget, so the top-level widgets are searched for the
    // one that owns it.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            return isPanel(top);
    }
    return false;
}

} // namespace

NoteShortcutMonitor::NoteShortcutMonitor(AppDelegate& app, QObject* parent)
    : QObject(parent)
    , m_app(app) {
    // A filter on the application object sees an event before the object it is meant for, so a
    // text editor with the focus cannot use up a shortcut first.
    qApp->installEventFilter(this);
}

NoteShortcutMonitor::~NoteShortcutMonitor() {
    // qApp is null once the application object is gone, so the monitor may outlive it.
    if (qApp)
        qApp->removeEventFilter(this);
}

// Having no active window counts as a note context. So does a window that belongs to a note,
// either through its parent widget or through its transient parent.
bool NoteShortcutMonitor::isNoteContext(const QWidget* activeWindow) {
    if (!activeWindow || isPanel(activeWindow))
        return true;
    if (const QWidget* parent = activeWindow->parentWidget(); parent && isPanel(parent->window()))
        return true;
    // The handle is null until the native window has been created; such a window cannot be traced
    // to a note this way.
    const QWindow* window = activeWindow->windowHandle();
    return window && isPanelWindow(window->transientParent());
}

std::optional<NoteShortcuts::Match> NoteShortcutMonitor::match(const QKeyEvent& event) const {
    // A key with no Mac code cannot be in the table, so it ends here before the context is
    // gathered.
    const std::optional<quint16> keyCode = KeyEventCodes::macKeyCode(event);
    if (!keyCode)
        return std::nullopt;
    NoteShortcuts::Context context;
    context.paletteActive = SearchWindowController::isSearchActive();
    context.recordingHotkey = m_app.isRecordingHotkey();
    context.noteContext = isNoteContext(QApplication::activeWindow());
    return NoteShortcuts::match(*keyCode, KeyEventCodes::macModifierFlags(event), context);
}

bool NoteShortcutMonitor::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto& key = static_cast<QKeyEvent&>(*event);
    const std::optional<NoteShortcuts::Match> hit = match(key);
    if (!hit) {
        // Limited to KeyPress, as the ShortcutOverride of the same keystroke would otherwise close
        // the window too early. The active window is not null here, because closesItsWindow()
        // returns false without one.
        if (type == QEvent::KeyPress && closesItsWindow(key)) {
            QApplication::activeWindow()->close();
            return true;
        }
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // Claimed as a key press: no window's shortcut takes it; the press comes next.
        event->accept();
        return true;
    }
    perform(*hit);
    return true;
}

bool NoteShortcutMonitor::closesItsWindow(const QKeyEvent& event) const {
    // The desktop's own Close of a window: Ctrl+W over the app's titled windows (Preferences,
    // the cheat sheet, About; alerts keep theirs). A note's Ctrl+W is the table's; the palette and
    // a recording keep their keys.
    QWidget* window = QApplication::activeWindow();
    if (!window || isNoteContext(window) || SearchWindowController::isSearchActive() ||
        m_app.isRecordingHotkey())
        return false;
    // The type must be exactly Qt::Window, which leaves out dialogs, tool windows and popups.
    if (window->windowType() != Qt::Window)
        return false;
    const std::optional<quint16> keyCode = KeyEventCodes::macKeyCode(event);
    // Clears the low 16 bits and keeps the rest, which must then equal Command alone: Command with
    // Shift does not close the window. A key without a Mac code is an empty optional and never
    // equals W.
    const quint64 set = KeyEventCodes::macModifierFlags(event) & ~quint64(0xFFFF);
    return keyCode == KeyCodes::Key::w && set == KeyCodes::Mask::command;
}

void NoteShortcutMonitor::perform(const NoteShortcuts::Match& match) {
    using Command = NoteShortcuts::Command;
    StickyWindowManager* windows = m_app.stickyWindowManager();
    // Has a value only when there is a window manager, so the cases below that test it use the
    // manager without a check of their own. A new case that skips this test has to check the
    // manager itself.
    const std::optional<QString> active = windows ? windows->activeNoteId() : std::nullopt;
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a command added without one.
    switch (match.command) {
    case Command::newNote:
        m_app.createNewNote();
        return;
    case Command::toggleFloatOnTop:
        m_app.toggleFloatOnTop();
        return;
    case Command::openPreferences:
        m_app.openPreferences();
        return;
    case Command::showCheatSheet:
        m_app.showCheatSheet();
        return;
    case Command::tidyUp:
        m_app.doTidyUp();
        return;
    case Command::sidebarRight:
        m_app.doSidebarRight();
        return;
    case Command::sidebarLeft:
        m_app.doSidebarLeft();
        return;
    case Command::stackByColor:
        m_app.doStackByColor();
        return;
    case Command::stackCollapsed:
        m_app.doStackCollapsed();
        return;
    case Command::bottomStrip:
        m_app.doBottomStrip();
        return;
    case Command::fitHeight:
        m_app.fitActiveNoteHeightToContent();
        return;
    case Command::closeActive:
        if (active)
            windows->closeWindow(*active);
        return;
    case Command::raiseOpacity:
    case Command::lowerOpacity:
        // Both opacity commands share this call: raising passes 0.1 and lowering -0.1.
        if (active)
            windows->adjustOpacity(*active, match.command == Command::raiseOpacity ? 0.1 : -0.1);
        return;
    case Command::showReminderPicker:
        // Sent as a notification that carries the note's id, not as a call on the manager;
        // renaming below goes the same way.
        if (active)
            m_app.notifications().post(NotificationName::StickyShowReminderPicker, *active);
        return;
    case Command::renameActive:
        if (active)
            m_app.notifications().post(NotificationName::StickyShowRename, *active);
        return;
    case Command::toggleCollapseActive:
        // From here on the commands pass no note id, so it is enough that the manager exists.
        if (windows)
            windows->toggleCollapseActiveWindow();
        return;
    case Command::toggleCollapseAll:
        if (windows)
            windows->toggleCollapseAllWindows();
        return;
    case Command::collapseAllExceptActive:
        if (windows)
            windows->collapseAllExceptActive();
        return;
    case Command::togglePinActive:
        if (windows)
            windows->togglePinActiveWindow();
        return;
    case Command::focusNext:
        if (windows)
            windows->focusNextWindow();
        return;
    case Command::focusPrevious:
        if (windows)
            windows->focusPreviousWindow();
        return;
    case Command::shareActive:
        if (windows)
            windows->shareActiveNote();
        return;
    case Command::duplicateActive:
        if (windows)
            windows->duplicateActiveNote();
        return;
    case Command::toggleSpacesActive:
        if (windows)
            windows->toggleSpacesForActiveNote();
        return;
    case Command::setColor:
        // The one case that uses more of the match than its command: the color comes with it.
        if (windows)
            windows->setActiveNoteColor(match.color);
        return;
    case Command::resetSize:
        if (windows)
            windows->resetSize();
        return;
    }
}
