// The commands of the tray menu, the palette and the other entry points, as the app delegate
// turns them into calls on the palette, the note windows and its own operations.
#include "shell/AppDelegate.h"

#include "windows/StickyWindowManager.h"

#include "palette/SearchWindowController.h"

#include <QAction>

#include <utility>
#include <vector>

namespace {

using Command = void (*)(AppDelegate&);

// Palette command ids, compared exactly, in this order.
const std::vector<std::pair<QString, Command>>& paletteCommands() {
    // Built on the first call and kept until the process ends, so later calls return the same
    // rows. The lambdas capture nothing, which is what lets them convert to the plain function
    // pointer of Command; the delegate comes in as their argument instead.
    static const std::vector<std::pair<QString, Command>> table{
        {QStringLiteral("new_note"), [](AppDelegate& app) { app.createNewNote(); }},
        {QStringLiteral("paste_as_note"), [](AppDelegate& app) { app.createNoteFromClipboard(); }},
        {QStringLiteral("tidy_up"), [](AppDelegate& app) { app.doTidyUp(); }},
        {QStringLiteral("sidebar_right"), [](AppDelegate& app) { app.doSidebarRight(); }},
        {QStringLiteral("sidebar_left"), [](AppDelegate& app) { app.doSidebarLeft(); }},
        {QStringLiteral("stack_by_color"), [](AppDelegate& app) { app.doStackByColor(); }},
        {QStringLiteral("stack_collapsed"), [](AppDelegate& app) { app.doStackCollapsed(); }},
        {QStringLiteral("bottom_strip"), [](AppDelegate& app) { app.doBottomStrip(); }},
        {QStringLiteral("previous_arrangement"),
         [](AppDelegate& app) { app.doPreviousArrangement(); }},
        {QStringLiteral("collapse_all"), [](AppDelegate& app) { app.collapseAllWindows(); }},
        {QStringLiteral("expand_all"), [](AppDelegate& app) { app.expandAllWindows(); }},
        // A second name of fit_height, which no palette row sends.
        {QStringLiteral("reset_sizes"),
         [](AppDelegate& app) { app.fitActiveNoteHeightToContent(); }},
        {QStringLiteral("fit_height"),
         [](AppDelegate& app) { app.fitActiveNoteHeightToContent(); }},
        {QStringLiteral("toggle_visibility"), [](AppDelegate& app) { app.toggleVisibility(); }},
        {QStringLiteral("float_on_top"), [](AppDelegate& app) { app.toggleFloatOnTop(); }},
        {QStringLiteral("preferences"), [](AppDelegate& app) { app.openPreferences(); }},
    };
    // Handing out a reference is sound because the table is static; a local one would be gone when
    // the caller starts its loop.
    return table;
}

} // namespace

// Walks the table from the top and runs the first row whose id equals the given one, letter case
// included: "tidy_up" calls doTidyUp(), while "Tidy_Up" or an empty id runs nothing and reports
// nothing. A new id needs only a row in the table.
void AppDelegate::executeCommand(const QString& id) {
    for (const auto& [commandId, run] : paletteCommands()) {
        if (commandId == id) {
            run(*this);
            return;
        }
    }
}

void AppDelegate::toggleSearch() {
    if (m_searchWindowController)
        m_searchWindowController->toggle();
}

// The palette's "toggle_visibility" row calls toggleVisibility() itself, without the two steps
// added here.
void AppDelegate::doToggleVisibility() {
    toggleVisibility();
    refreshHideAllMenuItem();
    // The state is read after the toggle, so notes just hidden give "left" and notes just shown
    // give "right". Without a window manager notesHidden() is false and the wave goes "right".
    playDotsWave(notesHidden() ? QStringLiteral("left") : QStringLiteral("right"));
}

void AppDelegate::toggleFloatOnTop() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->toggleFloatOnTop();
    // The menu gets the state read back from the manager after the toggle rather than a flip of
    // its own, so the two agree. Without a manager it is set to false.
    if (m_statusMenu)
        m_statusMenu->setFloatingOnTop(isFloatingOnTop());
}

// ---- The window manager's commands; each does nothing without one ----

bool AppDelegate::notesHidden() const {
    // The && stops at a null manager, so the answer is then false and the pointer is not followed.
    // The next two queries work the same way.
    return m_stickyWindowManager && m_stickyWindowManager->notesHidden();
}

bool AppDelegate::isFloatingOnTop() const {
    return m_stickyWindowManager && m_stickyWindowManager->isFloatingOnTop();
}

bool AppDelegate::hasPreviousArrangement() const {
    return m_stickyWindowManager && m_stickyWindowManager->hasPreviousArrangement();
}

void AppDelegate::toggleVisibility() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->toggleVisibility();
}

void AppDelegate::collapseAllWindows() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->collapseAllWindows();
}

void AppDelegate::expandAllWindows() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->expandAllWindows();
}

void AppDelegate::fitActiveNoteHeightToContent() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->fitActiveNoteHeightToContent();
}

void AppDelegate::doTidyUp() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->tidyUp();
}

// Both sidebar commands are one call of the manager; the flag picks the side, true for right and
// false for left.
void AppDelegate::doSidebarRight() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->arrangeSidebar(true);
}

void AppDelegate::doSidebarLeft() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->arrangeSidebar(false);
}

void AppDelegate::doStackByColor() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->stackByColor();
}

void AppDelegate::doStackCollapsed() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->stackCollapsed();
}

void AppDelegate::doBottomStrip() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->bottomStrip();
}

void AppDelegate::doPreviousArrangement() {
    if (m_stickyWindowManager)
        m_stickyWindowManager->restorePreviousArrangement();
}

// The arguments go on as they came. An empty style or note id is not filled in here, so its
// meaning is settled by the manager.
void AppDelegate::previewAlarm(std::optional<AlarmHaloStyle> style, double seconds,
                               const std::optional<QString>& noteId) {
    if (m_stickyWindowManager)
        m_stickyWindowManager->previewAlarm(style, seconds, noteId);
}

void AppDelegate::previewFocus(const std::optional<QString>& noteId) {
    if (m_stickyWindowManager)
        m_stickyWindowManager->flashFocusOnFrontmost(noteId);
}
