#pragma once

#include "palette/HighlightedText.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QPalette;
class QWidget;

// The fonts, colours and small drawn parts the palette's rows, lists and empty states share.
// Sizes are pixels (the palette's points); callers multiply by the size step.
namespace PaletteStyle {

// The system font at a size and weight; the monospaced system font.
QFont font(double size, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(double size, QFont::Weight weight = QFont::Normal);

// The palette accent's colour.
QColor accent(double opacity = 1);
// Primary text: the palette's window text. Secondary: the system's secondary label colour.
QColor primary(const QPalette& palette, double opacity = 1);
QColor secondary(const QPalette& palette, double opacity = 1);
QColor gray(double opacity = 1);
QColor orange();
QColor withOpacity(QColor color, double opacity);

// A text in a rounded box (a command's shortcut, the create row's "↵"): 12 s medium in the
// meta ink, padded 6 s × 2 s on a secondary fill at 0.1, corner radius 4 s.
QSizeF badgeSize(const QString& text, double scale);
void paintBadge(QPainter& painter, const QRectF& rect, const QString& text, double scale,
                const QPalette& palette);

// A symbol of the app's set drawn centred in `box` at `size` pixels, tinted.
void paintSymbol(QPainter& painter, const QString& name, const QRectF& box, double size,
                 const QColor& tint);

// One line of text, cut at its end with "…" when it is wider than the rectangle, centred
// vertically; returns the width drawn.
double paintLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                 const QColor& color);
double textWidth(const QString& text, const QFont& font);
double lineHeight(const QFont& font);
// The line height of font(size, weight).
double lineHeight(double size, QFont::Weight weight = QFont::Normal);

// A match drawn apart: the before and after pieces in `font` and `color`, the match in
// `matchFont` and the primary colour on the accent at 0.25 (padded `padding` at its sides,
// corner radius 2 s). Before and after are each cut with "…" when the line has no room.
struct HighlightStyle {
    QFont font;
    QColor color;
    QFont matchFont;
    QColor matchColor;
    double padding = 0;
    double radius = 0;
};
double highlightedWidth(const HighlightedText& text, const HighlightStyle& style);
void paintHighlighted(QPainter& painter, const QRectF& rect, const HighlightedText& text,
                      const HighlightStyle& style);

} // namespace PaletteStyle
