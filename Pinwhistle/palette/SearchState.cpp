/*
 * Turns a query and a mode into the palette's rows. Setters of the input store it and restart one
 * timer. When that fires, refresh() recomputes the command and note lists at once and hands the
 * body search to a runner, whose result returns through the main event loop and counts only if the
 * query is still the same. The row setters emit only on a real difference. Both refresh() and an
 * accepted body result pull the selection back into range, and submit() refreshes first when rows
 * are out of date.
 */
#include "palette/SearchState.h"

#include "palette/PaletteScale.h"
#include "palette/PaletteText.h"
#include "store/AppSettings.h"
#include "store/LineBreaks.h"
#include "store/VaultManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

bool opensMinimal() {
    return AppSettings::boolean(SettingsKey::paletteOpensMinimal, false);
}

// Equal rows but for their random ids: a search that finds the same lines again keeps the
// rows (and their identities in the view) as they are.
bool sameRows(const QList<GrepResult>& a, const QList<GrepResult>& b) {
    // With both end iterators given, lists of different length compare unequal and neither is read
    // past its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const GrepResult& x, const GrepResult& y) {
                          return x.lineNumber == y.lineNumber && x.lineContent == y.lineContent &&
                                 x.matchRange == y.matchRange && sameInEveryField(x.note, y.note);
                      });
}

} // namespace

