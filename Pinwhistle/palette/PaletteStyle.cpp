/*
 * Supplies the palette's fonts, colours and text measures, and draws its text lines, badges,
 * symbols and highlighted matches. Fonts asked for by size come from one cache without a lock, so
 * those calls must stay on one thread; colours are worked out anew at each call. paintLine does
 * the cutting and vertical centring of text, and the badge and highlight painters call it for
 * their pieces. Painter state changed on the way is saved and restored, so a caller gets its
 * painter back as it was.
 */
#include "palette/PaletteStyle.h"

#include "editor/NoteFont.h"
#include "palette/PaletteInk.h"
#include "platform/gui/SymbolIcon.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>

namespace PaletteStyle {

namespace {

// Rows ask for the same few fonts and line heights on every layout pass: they are made once.
struct FontKey {
    double size;
    QFont::Weight weight;
    bool monospaced;
    bool operator==(const FontKey&) const = default;
};

// Doubling the weight leaves the lowest bit free for the monospaced flag, so weight 500 gives 1000
// or 1001.
size_t qHash(const FontKey& key, size_t seed = 0) {
    return ::qHash(key.size, seed) ^ ::qHash(int(key.weight) * 2 + int(key.monospaced), seed);
}

struct CachedFont {
    QFont font;
    double lineHeight = 0;
};

// The reference points into the hash and a later insertion may move the entries, so callers copy
// what they need at once. Entries are never removed: each distinct size, weight and kind stays
// until the process ends.
const CachedFont& cachedFont(const FontKey& key) {
    static QHash<FontKey, CachedFont> cache;
    auto found = cache.find(key);
    if (found == cache.end()) {
        QFont made;
        if (key.monospaced) {
            made = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            NoteFont::applySize(made, key.size);
            made.setWeight(key.weight);
        } else {
            made = NoteFont::nsFont(QStringLiteral("System"), key.size, key.weight);
        }
        found = cache.insert(key, {made, QFontMetricsF(made).height()});
    }
    return *found;
}

} // namespace

QFont font(double size, QFont::Weight weight) {
    return cachedFont({size, weight, false}).font;
}

QFont monospacedFont(double size, QFont::Weight weight) {
    return cachedFont({size, weight, true}).font;
}

// Scales the alpha the colour already has: 0.5 at opacity 0.5 becomes 0.25.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QColor accent(double opacity) {
    return withOpacity(PaletteInk::toQColor(paletteAccent().paletteColor()), opacity);
}

QColor primary(const QPalette& palette, double opacity) {
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor secondary(const QPalette& palette, double opacity) {
    // The secondary label colour of the platform: primary text at half strength.
    return withOpacity(palette.color(QPalette::WindowText), 0.5 * opacity);
}

QColor gray(double opacity) {
    return withOpacity(QColor(0x8e, 0x8e, 0x93), opacity);
}

QColor orange() {
    return QColor(0xff, 0x95, 0x00);
}

double textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

double lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

// Answers for the proportional font only; a monospaced font has to go through the overload that
// takes a QFont.
double lineHeight(double size, QFont::Weight weight) {
    return cachedFont({size, weight, false}).lineHeight;
}

double paintLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                 const QColor& color) {
    // Returning 0 lets a caller that adds the result to its x stay in place.
    if (rect.width() <= 0 || text.isEmpty())
        return 0;
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // drawText takes the baseline, not the top: with a centre at 20, height 16 and ascent 12 it is
    // 20 - 8 + 12 = 24.
    const double baseline = rect.center().y() - metrics.height() / 2 + metrics.ascent();
    painter.drawText(QPointF(rect.x(), baseline), shown);
    painter.restore();
    return std::min(rect.width(), metrics.horizontalAdvance(shown));
}

// The 12 added to the width is the 6 that paintBadge takes off at each side; change them together,
// or the text is cut or sits loose.
QSizeF badgeSize(const QString& text, double scale) {
    const QFont badgeFont = font(12 * scale, QFont::Medium);
    return {textWidth(text, badgeFont) + 12 * scale, lineHeight(badgeFont) + 4 * scale};
}

void paintBadge(QPainter& painter, const QRectF& rect, const QString& text, double scale,
                const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect, 4 * scale, 4 * scale);
    painter.fillPath(box, secondary(palette, 0.1));
    painter.restore();
    paintLine(painter, rect.adjusted(6 * scale, 0, -6 * scale, 0), text,
              font(12 * scale, QFont::Medium), PaletteInk::meta(palette));
}

void paintSymbol(QPainter& painter, const QString& name, const QRectF& box, double size,
                 const QColor& tint) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = SymbolIcon::pixmap(name, size, tint, ratio);
    if (symbol.isNull())
        return;
    // Centres by the requested size, so a 12 pixel symbol in a 20 pixel box starts 4 pixels in.
    painter.drawPixmap(QPointF(box.center().x() - size / 2, box.center().y() - size / 2), symbol);
}

// The least width at which paintHighlighted cuts nothing.
double highlightedWidth(const HighlightedText& text, const HighlightStyle& style) {
    return textWidth(text.before, style.font) + textWidth(text.match, style.matchFont) +
           2 * style.padding + textWidth(text.after, style.font);
}

void paintHighlighted(QPainter& painter, const QRectF& rect, const HighlightedText& text,
                      const HighlightStyle& style) {
    const double matchWidth = textWidth(text.match, style.matchFont) + 2 * style.padding;
    // The match takes its width first; only the rest is shared by the text around it.
    const double room = std::max(0.0, rect.width() - matchWidth);
    double before = textWidth(text.before, style.font);
    double after = textWidth(text.after, style.font);
    if (before + after > room) {
        // Each of the two gets half the room, and what one does not need goes to the other.
        const double half = room / 2;
        // With room 100, widths 30 and 90 become 30 and 70, while 80 and 80 become 50 each.
        if (before <= half)
            after = room - before;
        else if (after <= half)
            before = room - after;
        else
            before = after = half;
    }
    double x = rect.x();
    // Moves on by the width drawn, not the width granted, so the match follows directly after a
    // shortened piece.
    x += paintLine(painter, QRectF(x, rect.y(), before, rect.height()), text.before, style.font,
                   style.color);
    const double matchHeight = lineHeight(style.matchFont);
    // A match wider than the whole line gets a box that ends at the right edge.
    const QRectF box(x, rect.center().y() - matchHeight / 2, std::min(matchWidth, rect.right() - x),
                     matchHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, style.radius, style.radius);
    painter.fillPath(path, accent(0.25));
    painter.restore();
    paintLine(painter, box.adjusted(style.padding, 0, 0, 0), text.match, style.matchFont,
              style.matchColor);
    x += box.width();
    // Nothing is left when the match fills the line, and paintLine then draws nothing.
    paintLine(painter, QRectF(x, rect.y(), std::min(after, rect.right() - x), rect.height()),
              text.after, style.font, style.color);
}

} // namespace PaletteStyle
