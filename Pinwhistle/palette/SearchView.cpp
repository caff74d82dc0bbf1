/*
 * Draws the palette and keeps it in step with the search state. Field, button and grip callbacks
 * call the state; its change signals lead back to refresh(), which recomputes ink, texts,
 * visibility and list height from scratch. Each refresh asks for a deferred height report, and the
 * window's owner resizes the panel from that. The list's measured content height feeds the same
 * loop. Selection changes take a separate path and only produce a screen reader announcement.
 */
#include "palette/SearchView.h"

#include "noteview/TitlebarSlot.h"
#include "noteview/VisualEffectBlur.h"
#include "palette/KeyboardShortcutGlyph.h"
#include "palette/PaletteAccessibility.h"
#include "palette/PaletteGripDots.h"
#include "palette/PaletteInk.h"
#include "palette/PaletteList.h"
#include "palette/PaletteScale.h"
#include "palette/PaletteStyle.h"
#include "palette/SearchState.h"
#include "palette/SearchTextField.h"
#include "palette/WindowDragHandle.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/SymbolIcon.h"
#include "store/AppSettings.h"
#include "store/TextFunctions.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double slotWidth = 40;
constexpr double cornerRadius = 12;

class Line : public QWidget {
public:
    explicit Line(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), PaletteStyle::primary(palette(), 0.1));
    }
};

int px(double length) {
    return int(std::lround(length));
}

} // namespace

