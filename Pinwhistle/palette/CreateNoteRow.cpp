/*
 * Paints the offer with CommandRow's height, padding and icon, so it lines up with the command
 * rows. The badge is pinned to the right edge first, then x moves rightwards past the icon and the
 * word, and the quoted query gets the room between. The query feeds both the painted text and the
 * accessible label, so setQuery refreshes both.
 */
#include "palette/CreateNoteRow.h"

#include "palette/CommandRow.h"
#include "palette/PaletteInk.h"
#include "palette/PaletteStyle.h"

#include <QPainter>

CreateNoteRow::CreateNoteRow(const QString& query, QWidget* parent)
    : PaletteRow(parent)
    , m_query(query) {}

void CreateNoteRow::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    labelChanged();
    update();
}

QString CreateNoteRow::accessibleLabel() const {
    return QStringLiteral("Create note titled ") + m_query;
}

double CreateNoteRow::contentHeight() const {
    return CommandRow::lineHeight(scale());
}

QMarginsF CreateNoteRow::padding() const {
    return CommandRow::linePadding(scale());
}

void CreateNoteRow::paintContent(QPainter& painter, const QRectF& content) {
    const double s = scale();
    double x = CommandRow::paintIcon(painter, content, QStringLiteral("plus.square"), s, palette());
    const QString badge = QStringLiteral("↵");
    const QSizeF size = PaletteStyle::badgeSize(badge, s);
    const QRectF badgeRect(content.right() - size.width(), content.center().y() - size.height() / 2,
                           size.width(), size.height());
    PaletteStyle::paintBadge(painter, badgeRect, badge, s, palette());
    // Adding the returned width puts the query right behind the word, whatever the font or scale.
    x += PaletteStyle::paintLine(
        painter, QRectF(x, content.y(), badgeRect.left() - x, content.height()),
        QStringLiteral("Create"), PaletteStyle::font(13 * s), PaletteInk::meta(palette()));
    x += 4 * s;
    // Ends the query's room 10 scaled points before the badge, so a long title does not touch it.
    const double end = badgeRect.left() - CommandRow::spacing * s;
    PaletteStyle::paintLine(painter, QRectF(x, content.y(), end - x, content.height()),
                            QChar(0x201C) + m_query + QChar(0x201D),
                            PaletteStyle::font(13 * s, QFont::Medium),
                            PaletteStyle::primary(palette()));
}