SearchState::SearchState(VaultManager& vaultManager, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_vaultManager(vaultManager)
    , m_clock(clock) {
    m_refreshTimer = m_clock.makeTimer([this] { refresh(BodySearch::onWorker); }, false);
    m_hoverTimer = m_clock.makeTimer([this] { m_suppressHover = false; }, false);
    m_runBodySearch = [](std::function<void()> task) {
        QThreadPool::globalInstance()->start(std::move(task));
    };
    // Assigned directly because nothing can be connected to the signal yet. The idle rows are thus
    // there before the first refresh.
    m_filteredCommands = idleCommands();
}

SearchState::~SearchState() = default;

// ---- Published state ----

void SearchState::setSearchText(const QString& text) {
    // The comparison must come before the assignment, and the signal after it, so that a slot
    // reading searchText() sees the new query.
    const bool changed = text != m_searchText;
    m_searchText = text;
    if (changed)
        emit searchTextChanged();
    restartRefresh();
}

void SearchState::setBrowseMode(bool browsing) {
    const bool changed = browsing != m_isBrowseMode;
    m_isBrowseMode = browsing;
    if (changed)
        emit isBrowseModeChanged();
    restartRefresh();
}

void SearchState::setHasPreviousArrangement(bool available) {
    const bool changed = available != m_hasPreviousArrangement;
    m_hasPreviousArrangement = available;
    if (changed)
        emit hasPreviousArrangementChanged();
    restartRefresh();
}

void SearchState::setSelectedIndex(int index) {
    // Only the lower end is limited here, since the rows the index refers to may still be on their
    // way. The upper end is left to clampSelection().
    index = std::max(index, 0);
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    emit selectedIndexChanged();
}

void SearchState::setFilteredNotes(QList<Note> notes) {
    if (sameInEveryField(notes, m_filteredNotes))
        return;
    m_filteredNotes = std::move(notes);
    emit filteredNotesChanged();
}

void SearchState::setGrepResults(QList<GrepResult> results) {
    if (sameRows(results, m_grepResults))
        return;
    m_grepResults = std::move(results);
    emit grepResultsChanged();
}

void SearchState::setTitleMatches(QList<Note> notes) {
    if (sameInEveryField(notes, m_titleMatches))
        return;
    m_titleMatches = std::move(notes);
    emit titleMatchesChanged();
}

void SearchState::setFilteredCommands(QList<PaletteCommand> commands) {
    if (commands == m_filteredCommands)
        return;
    m_filteredCommands = std::move(commands);
    emit filteredCommandsChanged();
}

// ---- Derived ----

bool SearchState::canCreateFromQuery() const {
    // Judged from the rows held now, so it may be true while a body search is still out. submit()
    // brings the rows up to date before it relies on this.
    return isSearchMode() && m_filteredCommands.isEmpty() && m_titleMatches.isEmpty() &&
           m_grepResults.isEmpty();
}

bool SearchState::isVaultEmpty() const {
    return m_vaultManager.notes().isEmpty();
}

int SearchState::pendingICloudCount() const {
    return m_vaultManager.pendingICloudCount();
}

int SearchState::resultCount() const {
    if (m_isBrowseMode)
        return int(m_filteredNotes.size());
    // Two commands, three titles and five body lines make 10 rows. The create row needs all three
    // lists empty, so when it is counted the total is 1.
    return int(m_filteredCommands.size() + m_titleMatches.size() + m_grepResults.size()) +
           (canCreateFromQuery() ? 1 : 0);
}

// ---- The refresh ----

void SearchState::restartRefresh() {
    // Each new assignment pushes the deadline back, so fast typing leads to one refresh after the
    // last key and not one per key.
    m_refreshTimer->start(refreshDelay);
}

QList<PaletteCommand> SearchState::offeredCommands() const {
    QList<PaletteCommand> offered;
    for (const PaletteCommand& command : allCommands()) {
        if (command.id != QLatin1String("previous_arrangement") || m_hasPreviousArrangement)
            offered.append(command);
    }
    return offered;
}

QList<PaletteCommand> SearchState::idleCommands() const {
    return opensMinimal() ? QList<PaletteCommand>() : offeredCommands();
}

QList<Note> SearchState::rankedForBrowse() const {
    return rankedNotes(m_vaultManager.notes(),
                       LineBreaks::trimmedOfSpacesAndTabs(m_searchText).toString());
}

void SearchState::refresh(BodySearch mode) {
    // submit() calls this directly, perhaps with the timer still running. Stopping it avoids a
    // second identical refresh and lets rowsArePending() turn false.
    m_refreshTimer->stop();
    if (m_isBrowseMode) {
        setFilteredNotes(rankedForBrowse());
        setGrepResults({});
        // The emptied rows belong to no query. With none recorded, going back to search mode with
        // the same text still counts as pending.
        m_bodyRowsQuery.reset();
        setTitleMatches({});
        setFilteredCommands({});
    } else {
        const QString lowered = m_searchText.toLower();
        if (lowered.isEmpty()) {
            setFilteredCommands(idleCommands());
        } else {
            QList<PaletteCommand> matching;
            for (const PaletteCommand& command : offeredCommands()) {
                if (PaletteText::containsLowered(command.name, lowered))
                    matching.append(command);
            }
            setFilteredCommands(std::move(matching));
        }
        if (!m_searchText.isEmpty()) {
            QList<Note> titles;
            for (const Note& note : m_vaultManager.notes()) {
                if (PaletteText::containsLowered(note.title, lowered)) {
                    titles.append(note);
                    // Tested right after the append, so the list stops at exactly 100 titles and
                    // the remaining notes are not looked at.
                    if (titles.size() == rowLimit)
                        break;
                }
            }
            setTitleMatches(std::move(titles));
            // The body-line rows stay those of the previous query until this search is back.
            startBodySearch(m_searchText, mode);
        } else {
            setTitleMatches({});
            setGrepResults({});
            m_bodyRowsQuery = QString();
        }
        setFilteredNotes({});
    }
    clampSelection();
}

void SearchState::clampSelection() {
    // The inner max covers an empty list: with no rows the index becomes 0, not −1. An index of 7
    // with three rows left becomes 2.
    setSelectedIndex(std::min(m_selectedIndex, std::max(0, resultCount() - 1)));
}

void SearchState::startBodySearch(const QString& text, BodySearch mode) {
    const QList<Note> notes = m_vaultManager.notes(); // shares the store's list
    // submit() needs the rows before it goes on, so here the search runs and is applied before the
    // return, without counting as in flight.
    if (mode == BodySearch::onThisThread) {
        applyBodySearch(text, grepMatches(text, notes));
        return;
    }
    ++m_bodySearchesInFlight;
    // The model may be gone when the result is back; then the result is dropped.
    QPointer<SearchState> model(this);
    // The lambda holds copies. `text` refers to m_searchText itself when refresh() calls, and the
    // worker must not read that while the user types. The guarded pointer is only carried through
    // the worker and is tested back on the main thread.
    m_runBodySearch([model, text, notes] {
        QList<GrepResult> found = grepMatches(text, notes);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return; // the process is ending
        // The application object is the target because the model may already be destroyed when the
        // worker gets here. Queuing runs the inner lambda on the application's thread, where the
        // model may be touched.
        QMetaObject::invokeMethod(
            app,
            [model, text, found = std::move(found)] {
                if (!model)
                    return;
                // Lowered before the result is judged, so an outdated result that gets dropped
                // still ends its count.
                --model->m_bodySearchesInFlight;
                model->applyBodySearch(text, found);
            },
            Qt::QueuedConnection);
    });
}

void SearchState::applyBodySearch(const QString& text, const QList<GrepResult>& results) {
    // Only the search of the query as it stands now counts; searches are never cancelled, so
    // an older one may come back after a newer one.
    if (m_isBrowseMode || m_searchText != text)
        return;
    setGrepResults(results.mid(0, rowLimit));
    // Recorded even when the rows turn out equal and no signal is sent, otherwise the query would
    // stay pending.
    m_bodyRowsQuery = text;
    clampSelection();
}

bool SearchState::rowsArePending() const {
    // A running timer means that some input has not been refreshed yet. The second test covers the
    // time after that refresh, while the worker is still searching.
    if (m_refreshTimer->isActive())
        return true;
    return !m_isBrowseMode && !m_searchText.isEmpty() && m_bodyRowsQuery != m_searchText;
}

void SearchState::setBodySearchRunner(BodySearchRunner runner) {
    m_runBodySearch = std::move(runner);
}

// ---- Operations ----

void SearchState::enterBrowseMode() {
    // The mode changes first, so slots of searchTextChanged() already see browse mode. The list is
    // then filled here to avoid showing old rows for 100 ms; the restarted timer computes it once
    // more.
    setBrowseMode(true);
    setSearchText(QString());
    setSelectedIndex(0);
    setFilteredNotes(rankedNotes(m_vaultManager.notes(), QString()));
}

void SearchState::exitBrowseMode() {
    setBrowseMode(false);
    setSearchText(QString());
    setSelectedIndex(0);
}

void SearchState::toggleBrowseMode() {
    if (m_isBrowseMode)
        exitBrowseMode();
    else
        enterBrowseMode();
}

void SearchState::zoom(int steps) {
    const double now = PaletteScale::current();
    const double next = PaletteScale::stepped(now, steps);
    // A step that leaves the scale unchanged is neither stored nor reported. Zero steps pass
    // through even then, so a return to normal size always reaches the callback.
    if (steps != 0 && next == now)
        return;
    AppSettings::setValue(SettingsKey::paletteScale, next);
    if (onScaleChanged)
        onScaleChanged();
}

void SearchState::reset() {
    // The setters restart the timer, but the lists are also reset below so that the palette does
    // not open with the rows of its last use. A late body result for an earlier query fails the
    // text check and is dropped.
    setSearchText(QString());
    setBrowseMode(false);
    setSelectedIndex(0);
    setFilteredNotes({});
    setGrepResults({});
    m_bodyRowsQuery = QString();
    setTitleMatches({});
    setFilteredCommands(idleCommands());
    // The value itself means nothing; the flip and its signal are the request.
    m_focusTrigger = !m_focusTrigger;
    emit focusTriggerChanged();
}

void SearchState::submit() {
    if (rowsArePending())
        refresh(BodySearch::onThisThread);
    // The callbacks get copies: what they set off may change these lists.
    const QString query = m_searchText;
    // Read after the refresh, which may have clamped the selection to a shorter list.
    const qsizetype index = m_selectedIndex;
    if (m_isBrowseMode) {
        if (index < m_filteredNotes.size() && onNoteSelected)
            onNoteSelected(Note(m_filteredNotes[index]));
        return;
    }
    // The index is reduced list by list. With two commands, three titles and five body lines, row
    // 6 becomes 4 after the commands and 1 after the titles, which is the second body line.
    qsizetype i = index;
    if (i < m_filteredCommands.size()) {
        if (onExecuteCommand)
            onExecuteCommand(QString(m_filteredCommands[i].id));
        return;
    }
    i -= m_filteredCommands.size();
    if (i < m_titleMatches.size()) {
        if (onNoteSelected)
            onNoteSelected(Note(m_titleMatches[i]));
        return;
    }
    i -= m_titleMatches.size();
    if (i < m_grepResults.size()) {
        const GrepResult result = m_grepResults[i];
        if (onNoteSelectedAtLine)
            onNoteSelectedAtLine(result.note, result.lineNumber, query);
        return;
    }
    if (canCreateFromQuery() && onCreateNoteWithTitle)
        onCreateNoteWithTitle(query);
}

void SearchState::selectNote(const Note& note) {
    if (onNoteSelected)
        onNoteSelected(note);
}

void SearchState::moveSelectionUp() {
    if (m_selectedIndex > 0)
        setSelectedIndex(m_selectedIndex - 1);
    // Raised even when the selection could not move, so the view brings the selected row back into
    // sight if it was scrolled away.
    ++m_scrollToken;
    emit scrollTokenChanged();
    suppressHoverBriefly();
}

void SearchState::moveSelectionDown() {
    // With no rows the limit is −1, so the index stays at 0.
    if (m_selectedIndex < resultCount() - 1)
        setSelectedIndex(m_selectedIndex + 1);
    ++m_scrollToken;
    emit scrollTokenChanged();
    suppressHoverBriefly();
}

void SearchState::suppressHoverBriefly() {
    m_suppressHover = true;
    // Each further move starts the 300 ms again, so a held arrow key keeps hover off until after
    // its last repeat.
    m_hoverTimer->start(hoverSuppression);
}

void SearchState::deleteSelected() {
    if (!m_isBrowseMode || m_selectedIndex >= m_filteredNotes.size())
        return;
    deleteNote(m_filteredNotes[m_selectedIndex]);
}

void SearchState::deleteNote(const Note& note) {
    if (!m_isBrowseMode)
        return;
    // A copy: the callback and the store may change the list the reference points into.
    const Note doomed = note;
    if (onNoteDeleted)
        onNoteDeleted(doomed);
    // When the app shell's deletion already trashed the file, this finds none and changes
    // nothing, so the store's undo record stays that of this note.
    m_vaultManager.deleteNote(doomed);
    // Rebuilt at once, without waiting for the timer. The index is kept, so the note after the
    // deleted one moves under the selection; after the last row it may point one past the end,
    // which submit() and deleteSelected() check for.
    setFilteredNotes(rankedForBrowse());
}

void SearchState::undoDelete() {
    if (!m_isBrowseMode)
        return;
    const std::optional<Note> restored = m_vaultManager.undoDelete();
    if (!restored)
        return;
    setFilteredNotes(rankedForBrowse());
    for (qsizetype i = 0; i < m_filteredNotes.size(); ++i) {
        // The note is looked up by filename because its place in the ranking may have changed. If
        // the current filter leaves it out, the selection stays where it was.
        if (m_filteredNotes[i].filename == restored->filename) {
            setSelectedIndex(int(i));
            break;
        }
    }
}

void SearchState::revealInFinder(const Note& note) {
    m_vaultManager.revealInFinder(note);
}

void SearchState::close() {
    if (onClose)
        onClose();
}
