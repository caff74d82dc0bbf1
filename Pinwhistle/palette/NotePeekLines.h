#pragma once

#include <QRectF>
#include <QStringList>

class QPainter;
class QPalette;

// Peek lines as a row draws them: each one line of 11 s in the faint ink, cut with "…" at its
// end, 2 s apart, inset 16 s from the leading edge (under the title's text) and 1 s from the
// top, at the opacity of their fade.
namespace NotePeekLines {

double height(const QStringList& lines, double scale);
void paint(QPainter& painter, const QRectF& rect, const QStringList& lines, double scale,
           const QPalette& palette, double opacity);

} // namespace NotePeekLines
