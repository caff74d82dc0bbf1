/*
 * Fills a scroll area with rows, headers, dividers and hints, and keeps it in step with a
 * SearchState. Changes to the content are gathered into one deferred rebuild, which reuses widgets
 * by id, refills the column for the current content, then applies the selection and lays it out. A
 * selection change skips the rebuild, since restyling and measuring the rows is enough. Hovers and
 * clicks go back to the state as row indexes, so the order in which rows are added must agree with
 * the state's own numbering. A scroll token brings the selected row to the middle with a timed
 * animation.
 */
#include "palette/PaletteList.h"

#include "palette/CommandRow.h"
#include "palette/CreateNoteRow.h"
#include "palette/EmptyStates.h"
#include "palette/GrepResultRow.h"
#include "palette/NoteRow.h"
#include "palette/PaletteInk.h"
#include "palette/PaletteScale.h"
#include "palette/PaletteStyle.h"
#include "palette/SearchState.h"
#include "palette/SearchView.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A section's header bar: symbol, title and "(count)" in the meta ink on a faint accent.
class SectionHeader : public QWidget {
public:
    SectionHeader(const QString& title, const QString& icon, int count, QWidget* parent)
        : QWidget(parent)
        , m_title(title)
        , m_icon(icon)
        , m_count(count) {
        setAccessibleName(text());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setCount(int count) {
        m_count = count;
        // The accessible name must follow the count by hand, as the text is painted and not held
        // by a label.
        setAccessibleName(text());
        update();
    }
    QString text() const { return m_title + QStringLiteral(" (") + QString::number(m_count) + ')'; }
    QSize sizeHint() const override {
        const double s = PaletteScale::environment(this);
        const double line = std::max(9 * s, PaletteStyle::lineHeight(10 * s, QFont::DemiBold));
        // The 10 s are the 5 s of padding above and below that paintEvent takes off again. The
        // width is 0 because the column's width comes from the viewport.
        return {0, int(std::ceil(line + 10 * s))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double s = PaletteScale::environment(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), PaletteStyle::accent(0.06));
        painter.fillRect(QRectF(0, height() - 1, width(), 1),
                         PaletteStyle::primary(palette(), 0.09));
        const QRectF content = QRectF(rect()).adjusted(14 * s, 5 * s, -14 * s, -5 * s);
        const QColor meta = PaletteInk::meta(palette());
        PaletteStyle::paintSymbol(painter, m_icon,
                                  QRectF(content.x(), content.y(), 9 * s, content.height()), 9 * s,
                                  meta);
        double x = content.x() + 9 * s + 4 * s;
        // paintLine returns how far the title reached, which places the count right behind it.
        x += PaletteStyle::paintLine(painter,
                                     QRectF(x, content.y(), content.right() - x, content.height()),
                                     m_title, PaletteStyle::font(10 * s, QFont::DemiBold), meta);
        x += 4 * s;
        PaletteStyle::paintLine(
            painter, QRectF(x, content.y(), content.right() - x, content.height()),
            QStringLiteral("(%1)").arg(m_count), PaletteStyle::font(10 * s), meta);
    }

private:
    QString m_title;
    QString m_icon;
    int m_count;
};

// A line one pixel high at every scale; its colour is read from the palette at each paint.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), PaletteStyle::primary(palette(), 0.1));
    }
};

