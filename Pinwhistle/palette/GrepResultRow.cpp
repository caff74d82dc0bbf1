/*
 * Paints a search hit as a header with dot, title and line number above the matched line, plus
 * neighbouring lines while the row is selected. updateContext fetches the neighbours when the
 * values are set; contextBefore() and contextAfter() hand them out only while selected.
 * contentHeight and paintContent both go through these two, so the measured height and the painted
 * lines agree. Selecting starts m_fade, whose opacity affects the context lines alone.
 */
#include "palette/GrepResultRow.h"

#include "palette/NotePeek.h"
#include "palette/PaletteAccessibility.h"
#include "palette/PaletteInk.h"
#include "palette/PaletteStyle.h"
#include "store/LineBreaks.h"
#include "store/TextFunctions.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double dotSize = 6;

} // namespace

GrepResultRow::GrepResultRow(const GrepResult& result, const QString& query, Clock& clock,
                             QWidget* parent)
    : PaletteRow(parent)
    , m_result(result)
    , m_query(query)
    , m_fade(this, clock) {
    // Fetched for unselected rows too, so that selectionChanged can tell whether there is anything
    // to fade in.
    updateContext();
}

void GrepResultRow::setValues(const GrepResult& result, const QString& query) {
    // A row is kept by its result's identity: each build of the list hands it the same values.
    if (result.id == m_result.id && query == m_query)
        return;
    m_result = result;
    m_query = query;
    // Must follow the assignment of m_result, which it reads. A selected row may gain or lose
    // context lines this way, hence the updateGeometry() below.
    updateContext();
    labelChanged();
    updateGeometry();
    update();
}

void GrepResultRow::updateContext() {
    std::tie(m_before, m_after) =
        NotePeek::neighbours(m_result.note.content, m_result.lineNumber, 1);
}

QStringList GrepResultRow::contextBefore() const {
    return isSelected() ? m_before : QStringList();
}

QStringList GrepResultRow::contextAfter() const {
    return isSelected() ? m_after : QStringList();
}

QString GrepResultRow::shownLine(const GrepResult& result) {
    return LineBreaks::trimmedOfSpacesAndTabs(result.lineContent).toString();
}

std::optional<HighlightedText> GrepResultRow::highlightedLine(const GrepResult& result,
                                                              const QString& query) {
    // Searches the trimmed line again instead of using matchRange, whose offsets count from the
    // stored line: with two leading spaces, a match at 6 is at 4 here. Without a match,
    // paintContent draws the line plain.
    return HighlightedText::find(shownLine(result), query);
}

QString GrepResultRow::accessibleLabel() const {
    return PaletteAccessibility::grepRowLabel(displayableNoteTitle(m_result.note.title),
                                              m_result.lineNumber, m_result.lineContent);
}

void GrepResultRow::selectionChanged() {
    // Deselecting needs no fade, since the context lists turn empty at once.
    if (isSelected() && (!m_before.isEmpty() || !m_after.isEmpty()))
        m_fade.start();
}

double GrepResultRow::headerHeight() const {
    const double s = scale();
    return std::max({dotSize * s, PaletteStyle::lineHeight(11 * s, QFont::Medium),
                     PaletteStyle::lineHeight(PaletteStyle::monospacedFont(10 * s))});
}

double GrepResultRow::lineHeight() const {
    const double s = scale();
    // The matched piece is bold within a regular line, so the taller of the two fonts sets the
    // height.
    return std::max(PaletteStyle::lineHeight(11 * s),
                    PaletteStyle::lineHeight(11 * s, QFont::Bold));
}

double GrepResultRow::contentHeight() const {
    const double s = scale();
    const qsizetype lines = 1 + contextBefore().size() + contextAfter().size();
    // Each line after the first adds a gap of 2, and one more lies under the header. With one
    // neighbour on each side, lines is 3: at scale 1 the height is the header + 2 + three lines +
    // 4. Unselected, it is the header + 2 + one line.
    return headerHeight() + 2 * s + double(lines) * lineHeight() + double(lines - 1) * 2 * s;
}

QMarginsF GrepResultRow::padding() const {
    const double s = scale();
    return QMarginsF(12 * s, 4 * s, 12 * s, 4 * s);
}

void GrepResultRow::paintContent(QPainter& painter, const QRectF& content) {
    const double s = scale();
    const QRectF header(content.x(), content.y(), content.width(), headerHeight());
    // Confines the missing pen and the coloured brush to the dot.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(PaletteInk::toQColor(m_result.note.color.paletteColor()));
    painter.drawEllipse(
        QRectF(header.x(), header.center().y() - dotSize * s / 2, dotSize * s, dotSize * s));
    painter.restore();
    const QString number = QStringLiteral(":") + QString::number(m_result.lineNumber);
    const QFont numberFont = PaletteStyle::monospacedFont(10 * s);
    const double numberWidth = PaletteStyle::textWidth(number, numberFont);
    double x = header.x() + dotSize * s + 4 * s;
    // The number's width is set aside first, so a long title cannot push it out. At scale 1, a
    // header from 0 to 300 with a number 30 wide leaves 300 - 30 - 4 - 10 = 256. The lower bound
    // of 0 covers rows too narrow for both.
    const double titleRoom = std::max(0.0, header.right() - numberWidth - 4 * s - x);
    // Moves on by the width the title took, so the number follows the title directly instead of
    // sitting at the right edge.
    x += PaletteStyle::paintLine(painter, QRectF(x, header.y(), titleRoom, header.height()),
                                 displayableNoteTitle(m_result.note.title),
                                 PaletteStyle::font(11 * s, QFont::Medium),
                                 PaletteStyle::primary(palette()));
    x += 4 * s;
    PaletteStyle::paintLine(painter, QRectF(x, header.y(), numberWidth, header.height()), number,
                            numberFont, PaletteInk::meta(palette()));

    const double line = lineHeight();
    double y = header.bottom() + 2 * s;
    const QColor context =
        PaletteStyle::withOpacity(PaletteInk::faint(palette()), m_fade.opacity());
    // Captures y by reference and advances it per line, so the calls must run in reading order:
    // before, matched line, after. An empty list draws nothing and leaves y alone.
    const auto paintContext = [&](const QStringList& lines) {
        for (const QString& text : lines) {
            PaletteStyle::paintLine(painter, QRectF(content.x(), y, content.width(), line), text,
                                    PaletteStyle::font(11 * s), context);
            y += line + 2 * s;
        }
    };
    paintContext(contextBefore());
    const QRectF matched(content.x(), y, content.width(), line);
    if (const std::optional<HighlightedText> pieces = highlightedLine(m_result, m_query)) {
        const PaletteStyle::HighlightStyle style{PaletteStyle::font(11 * s),
                                                 PaletteInk::meta(palette()),
                                                 PaletteStyle::font(11 * s, QFont::Bold),
                                                 PaletteStyle::primary(palette()),
                                                 2 * s,
                                                 2 * s};
        PaletteStyle::paintHighlighted(painter, matched, *pieces, style);
    } else {
        PaletteStyle::paintLine(painter, matched, shownLine(m_result), PaletteStyle::font(11 * s),
                                PaletteInk::meta(palette()));
    }
    // The same step as in paintContext, keeping the gaps equal around the matched line and in line
    // with contentHeight.
    y += line + 2 * s;
    paintContext(contextAfter());
}
