#pragma once

#include "palette/GrepResult.h"
#include "palette/PaletteCommand.h"
#include "platform/Clock.h"
#include "store/Note.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VaultManager;

// The command palette's model: the query, the mode (idle, search or browse), the rows the
// palette shows and the selected one, and a few signals for its view. It recomputes its rows
// from the query 100 ms after the last assignment, runs the body-text search off the main
// thread, and turns the user's choice of a row into exactly one of its callbacks; it never
// opens windows, creates notes or runs commands itself.
//
// Rows. In browse mode row i is filteredNotes()[i]. Otherwise the rows are, in this order,
// the command rows, the title matches, the body-line matches and, only while
// canCreateFromQuery(), one row that creates a note from the query. Selection, resultCount()
// and submit() all use this one order, and so must the view.
//
// Published values announce each real change with their signal. Every assignment of the
// query, the mode or hasPreviousArrangement, an equal one included, restarts the refresh
// timer (refreshTimer()); until it fires the rows may still be those of the previous query.
// Main thread only.
class SearchState : public QObject {
    Q_OBJECT

public:
    static constexpr Clock::Milliseconds refreshDelay{100};
    static constexpr Clock::Milliseconds hoverSuppression{300};
    // Title matches, published body-line matches and the browse list hold at most this many.
    static constexpr int rowLimit = 100;

    // Runs a body search; by default on a worker of the global thread pool. The task is
    // self-contained (it owns a copy of the notes) and reports back on the main thread.
    using BodySearchRunner = std::function<void(std::function<void()> task)>;

    explicit SearchState(VaultManager& vaultManager, Clock& clock = Clock::system(),
                         QObject* parent = nullptr);
    ~SearchState() override;

    // ---- Published state ----

    // The query exactly as typed; never trimmed in place.
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // The ranked browse list (browse mode only).
    const QList<Note>& filteredNotes() const { return m_filteredNotes; }
    // Body lines that contain the query (search mode only).
    const QList<GrepResult>& grepResults() const { return m_grepResults; }
    // Notes whose title contains the query, in the store's order (search mode only).
    const QList<Note>& titleMatches() const { return m_titleMatches; }
    const QList<PaletteCommand>& filteredCommands() const { return m_filteredCommands; }
    // Never negative; may lie past the last row (submit() and deleteSelected() then do
    // nothing). The view sets it when the pointer enters a row, unless suppressHover().
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // Flipped to ask the view to put the keyboard focus into the query field.
    bool focusTrigger() const { return m_focusTrigger; }
    bool isBrowseMode() const { return m_isBrowseMode; }
    // Whether the note windows have a layout to return to; gates "previous_arrangement".
    bool hasPreviousArrangement() const { return m_hasPreviousArrangement; }
    void setHasPreviousArrangement(bool available);
    // Raised by every keyboard move of the selection; the view scrolls the selected row into
    // view on each change.
    int scrollToken() const { return m_scrollToken; }
    // True for a moment after each keyboard move: the row under the pointer must not take the
    // selection meanwhile.
    bool suppressHover() const { return m_suppressHover; }

    // ---- Derived ----

    bool isSearchMode() const { return !m_searchText.isEmpty() && !m_isBrowseMode; }
    bool isIdle() const { return m_searchText.isEmpty() && !m_isBrowseMode; }
    bool canCreateFromQuery() const;
    bool isVaultEmpty() const;
    int pendingICloudCount() const;
    int resultCount() const;

    // ---- Callbacks, set by the palette window's controller; any may stay unset ----

    std::function<void(const Note&)> onNoteSelected;
    // The note, the 1-based line number and the query as typed.
    std::function<void(const Note&, int, const std::optional<QString>&)> onNoteSelectedAtLine;
    std::function<void()> onClose;
    // Called before the palette deletes the note from the store.
    std::function<void(const Note&)> onNoteDeleted;
    // A command row was chosen: its id.
    std::function<void(const QString&)> onExecuteCommand;
    // The create row was chosen: the query as typed, untrimmed.
    std::function<void(const QString&)> onCreateNoteWithTitle;
    // The view reports the height it wants; the model only keeps the callback.
    std::function<void(double)> onDesiredHeight;
    // zoom() changed the palette size step.
    std::function<void()> onScaleChanged;

    // ---- The command table, ranking and body search (pure) ----

