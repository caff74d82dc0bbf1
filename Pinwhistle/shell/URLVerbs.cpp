/*
 * Maps the verb of an incoming URL to an action on the app delegate. handleURL parses the text,
 * logs it and runs the first row of the table whose verb is equal. Each row receives the delegate
 * and the request when it runs, so the table itself holds no app state. Rows that take values read
 * them from the request, and the others ignore whatever was sent along.
 */
#include "shell/AppDelegate.h"

#include "palette/SearchWindowController.h"
#include "shell/URLScheme.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"
#include "windows/StickyWindowManager.h"

namespace {

using Request = URLRequest;

// A row whose verb takes no values.
AppDelegate::URLVerb plain(const char* verb, void (AppDelegate::*action)()) {
    return {QLatin1String(verb), [action](AppDelegate& app, const Request&) { (app.*action)(); }};
}

} // namespace

// The table is built at the first call and kept for the life of the process. A new verb needs only
// a new row here, but its name must not repeat an earlier one, since handleURL stops at the first
// match.
const QList<AppDelegate::URLVerb>& AppDelegate::urlVerbs() {
    static const QList<URLVerb> verbs{
        {QStringLiteral("new"),
         [](AppDelegate& app, const Request& request) { app.createNewNote(request.color()); }},
        {QStringLiteral("paste"),
         [](AppDelegate& app, const Request& request) {
             // A missing or unknown colour name arrives as no colour; the note is still made.
             app.createNoteFromClipboard(request.color());
         }},
        plain("search", &AppDelegate::toggleSearch),
        plain("palette", &AppDelegate::toggleSearch),
        {QStringLiteral("browse"),
         [](AppDelegate& app, const Request&) {
             if (SearchWindowController* palette = app.searchWindowController())
                 palette->showBrowse();
         }},
        plain("toggle", &AppDelegate::toggleVisibility),
        {QStringLiteral("show"),
         [](AppDelegate& app, const Request&) {
             // toggleVisibility only flips the state, so "show" and "hide" test it first. That
             // makes them repeatable: a second "show" changes nothing.
             if (app.notesHidden())
                 app.toggleVisibility();
         }},
        {QStringLiteral("hide"),
         [](AppDelegate& app, const Request&) {
             if (!app.notesHidden())
                 app.toggleVisibility();
         }},
        {QStringLiteral("open"),
         [](AppDelegate& app, const Request& request) {
             VaultManager* store = app.vaultManager();
             StickyWindowManager* windows = app.stickyWindowManager();
             // The store finds the note and the window manager shows it, so both must exist.
             // vaultPathChanged destroys them and makes them anew, and a URL handled between the
             // two does nothing.
             if (!store || !windows)
                 return;
             if (const std::optional<Note> note = URLValues::noteToOpen(request, store->notes()))
                 windows->showWindow(*note);
         }},
        {QStringLiteral("preview-alarm"),
         [](AppDelegate& app, const Request& request) {
             const std::optional<QString> style = request.value(QStringLiteral("style"));
             // Each value falls back on its own: with "seconds=abc" and no style, the preview is
             // asked for with no style and 6 seconds. The note value is passed on unchecked, or as
             // none.
             app.previewAlarm(
                 style ? alarmHaloStyle(*style) : std::nullopt,
                 URLValues::alarmPreviewSeconds(request.value(QStringLiteral("seconds"))),
                 request.value(QStringLiteral("note")));
         }},
        {QStringLiteral("preview-focus"),
         [](AppDelegate& app, const Request& request) {
             app.previewFocus(request.value(QStringLiteral("note")));
         }},
        plain("tidy", &AppDelegate::doTidyUp),
        plain("sidebar-right", &AppDelegate::doSidebarRight),
        plain("sidebar-left", &AppDelegate::doSidebarLeft),
        plain("stack-color", &AppDelegate::doStackByColor),
        plain("stack-collapsed", &AppDelegate::doStackCollapsed),
        plain("bottom-strip", &AppDelegate::doBottomStrip),
        plain("previous-arrangement", &AppDelegate::doPreviousArrangement),
        plain("collapse-all", &AppDelegate::collapseAllWindows),
        plain("expand-all", &AppDelegate::expandAllWindows),
        plain("fit-height", &AppDelegate::fitActiveNoteHeightToContent),
        plain("float", &AppDelegate::toggleFloatOnTop),
        plain("preferences", &AppDelegate::openPreferences),
    };
    return verbs;
}

void AppDelegate::handleURL(const QString& url) {
    const std::optional<URLRequest> request = URLRequest::parse(url);
    if (!request)
        return;
    // Logging comes after parsing, so text that is not a valid request leaves no entry, while a
    // valid URL with an unknown verb does.
    DiagnosticLog::shared().append(QStringLiteral("URL received: ") + url, QStringLiteral("app"));
    for (const URLVerb& verb : urlVerbs()) {
        // The comparison is exact, so "New" or an empty verb matches no row and the call ends
        // without any action.
        if (verb.verb == request->verb) {
            verb.run(*this, *request);
            return;
        }
    }
}
