/*
 * Draws one note of the palette: dot, title, pin, preview and date on one line, and the note's
 * lead lines below it while the row is selected. The constructor and setValues() derive both the
 * lead lines and the inline preview from the note's body. showsPeek() decides for the height, the
 * painting and the fade alike, so the room reserved matches what is drawn. The context menu offers
 * just the actions whose callbacks are set.
 */
#include "palette/NoteRow.h"

#include "palette/NotePeek.h"
#include "palette/NotePeekLines.h"
#include "palette/PaletteInk.h"
#include "palette/PaletteStyle.h"
#include "palette/SearchView.h"
#include "platform/gui/SymbolIcon.h"
#include "store/TextFunctions.h"

#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

// Together 16 at scale 1, the same as the inset NotePeekLines::paint() gives its lines, which puts
// the peek under the title's start. Changing either value means changing that inset too.
constexpr double dotSize = 6;
constexpr double spacing = 10;

QFont titleFont(double s) {
    return PaletteStyle::font(13 * s, QFont::Medium);
}
QFont dateFont(double s) {
    return PaletteStyle::font(10 * s);
}
QFont previewFont(double s) {
    return PaletteStyle::font(12 * s);
}

} // namespace

NoteRow::NoteRow(const Note& note, const std::optional<QString>& query, Clock& clock,
                 QWidget* parent)
    : PaletteRow(parent)
    , m_note(note)
    , m_query(query)
    , m_clock(clock)
    , m_fade(this, clock) {
    m_lead = NotePeek::lead(m_note.content, leadLines);
    m_preview = inlinePreview(m_lead);
}

void NoteRow::setValues(const Note& note, const std::optional<QString>& query) {
    // An unchanged note and query spare cutting the body again and the relayout and repaint below.
    if (sameInEveryField(note, m_note) && query == m_query)
        return;
    m_note = note;
    m_query = query;
    // Has to come before the preview, which is built from it, and before updateGeometry(), since
    // the height of a selected row depends on these lines.
    m_lead = NotePeek::lead(m_note.content, leadLines);
    m_preview = inlinePreview(m_lead);
    labelChanged();
    updateGeometry();
    update();
}

bool NoteRow::showsPeek() const {
    return isSelected() && !m_lead.isEmpty();
}

QString NoteRow::accessibleLabel() const {
    return SearchView::label(m_note) + QStringLiteral(", ") +
           friendlyDate(m_note.createdAt, m_clock.now());
}

// Starts the fade only on becoming selected with lead lines to show; on deselection showsPeek() is
// already false.
void NoteRow::selectionChanged() {
    if (showsPeek())
        m_fade.start();
}

double NoteRow::titleLineHeight() const {
    const double s = scale();
    // The tallest of the dot, the title's medium and bold fonts and the date. Counting the bold
    // font even without a match keeps the row's height the same when a query starts to mark the
    // title.
    return std::max({dotSize * s, PaletteStyle::lineHeight(titleFont(s)),
                     PaletteStyle::lineHeight(13 * s, QFont::Bold),
                     PaletteStyle::lineHeight(dateFont(s))});
}

double NoteRow::contentHeight() const {
    const double s = scale();
    double height = titleLineHeight();
    // The gap of 3 and the peek's height repeat what paintContent() lays out under the title line;
    // if they differed, the peek would be cut off or leave a blank strip.
    if (showsPeek())
        height += 3 * s + NotePeekLines::height(m_lead, s);
    return height;
}

QMarginsF NoteRow::padding() const {
    const double s = scale();
    return QMarginsF(12 * s, 5 * s, 12 * s, 5 * s);
}