SearchView::SearchView(SearchState& state, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_clock(clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_scale = PaletteScale::current();
    PaletteScale::setEnvironment(this, m_scale);
    m_bandInk = PaletteInk::bandInk(paletteAccent());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without this the layout would impose its own minimum size on the view, and the panel could
    // not be made smaller than the content.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    buildBand();
    column->addWidget(m_band);
    m_topDivider = new Line(this);
    column->addWidget(m_topDivider);
    m_list = new PaletteList(m_state, m_clock, this);
    column->addWidget(m_list);
    m_bottomDivider = new Line(this);
    column->addWidget(m_bottomDivider);
    m_footer = new QWidget(this);
    column->addWidget(m_footer);
    column->addStretch(1);
    m_announcer = new QWidget(this);
    m_announcer->hide();

    // A new measurement changes both the list area and the total height, so it goes through a full
    // refresh. A negative height counts as 0.
    connect(m_list, &PaletteList::contentHeightChanged, this, [this](double height) {
        m_listContentHeight = std::max(0.0, height);
        refresh();
    });
    for (auto signal : {&SearchState::searchTextChanged, &SearchState::isBrowseModeChanged,
                        &SearchState::filteredNotesChanged, &SearchState::grepResultsChanged,
                        &SearchState::titleMatchesChanged, &SearchState::filteredCommandsChanged,
                        &SearchState::focusTriggerChanged})
        connect(&m_state, signal, this, &SearchView::refresh);
    // Moving the selection changes neither texts nor heights here, so it does not go through
    // refresh().
    connect(&m_state, &SearchState::selectedIndexChanged, this, &SearchView::announceSelection);
    connect(&AppSettings::changes(), &AppSettings::ChangeNotifier::valueChanged, this,
            [this](const QString& key) {
                // Other settings do not affect what this view shows, so their changes are ignored.
                if (key == rawValue(SettingsKey::paletteScale) ||
                    key == rawValue(SettingsKey::windowTransparency) ||
                    key == rawValue(SettingsKey::appAccentColor) ||
                    key == rawValue(SettingsKey::defaultNoteColor))
                    refresh();
            });
    DesktopSettings& desktop = DesktopSettings::current();
    connect(&desktop, &DesktopSettings::darkChanged, this, &SearchView::refresh);
    // Reduced transparency is read only in paintEvent, so a repaint is enough.
    connect(&desktop, &DesktopSettings::reduceTransparencyChanged, this, [this] { update(); });
    // Must stay last: refresh() uses the band, the dividers, the list and the footer without
    // checking for null.
    refresh();
}

SearchView::~SearchView() = default;

void SearchView::buildBand() {
    m_band = new QWidget(this);
    m_band->setFixedHeight(px(bandHeight));
    auto* band = new QHBoxLayout(m_band);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);

    m_gripDots = new PaletteGripDots(m_clock);
    m_gripSlot = new TitlebarSlot(TitlebarSlot::Separator::trailing, slotWidth, m_bandInk, false,
                                  m_gripDots, m_clock, m_band);
    // Assistive tools press the slot while the mouse clicks the drag handle on top of it; both
    // must lead to the same toggle.
    m_gripSlot->onAccessibilityPress = [this] { m_state.toggleBrowseMode(); };
    m_dragHandle = new WindowDragHandle(m_gripSlot);
    m_dragHandle->onClick = [this] { m_state.toggleBrowseMode(); };
    m_gripSlot->installEventFilter(this);
    band->addWidget(m_gripSlot);

    band->addSpacing(12);
    m_field = new SearchTextField(m_band);
    m_field->setFixedHeight(px(fieldHeight));
    // The edit goes to the state, and a change there comes back through refresh() to
    // updateValues(). The text is then equal to the field's own, which ends the round trip.
    m_field->onTextChanged = [this](const QString& text) { m_state.setSearchText(text); };
    m_field->onArrowDown = [this] { m_state.moveSelectionDown(); };
    m_field->onArrowUp = [this] { m_state.moveSelectionUp(); };
    m_field->onEscape = [this] { m_state.close(); };
    m_field->onSubmit = [this] { m_state.submit(); };
    m_field->onDelete = [this] { m_state.deleteSelected(); };
    m_field->onUndo = [this] { m_state.undoDelete(); };
    m_field->onExitBrowseMode = [this] { m_state.exitBrowseMode(); };
    m_field->onToggleBrowseMode = [this] { m_state.toggleBrowseMode(); };
    m_field->onZoom = [this](int n) { m_state.zoom(n); };
    band->addWidget(m_field, 1, Qt::AlignVCenter);
    band->addSpacing(8);

    m_browseCount = new QLabel(m_band);
    m_browseCount->setFont(PaletteStyle::font(11));
    m_browseCount->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    band->addWidget(m_browseCount, 0, Qt::AlignVCenter);
    m_browseCountSpace = new QWidget(m_band);
    m_browseCountSpace->setFixedWidth(10);
    band->addWidget(m_browseCountSpace);

    m_clearGlyph = new QLabel;
    m_clearGlyph->setAlignment(Qt::AlignCenter);
    m_clearButton = new TitlebarSlot(TitlebarSlot::Separator::leading, slotWidth, m_bandInk, false,
                                     m_clearGlyph, m_clock, m_band);
    // The press is accepted but does nothing yet; the action waits for the release.
    m_clearButton->onPress = [](QMouseEvent* event) { event->accept(); };
    m_clearButton->onRelease = [this](QMouseEvent* event) {
        event->accept();
        // Only a left release inside the button counts, so dragging off it before letting go
        // cancels the click.
        if (event->button() == Qt::LeftButton &&
            m_clearButton->rect().contains(event->position().toPoint()))
            clearOrExit();
    };
    m_clearButton->onAccessibilityPress = [this] { clearOrExit(); };
    band->addWidget(m_clearButton);
}

// Shared by mouse and accessibility presses. Browse mode is tested first, so a press there leaves
// the mode even when a filter is typed, and the text is not cleared here.
void SearchView::clearOrExit() {
    if (m_state.isBrowseMode())
        m_state.exitBrowseMode();
    else
        m_state.setSearchText(QString());
}

