/*
 * Measures and draws a stack of peek lines. A row reserves room with height() and fills it with
 * paint(), so the font size, top inset and gaps have to stay equal in both.
 */
#include "palette/NotePeekLines.h"

#include "palette/PaletteInk.h"
#include "palette/PaletteStyle.h"

#include <QPainter>

namespace NotePeekLines {

double height(const QStringList& lines, double scale) {
    if (lines.isEmpty())
        return 0;
    const double line = PaletteStyle::lineHeight(11 * scale);
    // Three lines at scale 1 take their own heights plus 5: 1 at the top and two gaps of 2.
    return 1 * scale + double(lines.size()) * line + double(lines.size() - 1) * 2 * scale;
}

void paint(QPainter& painter, const QRectF& rect, const QStringList& lines, double scale,
           const QPalette& palette, double opacity) {
    const QFont font = PaletteStyle::font(11 * scale);
    const double line = PaletteStyle::lineHeight(font);
    const QColor ink = PaletteStyle::withOpacity(PaletteInk::faint(palette), opacity);
    double y = rect.y() + 1 * scale;
    const double x = rect.x() + 16 * scale;
    for (const QString& text : lines) {
        PaletteStyle::paintLine(painter, QRectF(x, y, rect.right() - x, line), text, font, ink);
        y += line + 2 * scale;
    }
}

} // namespace NotePeekLines
