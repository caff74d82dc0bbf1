/*
 * Lays out a one-line row from both ends: the icon at the left, the badge at the right, the name
 * in what remains. Measures are multiplied by scale(), and the static helpers hold the metrics
 * that CreateNoteRow uses as well, which keeps both kinds of row aligned. setCommand skips equal
 * values; otherwise it stores the command before it reports the label change and asks for a
 * repaint.
 */
#include "palette/CommandRow.h"

#include "palette/PaletteAccessibility.h"
#include "palette/PaletteInk.h"
#include "palette/PaletteStyle.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

double CommandRow::lineHeight(double s) {
    // A sample badge is measured even for commands without a shortcut, so that rows with and
    // without one are equally tall.
    return std::max({iconSize * s, PaletteStyle::lineHeight(13 * s),
                     PaletteStyle::badgeSize(QStringLiteral("↵"), s).height()});
}

QMarginsF CommandRow::linePadding(double s) {
    return QMarginsF(12 * s, 6 * s, 12 * s, 6 * s);
}

double CommandRow::paintIcon(QPainter& painter, const QRectF& content, const QString& icon,
                             double s, const QPalette& palette) {
    const QRectF box(content.x(), content.y(), iconBox * s, content.height());
    PaletteStyle::paintSymbol(painter, icon, box, iconSize * s, PaletteInk::meta(palette));
    // At scale 1, content starting at x = 12 has its box end at 32 and its text begin at 42.
    return box.right() + spacing * s;
}

CommandRow::CommandRow(const PaletteCommand& command, QWidget* parent)
    : PaletteRow(parent)
    , m_command(command) {}

void CommandRow::setCommand(const PaletteCommand& command) {
    if (command == m_command)
        return;
    m_command = command;
    labelChanged();
    update();
}

std::optional<QString> CommandRow::badgeText(const PaletteCommand& command) {
    if (!command.shortcut)
        return std::nullopt;
    QStringList characters;
    // Splitting by grapheme keeps surrogate pairs and combining sequences whole. toNextBoundary()
    // returns -1 past the end, which stops the loop; an empty shortcut yields an empty text, not
    // nullopt.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, *command.shortcut);
    qsizetype start = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        characters << command.shortcut->mid(start, next - start);
        start = next;
    }
    return characters.join(QChar(0x2009));
}

QString CommandRow::accessibleLabel() const {
    return PaletteAccessibility::commandRowLabel(m_command.name, m_command.shortcut);
}

double CommandRow::contentHeight() const {
    return lineHeight(scale());
}

QMarginsF CommandRow::padding() const {
    return linePadding(scale());
}

void CommandRow::paintContent(QPainter& painter, const QRectF& content) {
    const double s = scale();
    const double x = paintIcon(painter, content, m_command.icon, s, palette());
    // The name's right limit: the content's edge, or with a badge the badge's left edge less the
    // spacing. At scale 1, an edge at 300 and a badge 40 wide leave 250.
    double right = content.right();
    if (const std::optional<QString> badge = badgeText(m_command)) {
        const QSizeF size = PaletteStyle::badgeSize(*badge, s);
        const QRectF rect(right - size.width(), content.center().y() - size.height() / 2,
                          size.width(), size.height());
        PaletteStyle::paintBadge(painter, rect, *badge, s, palette());
        right = rect.left() - spacing * s;
    }
    PaletteStyle::paintLine(painter, QRectF(x, content.y(), right - x, content.height()),
                            m_command.name, PaletteStyle::font(13 * s),
                            PaletteStyle::primary(palette()));
}