void SearchView::buildFooter() {
    const bool browse = m_state.isBrowseMode();
    // refresh() runs on every keystroke, while the hints depend on the mode and the scale. The
    // footer is rebuilt only when one of these differs from the last build; the missing layout
    // marks the first build.
    if (m_footer->layout() && browse == m_footerBrowse && m_scale == m_footerScale)
        return;
    m_footerBrowse = browse;
    m_footerScale = m_scale;
    // A widget accepts a new layout only once the old one is gone. Deleting a layout does not
    // delete the widgets it arranged, so the old hints are removed separately below.
    delete m_footer->layout();
    // findChildren returns a list of its own, so deleting children does not disturb the loop. Only
    // direct children are taken, because each hint deletes its glyph and label with it.
    for (QWidget* child : m_footer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    const double s = m_scale;
    auto* layout = new QHBoxLayout(m_footer);
    layout->setContentsMargins(px(14 * s), px(4 * s), px(14 * s), px(6 * s));
    layout->setSpacing(px(14 * s));
    const QColor meta = PaletteInk::meta(palette());
    for (const FooterHint& hint : SearchState::footerHints(browse)) {
        auto* item = new QWidget(m_footer);
        auto* itemLayout = new QHBoxLayout(item);
        itemLayout->setContentsMargins(0, 0, 0, 0);
        itemLayout->setSpacing(px(5 * s));
        itemLayout->addWidget(new KeyboardShortcutGlyph(hint.key, 13, QFont::DemiBold,
                                                        PaletteStyle::primary(palette()), 0.8,
                                                        item),
                              0, Qt::AlignVCenter);
        auto* label = new QLabel(hint.label, item);
        label->setFont(PaletteStyle::font(13 * s, QFont::Medium));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, meta);
        label->setPalette(p);
        itemLayout->addWidget(label, 0, Qt::AlignVCenter);
        // Key and label are joined into one name, so a hint can be read as a single item.
        item->setAccessibleName(hint.key + QChar(u' ') + hint.label);
        layout->addWidget(item, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    m_footer->setFixedHeight(px(footerHeight()));
}

// Computes the height without asking the layout, so it is available while the footer is hidden.
// The 4 and 6 repeat the vertical margins in buildFooter(), and the font sizes and weights match
// too; they must change together. At scale 1 with a tallest item of 16 the result is 4 + 16 + 6 =
// 26.
double SearchView::footerHeight() const {
    const double s = m_scale;
    // Only the Tab glyph is measured, and it stands for the keys of all hints.
    const KeyboardShortcutGlyph::Layout glyph =
        KeyboardShortcutGlyph::layout(QStringLiteral("⇥"), 13, s);
    const double glyphHeight =
        KeyboardShortcutGlyph::measure(
            glyph, KeyboardShortcutGlyph::textFont(font(), glyph, QFont::DemiBold))
            .height();
    const double labelHeight = PaletteStyle::lineHeight(13 * s, QFont::Medium);
    return 4 * s + std::max(glyphHeight, labelHeight) + 6 * s;
}

// The query must be empty too: typing in an empty vault moves on to the ordinary results, where a
// note can be offered for creation.
bool SearchView::showEmptyVault() const {
    return m_state.isVaultEmpty() && m_state.searchText().isEmpty();
}

// canCreateFromQuery() alone is enough to open the list, so a query that matches nothing can still
// show its create row.
bool SearchView::showList() const {
    return m_state.isBrowseMode() || showEmptyVault() || !m_state.filteredCommands().isEmpty() ||
           !m_state.titleMatches().isEmpty() || !m_state.grepResults().isEmpty() ||
           m_state.canCreateFromQuery();
}

// Content of 120 at scale 1 gives 120, and content of 500 gives 320. At scale 1.25 the limit is
// 400, so the same 500 gives 400.
double SearchView::listAreaHeight() const {
    return std::min(listMaximum * m_scale, std::max(0.0, m_listContentHeight));
}

// Each 1 is the fixed height of a divider. With a list area of 120 and a footer of 26 the sum is
// 44 + 1 + 120 + 1 + 26 = 192; without a list it is just 44. The parts are rounded separately, as
// the widgets are, so the total matches the layout. The band is not scaled.
double SearchView::desiredHeight() const {
    if (!showList())
        return bandHeight;
    return bandHeight + 1 + px(listAreaHeight()) + 1 + px(footerHeight());
}

void SearchView::refresh() {
    const double scale = PaletteScale::current();
    if (scale != m_scale) {
        m_scale = scale;
        // The environment must hold the new scale before the list rebuilds, because the children
        // read their scale from there.
        PaletteScale::setEnvironment(this, scale);
        m_list->rebuild();
    }
    m_bandInk = PaletteInk::bandInk(paletteAccent());
    const bool browse = m_state.isBrowseMode();

    m_gripSlot->setInk(m_bandInk);
    m_gripSlot->setActive(browse);
    m_gripDots->setInk(m_bandInk);
    // This is the length of the query, not the number of keys pressed, so deleting text lowers it.
    m_gripDots->setKeystrokeCount(int(m_state.searchText().size()));
    const QString tooltip = browse ? QStringLiteral("Back to search (⌫). Drag to move")
                                   : QStringLiteral("Browse all notes (⇥). Drag to move");
    m_dragHandle->setToolTip(tooltip);
    m_gripSlot->setAccessibleName(browse ? QStringLiteral("Exit browse mode")
                                         : QStringLiteral("Browse all notes"));

    // updateValues also requests the focus, so every refresh brings the keyboard back to the field
    // when the window is visible.
    m_field->updateValues(
        m_state.searchText(), browse,
        browse ? QStringLiteral("Filter notes...") : QStringLiteral("Search notes..."), 16);

    m_browseCount->setVisible(browse);
    m_browseCountSpace->setVisible(browse);
    if (browse) {
        m_browseCount->setText(QStringLiteral("%1 notes").arg(m_state.filteredNotes().size()));
        QPalette p = m_browseCount->palette();
        p.setColor(QPalette::WindowText, PaletteStyle::withOpacity(m_bandInk, 0.8));
        m_browseCount->setPalette(p);
    }

    const bool clearShown = !m_state.searchText().isEmpty() || browse;
    m_clearButton->setVisible(clearShown);
    m_clearButton->setInk(m_bandInk);
    const QString clearName =
        browse ? QStringLiteral("Exit browse mode") : QStringLiteral("Clear search");
    m_clearButton->setToolTip(clearName);
    m_clearButton->setAccessibleName(clearName);
    // The pixmap is drawn again on each refresh because its colour follows the band ink and its
    // resolution follows the screen's pixel ratio.
    m_clearGlyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("xmark"), 12,
                                               PaletteStyle::withOpacity(m_bandInk, 0.7),
                                               devicePixelRatioF()));

    // Browse mode is tested first, so browsing an empty vault shows the browse content rather than
    // the empty vault one.
    if (browse)
        m_list->setContent(PaletteList::Content::browse);
    else if (showEmptyVault())
        m_list->setContent(PaletteList::Content::emptyVault);
    else
        m_list->setContent(PaletteList::Content::unified);

    const bool list = showList();
    m_topDivider->setVisible(list);
    m_list->setVisible(list);
    m_bottomDivider->setVisible(list);
    m_footer->setVisible(list);
    m_list->setFixedHeight(px(listAreaHeight()));
    buildFooter();
    update();
    reportHeight(false);
}