// A symbol and a line of 10 s text in the meta ink, padded 9 s × 8 s.
class Hint : public QWidget {
public:
    Hint(const QString& icon, const QString& text, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_text(text) {
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Lets a reused hint show a new text. The height doesn't depend on the text, so a repaint is
    // enough.
    void setText(const QString& text) {
        m_text = text;
        setAccessibleName(text);
        update();
    }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override {
        const double s = PaletteScale::environment(this);
        return {0, int(std::ceil(std::max(10 * s, PaletteStyle::lineHeight(10 * s)) + 16 * s))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double s = PaletteScale::environment(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF content = QRectF(rect()).adjusted(9 * s, 8 * s, -9 * s, -8 * s);
        const QColor meta = PaletteInk::meta(palette());
        PaletteStyle::paintSymbol(painter, m_icon,
                                  QRectF(content.x(), content.y(), 10 * s, content.height()),
                                  10 * s, meta);
        const double x = content.x() + 10 * s + 5 * s;
        PaletteStyle::paintLine(painter,
                                QRectF(x, content.y(), content.right() - x, content.height()),
                                m_text, PaletteStyle::font(10 * s), meta);
    }

private:
    QString m_icon;
    QString m_text;
};

QString icloudText(int pending) {
    return QString::number(pending) +
           (pending == 1 ? QStringLiteral(" note") : QStringLiteral(" notes")) +
           QStringLiteral(" downloading from iCloud…");
}

} // namespace

PaletteList::PaletteList(SearchState& state, Clock& clock, QWidget* parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_clock(clock)
    , m_column(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // relayout() sizes the column itself; with a resizable widget the scroll area would do so too.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(m_column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Keeps the layout from forcing a minimum size on the column, which relayout() resizes freely.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The scroll area takes ownership of the column here.
    setWidget(m_column);
    m_scrollTimer = m_clock.makeTimer(
        [this] {
            const double now = m_clock.uptime();
            // The value is applied before the check for the end, so the last tick still puts the
            // bar at its final position.
            verticalScrollBar()->setValue(int(std::lround(m_scroll.value(now))));
            if (!m_scroll.isRunning(now))
                m_scrollTimer->stop();
        },
        true, Clock::Precision::Precise);

    // The layout follows the selection because a selected row can be taller: a note row shows its
    // peek lines below the title then.
    connect(&m_state, &SearchState::selectedIndexChanged, this, [this] {
        applySelection();
        relayout();
    });
    connect(&m_state, &SearchState::scrollTokenChanged, this, &PaletteList::scrollToSelection);
    // One edit of the query can raise several of these signals; scheduleRebuild() turns them into
    // a single build.
    for (auto signal : {&SearchState::filteredNotesChanged, &SearchState::grepResultsChanged,
                        &SearchState::titleMatchesChanged, &SearchState::filteredCommandsChanged,
                        &SearchState::searchTextChanged, &SearchState::isBrowseModeChanged})
        connect(&m_state, signal, this, &PaletteList::scheduleRebuild);
    // The first build is immediate, so the list has its entries as soon as it is constructed.
    rebuild();
}

PaletteList::~PaletteList() = default;

void PaletteList::setContent(Content content) {
    if (content == m_content)
        return;
    m_content = content;
    scheduleRebuild();
}

void PaletteList::scheduleRebuild() {
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // The zero delay lets the current event finish first, so a click handler that changes the
    // state doesn't have its row rebuilt under it.
    m_clock.singleShot(this, Clock::Milliseconds(0), [this] {
        // A direct rebuild() in the meantime clears the flag, and this call then has nothing left
        // to do.
        if (m_rebuildPending)
            rebuild();
    });
}

// Appends the widget for an id to the column, reusing the one the last build had under that id and
// calling make otherwise. Callers cast the result statically, so an id prefix must stand for one
// widget class. A reused widget still holds its old values, which is why callers set them again
// afterwards.
QWidget* PaletteList::take(const QString& id, const std::function<QWidget*()>& make) {
    QWidget* widget = nullptr;
    // The map holds guarded pointers; one whose widget has been destroyed is null and counts as
    // not found.
    if (const auto found = m_previous.find(id); found != m_previous.end() && found.value()) {
        widget = found.value();
        // What stays in the map is removed at the end of rebuild(), so a widget in use must leave
        // it.
        m_previous.erase(found);
    } else {
        widget = make();
        widget->setParent(m_column);
    }
    m_entries.push_back({id, widget});
    static_cast<QVBoxLayout*>(m_column->layout())->addWidget(widget);
    return widget;
}

void PaletteList::addRow(PaletteRow* row, int index) {
    // The index is captured by value and the callback replaced at every build, since a reused row
    // may have moved. Leaving a row does nothing, so the last one hovered stays selected.
    row->onHover = [this, index](bool entered) {
        if (entered && !m_state.suppressHover())
            m_state.setSelectedIndex(index);
    };
}

void PaletteList::addDivider() {
    // Numbers restart at 0 with each build, so the third divider reuses the third of the build
    // before.
    take(QStringLiteral("divider:%1").arg(m_dividers++), [this] { return new Divider(m_column); });
}

void PaletteList::addHeader(const QString& title, const QString& icon, int count) {
    // The id leaves out the count, so a header survives a change in the number of matches and just
    // gets the new one.
    auto* header = static_cast<SectionHeader*>(take(QStringLiteral("header:") + title, [&] {
        return new SectionHeader(title, icon, count, m_column);
    }));
    header->setCount(count);
}

void PaletteList::addTruncationHint(qsizetype count) {
    // A list of exactly rowLimit entries gets the hint too, as the count can't tell a full list
    // from a shortened one.
    if (count < SearchState::rowLimit)
        return;
    // Notes and content can both be cut in one build; the number of entries so far keeps their two
    // ids apart.
    take(QStringLiteral("hint:truncated:%1").arg(m_entries.size()), [this] {
        return new Hint(
            QStringLiteral("info.circle.fill"),
            QStringLiteral("Showing first %1. Type to narrow").arg(SearchState::rowLimit),
            m_column);
    });
}

void PaletteList::addICloudHint(int pending) {
    if (pending <= 0)
        return;
    auto* hint = static_cast<Hint*>(take(QStringLiteral("hint:icloud"), [&] {
        return new Hint(QStringLiteral("icloud.and.arrow.down"), icloudText(pending), m_column);
    }));
    hint->setText(icloudText(pending));
}

// Adds commands, title matches, content lines and the create row, in that order, under one running
// index. Headers, dividers and hints take no index: with 2 commands and 3 titles, the first
// content line has index 5. Absent sections leave no gap.
void PaletteList::buildUnified() {
    const QString& query = m_state.searchText();
    int index = 0;
    const auto& commands = m_state.filteredCommands();
    if (!commands.isEmpty()) {
        // Without a query the commands stand alone, with no header above them.
        if (!query.isEmpty())
            addHeader(QStringLiteral("Commands"), QStringLiteral("command"), int(commands.size()));
        for (const PaletteCommand& command : commands) {
            auto* row = static_cast<CommandRow*>(
                take(command.rowID(), [&] { return new CommandRow(command, m_column); }));
            row->setCommand(command);
            addRow(row, index);
            row->onClick = [this, index] {
                // submit() is given no row, so the selection has to be set before it.
                m_state.setSelectedIndex(index);
                m_state.submit();
            };
            m_rowIndex.insert(command.rowID(), index++);
        }
    }
    const auto& titles = m_state.titleMatches();
    if (!titles.isEmpty()) {
        if (!commands.isEmpty())
            addDivider();
        addHeader(QStringLiteral("Notes"), QStringLiteral("doc.text"), int(titles.size()));
        for (qsizetype i = 0; i < titles.size(); ++i) {
            const Note& note = titles[i];
            const QString id = QStringLiteral("title:") + note.filename;
            auto* row = static_cast<NoteRow*>(
                take(id, [&] { return new NoteRow(note, query, m_clock, m_column); }));
            row->setValues(note, query);
            addRow(row, index);
            // The note is captured as a copy, so the click opens the note this row shows even if
            // the state has replaced its list since.
            row->onClick = [this, index, note] {
                m_state.setSelectedIndex(index);
                if (m_state.onNoteSelected)
                    m_state.onNoteSelected(note);
            };
            m_rowIndex.insert(id, index++);
            // Dividers stand between rows; the one after the last row is left to the next section,
            // if there is one.
            if (i + 1 < titles.size())
                addDivider();
        }
        addTruncationHint(titles.size());
    }
    const auto& lines = m_state.grepResults();
    if (!lines.isEmpty()) {
        if (!commands.isEmpty() || !titles.isEmpty())
            addDivider();
        addHeader(QStringLiteral("Content"), QStringLiteral("text.magnifyingglass"),
                  int(lines.size()));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const GrepResult& result = lines[i];
            const QString id = QStringLiteral("grep:") + SearchView::uuidText(result.id);
            auto* row = static_cast<GrepResultRow*>(
                take(id, [&] { return new GrepResultRow(result, query, m_clock, m_column); }));
            row->setValues(result, query);
            addRow(row, index);
            row->onClick = [this, index] {
                m_state.setSelectedIndex(index);
                m_state.submit();
            };
            m_rowIndex.insert(id, index++);
            if (i + 1 < lines.size())
                addDivider();
        }
        addTruncationHint(lines.size());
    }
    // The create row comes last, so its presence doesn't shift the index of any other row.
    if (m_state.canCreateFromQuery()) {
        auto* row = static_cast<CreateNoteRow*>(
            take(QStringLiteral("create"), [&] { return new CreateNoteRow(query, m_column); }));
        row->setQuery(query);
        addRow(row, index);
        row->onClick = [this, index] {
            m_state.setSelectedIndex(index);
            m_state.submit();
        };
        m_rowIndex.insert(QStringLiteral("create"), index++);
    }
    addICloudHint(m_state.pendingICloudCount());
}

void PaletteList::buildBrowse() {
    const auto& notes = m_state.filteredNotes();
    const int pending = m_state.pendingICloudCount();
    if (notes.isEmpty()) {
        // The pending count is part of both ids because it is handed over at construction alone: a
        // new count makes a new view instead of keeping the old number.
        if (!m_state.isVaultEmpty())
            take(QStringLiteral("noResults:%1").arg(pending),
                 [&] { return new NoResultsView(pending, m_clock, m_column); });
        else
            take(QStringLiteral("emptyVault:%1").arg(pending),
                 [&] { return new EmptyVaultView(pending, m_clock, m_column); });
        // No iCloud hint follows, as either view has been given the pending count itself.
        return;
    }
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const Note& note = notes[i];
        const QString id = QStringLiteral("note:") + note.filename;
        auto* row = static_cast<NoteRow*>(
            take(id, [&] { return new NoteRow(note, std::nullopt, m_clock, m_column); }));
        row->setValues(note, std::nullopt);
        // Browse rows are the sole indexed entries here, so the index is the note's position in
        // the filtered list.
        const int index = int(i);
        addRow(row, index);
        const auto open = [this, index, note] {
            m_state.setSelectedIndex(index);
            if (m_state.onNoteSelected)
                m_state.onNoteSelected(note);
        };
        row->onClick = open;
        row->onOpen = open;
        row->onRevealInFinder = [this, note] { m_state.revealInFinder(note); };
        row->onDelete = [this, note] { m_state.deleteNote(note); };
        m_rowIndex.insert(id, index);
        // The last note is recognised by its filename, the same identity the row ids rest on.
        if (note.filename != notes.last().filename)
            addDivider();
    }
    addTruncationHint(notes.size());
    addICloudHint(pending);
}

void PaletteList::rebuild() {
    m_rebuildPending = false;
    auto* layout = static_cast<QVBoxLayout*>(m_column->layout());
    // Widgets of the last build are filed by id for take() to pick from.
    m_previous.clear();
    for (const Entry& entry : m_entries) {
        if (entry.widget)
            m_previous.insert(entry.id, entry.widget);
    }
    // takeAt() hands over the layout item, which must be deleted here; the widget it refers to
    // lives on.
    while (layout->count() > 0)
        delete layout->takeAt(0);
    m_entries.clear();
    m_rowIndex.clear();
    m_dividers = 0;
    switch (m_content) {
    case Content::unified:
        buildUnified();
        break;
    case Content::browse:
        buildBrowse();
        break;
    case Content::emptyVault: {
        const int pending = m_state.pendingICloudCount();
        take(QStringLiteral("emptyVault:%1").arg(pending),
             [&] { return new EmptyVaultView(pending, m_clock, m_column); });
        break;
    }
    }
    // What is no longer shown goes once the current event is over: a row may be the one whose
    // click or menu caused this build.
    for (const QPointer<QWidget>& gone : std::as_const(m_previous)) {
        if (gone) {
            // Deletion waits for the event loop, so the widget is hidden now to keep it from being
            // drawn among the new rows.
            gone->hide();
            gone->deleteLater();
        }
    }
    m_previous.clear();
    // A child added to a parent that is already visible stays hidden until it is shown.
    for (const Entry& entry : m_entries)
        entry.widget->show();
    // The selection comes before the layout because it can change the height of rows.
    applySelection();
    relayout();
}

void PaletteList::applySelection() {
    const QString selected = SearchView::selectedRowID(m_state);
    for (const Entry& entry : m_entries) {
        // Headers, dividers and hints fail this cast and are passed over.
        if (auto* row = qobject_cast<PaletteRow*>(entry.widget.data()))
            row->setSelected(entry.id == selected);
    }
}

void PaletteList::relayout() {
    QLayout* layout = m_column->layout();
    // Drops the cached size hints, so rows whose height has changed are measured again.
    layout->invalidate();
    const int height = layout->sizeHint().height();
    m_column->resize(viewport()->width(), height);
    // Places the rows at once and not at the next layout event, so scrollToSelection() can read
    // their positions right after.
    layout->activate();
    // A listener may resize the list in answer, which leads back here through resizeEvent(). The
    // height is stored before the signal, so that second pass finds it unchanged and the round
    // ends.
    if (height != m_contentHeight) {
        m_contentHeight = height;
        emit contentHeightChanged(height);
    }
}

void PaletteList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    relayout();
}

QStringList PaletteList::entryIds() const {
    QStringList ids;
    for (const Entry& entry : m_entries) {
        // The changing parts of an id are cut off, so "divider:3" is listed as "divider"; ids of
        // rows and headers stay whole. entry() needs the full id.
        QString id = entry.id;
        if (id.startsWith(QLatin1String("divider:")))
            id = QStringLiteral("divider");
        else if (id.startsWith(QLatin1String("hint:truncated")))
            id = QStringLiteral("hint:truncated");
        else if (id.startsWith(QLatin1String("noResults")))
            id = QStringLiteral("noResults");
        else if (id.startsWith(QLatin1String("emptyVault")))
            id = QStringLiteral("emptyVault");
        ids << id;
    }
    return ids;
}

QWidget* PaletteList::entry(const QString& id) const {
    for (const Entry& entry : m_entries) {
        if (entry.id == id)
            return entry.widget;
    }
    return nullptr;
}

PaletteRow* PaletteList::row(const QString& rowID) const {
    return qobject_cast<PaletteRow*>(entry(rowID));
}

bool PaletteList::isScrolling() const {
    return m_scrollTimer->isActive();
}

void PaletteList::scrollToSelection() {
    // Row positions and the scroll range are read below, so the layout must be current.
    relayout();
    const QWidget* target = entry(SearchView::selectedRowID(m_state));
    if (!target)
        return;
    QScrollBar* bar = verticalScrollBar();
    // Puts the row's middle at the viewport's middle. A row at y 600, 40 high, in a viewport of
    // 400 wants 420; one at y 40 wants -140, which the clamp raises to the bar's minimum.
    const double wanted = target->y() + target->height() / 2.0 - viewport()->height() / 2.0;
    const double clamped = std::clamp(wanted, double(bar->minimum()), double(bar->maximum()));
    const double now = m_clock.uptime();
    // Starts from where the bar is now, so scrolling by hand or an unfinished animation causes no
    // jump.
    m_scroll.setImmediately(bar->value());
    m_scroll.animateTo(clamped, now, scrollDuration, TimingCurve::easeInOut());
    if (m_scroll.isRunning(now))
        m_scrollTimer->start(Clock::Milliseconds(16));
}