void NoteRow::paintContent(QPainter& painter, const QRectF& content) {
    const double s = scale();
    const QRectF line(content.x(), content.y(), content.width(), titleLineHeight());

    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(PaletteInk::toQColor(m_note.color.paletteColor()));
    painter.drawEllipse(
        QRectF(line.x(), line.center().y() - dotSize * s / 2, dotSize * s, dotSize * s));
    painter.restore();

    const QString date = friendlyDate(m_note.createdAt, m_clock.now());
    const QFont dateF = dateFont(s);
    const double dateWidth = PaletteStyle::textWidth(date, dateF);
    const double dateLeft = line.right() - dateWidth;
    PaletteStyle::paintLine(painter, QRectF(dateLeft, line.y(), dateWidth, line.height()), date,
                            dateF, PaletteInk::meta(palette()));

    // The title keeps its whole width; only the date's place stops it.
    double x = line.x() + dotSize * s + spacing * s;
    // The limit for title, pin and preview alike, 4 short of the date at scale 1. Each of them
    // starts at x, which moves right past what was drawn before.
    const double titleEnd = dateLeft - 4 * s;
    const QColor primary = PaletteStyle::primary(palette());
    if (const std::optional<HighlightedText> pieces = highlightedTitle(m_note.title, m_query)) {
        const PaletteStyle::HighlightStyle style{
            titleFont(s), primary, PaletteStyle::font(13 * s, QFont::Bold), primary, 1 * s, 2 * s};
        // A title wider than its room is held at titleEnd, and x then moves by that held width, so
        // no space is left for the pin.
        const double width = std::min(PaletteStyle::highlightedWidth(*pieces, style), titleEnd - x);
        PaletteStyle::paintHighlighted(painter, QRectF(x, line.y(), width, line.height()), *pieces,
                                       style);
        x += width;
    } else {
        x += PaletteStyle::paintLine(painter, QRectF(x, line.y(), titleEnd - x, line.height()),
                                     displayableNoteTitle(m_note.title), titleFont(s), primary);
    }
    // The pin takes a gap of 4 and a width of 8 at scale 1: with 12 left it is drawn, with 11 it
    // is dropped whole instead of being squeezed.
    if (m_note.isPinned && x + 4 * s + 8 * s <= titleEnd) {
        x += 4 * s;
        PaletteStyle::paintSymbol(painter, QStringLiteral("pin.fill"),
                                  QRectF(x, line.y(), 8 * s, line.height()), 8 * s,
                                  PaletteStyle::orange());
        x += 8 * s;
    }
    if (!isSelected() && !m_preview.isEmpty() && titleEnd - x > 0) {
        // Faded out from 70 % of its width to its end.
        const QRectF room(x, line.y(), titleEnd - x, line.height());
        const QColor faint = PaletteInk::faint(palette());
        QLinearGradient fade(room.left(), 0, room.right(), 0);
        fade.setColorAt(0, faint);
        fade.setColorAt(0.7, faint);
        fade.setColorAt(1, PaletteStyle::withOpacity(faint, 0));
        painter.save();
        // drawText() at a point neither wraps nor shortens the text, so the clip is what keeps a
        // long preview out of the date's place.
        painter.setClipRect(room);
        painter.setFont(previewFont(s));
        // Text is drawn with the pen, so the gradient goes into the pen's brush. It spans the room
        // and not the text: a preview that ends within the first 70 % shows no fade.
        painter.setPen(QPen(QBrush(fade), 1));
        const QFontMetricsF metrics(previewFont(s));
        painter.drawText(
            QPointF(room.x(), room.center().y() - metrics.height() / 2 + metrics.ascent()),
            QStringLiteral("  ") + m_preview);
        painter.restore();
    }

    if (showsPeek()) {
        const QRectF peek(content.x(), line.bottom() + 3 * s, content.width(),
                          NotePeekLines::height(m_lead, s));
        NotePeekLines::paint(painter, peek, m_lead, s, palette(), m_fade.opacity());
    }
}

void NoteRow::contextMenuEvent(QContextMenuEvent* event) {
    // With no callback set there is nothing to offer, and an ignored event goes on to the parent
    // widget.
    if (!onOpen && !onRevealInFinder && !onDelete) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    const QColor ink = palette().color(QPalette::WindowText);
    if (onOpen) {
        QAction* open =
            menu.addAction(SymbolIcon::icon(QStringLiteral("arrow.up.right.square"), 16, ink),
                           QStringLiteral("Open Note"));
        open->setShortcut(QKeySequence(Qt::Key_Return));
        connect(open, &QAction::triggered, this, [this] { onOpen(); });
    }
    if (onRevealInFinder) {
        QAction* reveal = menu.addAction(SymbolIcon::icon(QStringLiteral("folder"), 16, ink),
                                         QStringLiteral("Show in Finder"));
        connect(reveal, &QAction::triggered, this, [this] { onRevealInFinder(); });
    }
    if (onDelete) {
        // A separator only makes sense with an action above it; with onDelete alone the menu
        // starts at its action.
        if (onOpen || onRevealInFinder)
            menu.addSeparator();
        QAction* remove =
            menu.addAction(SymbolIcon::icon(QStringLiteral("trash"), 16, QColor(0xff, 0x3b, 0x30)),
                           QStringLiteral("Delete Note"));
        // On macOS Qt's ControlModifier stands for the Command key.
        remove->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Backspace));
        connect(remove, &QAction::triggered, this, [this] { onDelete(); });
    }
    // The row may go while the menu is open (the list is rebuilt by what an action does).
    const QPointer<NoteRow> alive(this);
    menu.exec(event->globalPos());
    if (alive)
        event->accept();
}