// Several requests in one turn of the event loop become a single report. The force flag
// accumulates: if refresh() asks with false and showEvent() then asks with true, the one report
// that follows is forced.
void SearchView::reportHeight(bool always) {
    m_reportAlways = m_reportAlways || always;
    if (m_reportPending)
        return;
    m_reportPending = true;
    m_clock.singleShot(this, Clock::Milliseconds(0), [this] {
        // Cleared before the callback runs, so a change made in response to the report can
        // schedule the next one.
        m_reportPending = false;
        const bool force = std::exchange(m_reportAlways, false);
        // Measured when the timer fires rather than when the report was requested, so it includes
        // changes made in between.
        const double height = desiredHeight();
        // A hidden view has no layout to report; showing it reports.
        if (!isVisible() || !m_state.onDesiredHeight || (!force && m_reported == height))
            return;
        // Stored before the call. m_reported starts empty, which equals no height, so the first
        // report from a visible view goes through without force.
        m_reported = height;
        m_state.onDesiredHeight(height);
    });
}

void SearchView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    // The panel may have been given another height while hidden, for example when it is sized in
    // advance before opening. An unforced report would be skipped if the needed height had not
    // changed since the last one.
    reportHeight(true);
}

bool SearchView::eventFilter(QObject* watched, QEvent* event) {
    // The drag handle is in no layout, so it has to be stretched over the slot whenever the slot
    // changes size. The event is passed on, so the slot still handles its own resize.
    if (watched == m_gripSlot && event->type() == QEvent::Resize)
        m_dragHandle->setGeometry(m_gripSlot->rect());
    return QWidget::eventFilter(watched, event);
}

