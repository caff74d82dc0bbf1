/*
 * Turns a shortcut text into symbol and text pieces, then measures and draws them in a row.
 * layout() does the cutting and carries the scaled size and spacing that textFont(), measure() and
 * paint() work from, so measure() and paint() need the same layout and font for the drawing to
 * fill the measured size. The widget keeps no layout: sizeHint() and paintEvent() each build it
 * anew from the stored keys and the scale of the moment.
 */
#include "palette/KeyboardShortcutGlyph.h"

#include "editor/NoteFont.h"
#include "palette/PaletteScale.h"
#include "platform/gui/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

std::optional<QString> KeyboardShortcutGlyph::symbolName(QStringView character) {
    static const struct {
        char16_t glyph;
        const char* symbol;
    } symbols[] = {
        {u'⌘', "command"},
        {u'⌥', "option"},
        {u'⌃', "control"},
        {u'⇧', "shift"},
        {u'⇪', "capslock"},
        {u'⌫', "delete.left"},
        {u'⌦', "delete.right"},
        {u'↩', "return"},
        {u'⎋', "escape"},
        {u'⇥', "arrow.right.to.line"},
        {u'⇤', "arrow.left.to.line"},
        {u'↑', "arrow.up"},
        {u'↓', "arrow.down"},
        {u'←', "arrow.left"},
        {u'→', "arrow.right"},
    };
    // Each glyph in the table is a single UTF-16 unit, so a longer grapheme, such as an arrow
    // followed by a variation selector, matches nothing and stays text.
    if (character.size() != 1)
        return std::nullopt;
    for (const auto& entry : symbols) {
        if (character[0] == QChar(entry.glyph))
            return QString::fromLatin1(entry.symbol);
    }
    return std::nullopt;
}

KeyboardShortcutGlyph::Layout KeyboardShortcutGlyph::layout(const QString& keys, double size,
                                                            double scale) {
    Layout out;
    out.size = size * scale;
    out.spacing = scale;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, keys);
    qsizetype start = 0;
    // toNextBoundary() gives -1 past the end, which ends the loop, so an empty text yields no
    // pieces. For "⇧⌘M" the boundaries are 1, 2 and 3: two symbols, then "M" as text.
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        const QStringView character = QStringView(keys).sliced(start, next - start);
        start = next;
        if (const std::optional<QString> symbol = symbolName(character))
            out.pieces.append({Piece::Kind::symbol, *symbol});
        else
            out.pieces.append({Piece::Kind::text, character.toString()});
    }
    return out;
}

QFont KeyboardShortcutGlyph::textFont(const QFont& base, const Layout& layout,
                                      QFont::Weight weight) {
    QFont font = base;
    NoteFont::applySize(font, layout.size);
    font.setWeight(weight);
    return font;
}

namespace {

// A symbol takes a square of the layout's size, text its advance in the font. Both measure() and
// paint() take widths from here, which keeps the painted positions in step with the measured
// width.
double pieceWidth(const KeyboardShortcutGlyph::Piece& piece, double size,
                  const QFontMetricsF& metrics) {
    if (piece.kind == KeyboardShortcutGlyph::Piece::Kind::symbol)
        return size;
    return metrics.horizontalAdvance(piece.content);
}

} // namespace

QSizeF KeyboardShortcutGlyph::measure(const Layout& layout, const QFont& font) {
    if (layout.pieces.isEmpty())
        return {};
    const QFontMetricsF metrics(font);
    // Spacing stands only between pieces: three pieces at scale 1 get 2 pixels of it. Without the
    // return above, an empty layout would come out with a negative width.
    double width = layout.spacing * double(layout.pieces.size() - 1);
    double height = 0;
    for (const Piece& piece : layout.pieces) {
        width += pieceWidth(piece, layout.size, metrics);
        height =
            std::max(height, piece.kind == Piece::Kind::symbol ? layout.size : metrics.height());
    }
    return {width, height};
}

void KeyboardShortcutGlyph::paint(QPainter& painter, const QPointF& topLeft, const Layout& layout,
                                  const QFont& font, const QColor& ink) {
    const QFontMetricsF metrics(font);
    const double height = measure(layout, font).height();
    // Passed on to the symbol's pixmap so that it can match the density of the screen; 1.0 serves
    // a painter without a device.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    painter.setFont(font);
    painter.setPen(ink);
    double x = topLeft.x();
    for (const Piece& piece : layout.pieces) {
        const double width = pieceWidth(piece, layout.size, metrics);
        if (piece.kind == Piece::Kind::symbol) {
            const QPixmap symbol = SymbolIcon::pixmap(piece.content, layout.size, ink, ratio);
            const double y = topLeft.y() + (height - layout.size) / 2;
            if (!symbol.isNull())
                painter.drawPixmap(QPointF(x, y), symbol);
        } else {
            // drawText() takes the baseline, not the top, hence the ascent on top of the centred
            // line's upper edge.
            const double y = topLeft.y() + (height - metrics.height()) / 2 + metrics.ascent();
            painter.drawText(QPointF(x, y), piece.content);
        }
        // Moves on even when the symbol's pixmap was null and nothing was drawn, so later pieces
        // keep their measured places.
        x += width + layout.spacing;
    }
    painter.restore();
}

KeyboardShortcutGlyph::KeyboardShortcutGlyph(const QString& keys, double size, QFont::Weight weight,
                                             const QColor& color, double opacity, QWidget* parent)
    : QWidget(parent)
    , m_keys(keys)
    , m_size(size)
    , m_weight(weight)
    , m_color(color)
    , m_opacity(opacity) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

KeyboardShortcutGlyph::Layout KeyboardShortcutGlyph::currentLayout() const {
    return layout(m_keys, m_size, PaletteScale::environment(this));
}

QColor KeyboardShortcutGlyph::ink() const {
    QColor ink = m_color;
    // The opacity multiplies the colour's own alpha: 0.5 at opacity 0.5 gives 0.25. The clamp
    // keeps the product in the range setAlphaF() accepts.
    ink.setAlphaF(float(std::clamp(m_color.alphaF() * m_opacity, 0.0, 1.0)));
    return ink;
}

QSize KeyboardShortcutGlyph::sizeHint() const {
    const Layout now = currentLayout();
    const QSizeF size = measure(now, textFont(this->font(), now, m_weight));
    // Rounded up, as rounding down would cut a fraction of a pixel off the last piece: 30.2
    // becomes 31.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void KeyboardShortcutGlyph::paintEvent(QPaintEvent*) {
    const Layout now = currentLayout();
    const QFont text = textFont(this->font(), now, m_weight);
    const QSizeF size = measure(now, text);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, QPointF(0, (height() - size.height()) / 2), now, text, ink());
}