    // The sixteen commands in row order.
    static const QList<PaletteCommand>& allCommands();
    static QList<FooterHint> footerHints(bool isBrowseMode);

    // Lower is better: 0 the title contains the pattern; 1 to 49 the title holds its
    // characters in order (the edit distance, capped); 50 a tag does; 100 the body contains
    // it; none otherwise. `pattern` is already lower-cased.
    static std::optional<int> score(const Note& note, const QString& pattern);
    // At most rowLimit notes: for an empty query the newest created first; otherwise the
    // notes that score, best first, then the later modified, then in the given order.
    static QList<Note> rankedNotes(const QList<Note>& notes, const QString& query);
    // Every body line that contains the query ignoring case, one result per line (its first
    // occurrence), lines in order, notes in the given order; lines that begin with "#" after
    // blanks are skipped. Unlimited; any thread.
    static QList<GrepResult> grepMatches(const QString& query, const QList<Note>& notes);

    // ---- Operations ----

    // Browse mode with an empty filter; the list of the newest created notes at once.
    void enterBrowseMode();
    // Back to the idle palette.
    void exitBrowseMode();
    // The palette size step: +1 larger, -1 smaller, 0 back to normal (always reported).
    void zoom(int steps);
    void toggleBrowseMode();
    // Before every show: idle, nothing selected, focus requested.
    void reset();
    // Acts on the selected row. When the rows are not yet those of the current query (a
    // refresh or its body search pending), they are brought up to date first.
    void submit();
    void selectNote(const Note& note);
    // Neither wraps; both raise scrollToken and suppress hover briefly, also at the ends.
    void moveSelectionUp();
    void moveSelectionDown();
    // Browse mode only: deletes the selected or the given note through the store, with one
    // step of undo.
    void deleteSelected();
    void deleteNote(const Note& note);
    void undoDelete();
    void revealInFinder(const Note& note);
    void close();

    // ---- Observation and injection (tests, the developer harness) ----

    // The one debounce timer and the hover timer, read but never driven from outside.
    const Clock::Timer& refreshTimer() const { return *m_refreshTimer; }
    const Clock::Timer& hoverTimer() const { return *m_hoverTimer; }
    // Body searches started whose result has not come back.
    int bodySearchesInFlight() const { return m_bodySearchesInFlight; }
    void setBodySearchRunner(BodySearchRunner runner);

signals:
    void searchTextChanged();
    void filteredNotesChanged();
    void grepResultsChanged();
    void titleMatchesChanged();
    void filteredCommandsChanged();
    void selectedIndexChanged();
    void focusTriggerChanged();
    void isBrowseModeChanged();
    void hasPreviousArrangementChanged();
    void scrollTokenChanged();

private:
    enum class BodySearch { onWorker, onThisThread };

    void setBrowseMode(bool browsing);
    void restartRefresh();
    void refresh(BodySearch mode);
    void startBodySearch(const QString& text, BodySearch mode);
    void applyBodySearch(const QString& text, const QList<GrepResult>& results);
    bool rowsArePending() const;
    QList<PaletteCommand> idleCommands() const;
    QList<PaletteCommand> offeredCommands() const;
    QList<Note> rankedForBrowse() const;
    void clampSelection();
    void suppressHoverBriefly();

    void setFilteredNotes(QList<Note> notes);
    void setGrepResults(QList<GrepResult> results);
    void setTitleMatches(QList<Note> notes);
    void setFilteredCommands(QList<PaletteCommand> commands);

    VaultManager& m_vaultManager;
    Clock& m_clock;

    QString m_searchText;
    QList<Note> m_filteredNotes;
    QList<GrepResult> m_grepResults;
    QList<Note> m_titleMatches;
    QList<PaletteCommand> m_filteredCommands;
    int m_selectedIndex = 0;
    bool m_focusTrigger = false;
    bool m_isBrowseMode = false;
    bool m_hasPreviousArrangement = false;
    int m_scrollToken = 0;
    bool m_suppressHover = false;

    std::unique_ptr<Clock::Timer> m_refreshTimer;
    std::unique_ptr<Clock::Timer> m_hoverTimer;
    BodySearchRunner m_runBodySearch;
    int m_bodySearchesInFlight = 0;
    // The query whose body search the body-line rows hold; none once browsing emptied them.
    // A submit() whose query differs runs that search first, so that Return right after
    // typing never acts on the previous query's rows.
    std::optional<QString> m_bodyRowsQuery;
};