// Paints from back to front inside a rounded clip: the blur, the translucent window colour, a
// faint accent over everything, then the stronger accent of the band and the footer's shade. The
// layers are translucent, so changing their order or opacity changes the final colours.
void SearchView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.setClipPath(shape);

    VisualEffectBlur blur;
    blur.material = VisualEffectBlur::Material::hudWindow;
    blur.blendingMode = VisualEffectBlur::BlendingMode::behindWindow;
    // Transparency needs both the app's setting, which defaults to on, and a desktop that does not
    // ask for less of it.
    const bool transparency = AppSettings::boolean(SettingsKey::windowTransparency, true) &&
                              !DesktopSettings::current().reduceTransparency();
    blur.state = transparency ? VisualEffectBlur::State::active : VisualEffectBlur::State::inactive;
    blur.cornerRadius = cornerRadius;
    blur.paint(painter, bounds, isActiveWindow());
    painter.fillRect(bounds, PaletteStyle::withOpacity(palette().color(QPalette::Window), 0.75));
    painter.fillRect(bounds, PaletteStyle::accent(0.06));

    painter.fillRect(QRectF(0, 0, width(), bandHeight), PaletteStyle::accent(0.6));
    // A hidden footer keeps its last geometry, so without this check its shade would be painted in
    // the collapsed palette.
    if (m_footer->isVisible())
        painter.fillRect(QRectF(m_footer->geometry()), PaletteStyle::secondary(palette(), 0.12));
}

namespace {

SearchView::ScreenReaderQuery& screenReaderQuery() {
    // One query shared by all views, created on first use. It starts empty, which makes
    // announceSelection() fall back to QAccessible::isActive().
    static SearchView::ScreenReaderQuery query;
    return query;
}

} // namespace

// Passing an empty function brings back the default; passing the returned value restores the
// earlier query.
SearchView::ScreenReaderQuery SearchView::setScreenReaderQuery(ScreenReaderQuery query) {
    return std::exchange(screenReaderQuery(), std::move(query));
}

// Qt has no announcement request: the label becomes the name of a hidden element that then
// raises an alert, which screen readers speak.
void SearchView::announceSelection() {
    const bool listening = screenReaderQuery() ? screenReaderQuery()() : QAccessible::isActive();
    if (!listening || !isVisible())
        return;
    // Nothing is announced or counted when the selection lies on no row.
    const std::optional<QString> label = selectedRowLabel(m_state);
    if (!label)
        return;
    m_lastAnnouncement = *label;
    ++m_announcements;
    m_announcer->setAccessibleName(*label);
    QAccessibleEvent event(m_announcer, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

QString SearchView::uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Outside browse mode one index runs through commands, title matches and text matches in that
// order, and each step subtracts the length of the list it passed. With 3 commands and 2 title
// matches, index 4 becomes 1 and picks the second title match, while index 5 becomes 0 and picks
// the first text match.
QString SearchView::selectedRowID(const SearchState& state) {
    qsizetype i = state.selectedIndex();
    if (state.isBrowseMode()) {
        if (i < 0 || i >= state.filteredNotes().size())
            return QStringLiteral("none");
        return QStringLiteral("note:") + state.filteredNotes()[i].filename;
    }
    if (i < state.filteredCommands().size())
        return state.filteredCommands()[i].rowID();
    i -= state.filteredCommands().size();
    if (i < state.titleMatches().size())
        return QStringLiteral("title:") + state.titleMatches()[i].filename;
    i -= state.titleMatches().size();
    if (i < state.grepResults().size())
        return QStringLiteral("grep:") + uuidText(state.grepResults()[i].id);
    // An index beyond the three lists stands for the create row, which has no entry of its own.
    return QStringLiteral("create");
}

// Walks the lists in the same order as selectedRowID(). A change of the row order must be made in
// both, or the spoken label would describe a different row than the identity.
std::optional<QString> SearchView::selectedRowLabel(const SearchState& state) {
    qsizetype i = state.selectedIndex();
    if (state.isBrowseMode()) {
        if (i < 0 || i >= state.filteredNotes().size())
            return std::nullopt;
        return label(state.filteredNotes()[i]);
    }
    if (i < state.filteredCommands().size()) {
        const PaletteCommand& command = state.filteredCommands()[i];
        return PaletteAccessibility::commandRowLabel(command.name, command.shortcut);
    }
    i -= state.filteredCommands().size();
    if (i < state.titleMatches().size())
        return label(state.titleMatches()[i]);
    i -= state.titleMatches().size();
    if (i < state.grepResults().size()) {
        const GrepResult& result = state.grepResults()[i];
        return PaletteAccessibility::grepRowLabel(displayableNoteTitle(result.note.title),
                                                  result.lineNumber, result.lineContent);
    }
    // The create row exists only while the query can become a note, so otherwise nothing is said.
    if (state.canCreateFromQuery())
        return QStringLiteral("Create note titled ") + state.searchText();
    return std::nullopt;
}
