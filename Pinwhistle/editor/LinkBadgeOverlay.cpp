/*
 * Paints the overlay back to front: selection, current-line band, code, rules and quote bars
 * first, then badges, checkboxes and swatches. The entry point is draw, which skips what misses
 * the dirty rectangle and hands the more complex elements to helpers. Painting leaves the overlay
 * itself unchanged, and the painter's state is put back afterwards. Colours other than the
 * selection's and the swatches' own come mostly from one text colour at different alphas.
 */
#include "editor/LinkBadgeOverlay.h"

#include "editor/CalendarDrop.h"
#include "platform/gui/SymbolIcon.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Rectangles that only touch, or that have no width or height, do not meet.
bool meets(const QRectF& rect, const QRectF& dirty) {
    return rect.intersects(dirty);
}

// A symbol in `rect`, tinted, at `opacity`. The drawn images are cached by the symbols, so a
// paint only blends them.
void drawSymbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& tint,
                double opacity, double scale) {
    // The image is requested in device pixels but drawn into the logical rect: a height of 16 at
    // scale 2 asks for 32. A scale of zero or less counts as 1.
    const QImage symbol =
        SymbolIcon::image(name, int(std::lround(rect.height() * (scale > 0 ? scale : 1))), tint);
    if (symbol.isNull())
        return;
    const double before = painter.opacity();
    // Multiplying keeps a fade the caller has already set on the painter.
    painter.setOpacity(before * opacity);
    painter.drawImage(rect, symbol);
    painter.setOpacity(before);
}

} // namespace

QColor LinkBadgeOverlay::ink(double alpha) const {
    QColor color = textColor;
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

// The badge lists are matched by index, so they must be emptied together; a leftover entry would
// attach to an unrelated new badge.
void LinkBadgeOverlay::clearGeometry() {
    badgeRects.clear();
    badgeURLs.clear();
    badgeGroupIDs.clear();
    badgeHasIcon.clear();
    badgeIsEditing.clear();
    badgeIsDirectory.clear();
    codeRects.clear();
    codeCopyButtons.clear();
    dividerRects.clear();
    blockquoteBars.clear();
    checkboxes.clear();
    colorSwatches.clear();
}

void LinkBadgeOverlay::draw(QPainter& painter, const QRectF& dirty, double iconSize,
                            double scale) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // No pen is the resting state between sections. Those that set one clear it again, or the next
    // filled shape would get an outline.
    painter.setPen(Qt::NoPen);

    for (const QRectF& rect : selectionRects) {
        if (meets(rect, dirty))
            painter.fillRect(rect, selectionColor);
    }
    if (currentLineRect && meets(*currentLineRect, dirty))
        painter.fillRect(*currentLineRect, ink(0.05));
    for (const QRectF& rect : codeRects) {
        if (!meets(rect, dirty))
            continue;
        painter.setBrush(ink(0.15));
        painter.drawPath(rounded(rect, 4));
    }
    // A flash is recognised by comparing rectangles, so a button whose geometry moves during the
    // flash no longer matches and is drawn at rest.
    for (const CopyButton& button : codeCopyButtons) {
        if (meets(button.rect, dirty))
            drawCopyButton(painter, button.rect,
                           flashingCopyButton == button.rect ? flashProgress : 0.0);
    }
    for (const QRectF& rect : dividerRects) {
        if (!meets(rect, dirty))
            continue;
        const double y = std::round(rect.center().y());
        painter.setPen(QPen(ink(0.2), 1));
        painter.drawLine(QPointF(rect.left() + 8, y), QPointF(rect.right() - 8, y));
        painter.setPen(Qt::NoPen);
    }
    for (const QRectF& bar : blockquoteBars) {
        if (!meets(bar, dirty))
            continue;
        painter.setBrush(ink(0.22));
        painter.drawPath(rounded(bar, bar.width() / 2));
    }

    for (std::size_t i = 0; i < badgeRects.size(); ++i) {
        const QRectF& rect = badgeRects[i];
        if (!meets(rect, dirty))
            continue;
        // The group id is shared by a link's fragments, so hovering one lights them all, even
        // across wrapped lines.
        const int group = i < badgeGroupIDs.size() ? badgeGroupIDs[i] : -1;
        const bool hovered = hoveredGroup && *hoveredGroup == group;
        // Editing halves the fill and border, hovered or not: a hovered fill of 0.2 becomes 0.1.
        // The icon keeps its strength.
        const double e = i < badgeIsEditing.size() && badgeIsEditing[i] ? 0.5 : 1.0;
        const QPainterPath path = rounded(rect, 4);
        painter.setBrush(ink((hovered ? 0.2 : 0.1) * e));
        painter.setPen(QPen(ink((hovered ? 0.55 : 0.25) * e), 1));
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        const bool icon = i < badgeHasIcon.size() && badgeHasIcon[i];
        if (icon && i < badgeURLs.size() && badgeURLs[i]) {
            const bool directory = i < badgeIsDirectory.size() && badgeIsDirectory[i];
            const QRectF at(rect.left() + 2, rect.center().y() - iconSize / 2, iconSize, iconSize);
            drawSymbol(painter, LinkBadgeIcon::symbolName(*badgeURLs[i], directory), at,
                       ink(hovered ? 0.85 : 0.55), 1.0, scale);
        }
    }

    for (const Checkbox& box : checkboxes) {
        if (meets(box.rect, dirty))
            drawCustomCheckbox(painter, box.rect, box.checked);
    }
    // Hover and flash are matched by the cell, but the dirty test uses the whole block, since the
    // block's tint and outline change too.
    for (const ColorSwatchBlock& swatch : colorSwatches) {
        if (!meets(swatch.blockRect, dirty))
            continue;
        drawColorSwatch(painter, swatch, hoveredSwatch == swatch.cellRect,
                        flashingCopyButton == swatch.cellRect ? flashProgress : 0.0, scale);
    }
    painter.restore();
}

// Cross-fades the copy symbol into a checkmark. At flash 0 the copy symbol has opacity 0.95 and
// the checkmark is skipped; at 0.5 they have 0.475 and 0.5; at 1 only the checkmark is left.
void LinkBadgeOverlay::drawCopyButton(QPainter& painter, const QRectF& rect, double flash) const {
    const double p = std::clamp(flash, 0.0, 1.0);
    painter.save();
    painter.setBrush(ink(0.22 + 0.28 * p));
    painter.setPen(QPen(ink(0.5 + 0.45 * p), 0.6));
    painter.drawPath(rounded(rect, 4));
    const QRectF icon = rect.adjusted(3, 3, -3, -3);
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 2.0;
    const double copy = 0.95 - 0.95 * p;
    if (copy > 0.01)
        drawSymbol(painter, QStringLiteral("square.on.square"), icon, textColor, copy, scale);
    if (p > 0.01)
        drawSymbol(painter, QStringLiteral("checkmark"), icon, textColor, p, scale);
    painter.restore();
}

// The box is inset from the rect, at least 8 on a side and at most 4 taller than wide, so a tall
// line does not stretch it. A 20 by 20 rect gives 14 by 16; at height 30 the box stops at 18. A
// checked box is tinted and crossed.
void LinkBadgeOverlay::drawCustomCheckbox(QPainter& painter, const QRectF& r, bool checked) const {
    double h = std::max(std::floor(r.height() - 4), 8.0);
    const double w = std::max(std::floor(r.width() - 6), 8.0);
    h = std::min(h, w + 4);
    const QRectF box(std::round(r.left() + 3), std::round(r.center().y() - h / 2 + 0.5), w, h);
    const QPainterPath path = rounded(box, 2.2);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink(checked ? 0.85 : 0.55), 1.2));
    painter.drawPath(path);
    if (checked) {
        painter.fillPath(path, ink(0.15));
        const double d = 0.28 * std::min(box.width(), box.height());
        const QPointF c = box.center();
        painter.setPen(QPen(ink(0.9), 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
        painter.drawLine(c + QPointF(d, -d), c + QPointF(-d, d));
    }
    painter.restore();
}

void LinkBadgeOverlay::drawColorSwatch(QPainter& painter, const ColorSwatchBlock& swatch,
                                       bool hovered, double flash, double scale) const {
    // One device pixel in logical units, 0.5 at scale 2. The path is inset by half of it so that
    // the outline stays inside the block.
    const double hairline = 1.0 / (scale > 0 ? scale : 2.0);
    const QPainterPath path = rounded(
        swatch.blockRect.adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2), 4);
    painter.save();
    painter.fillPath(path, ink(hovered ? 0.2 : 0.1));
    painter.save();
    // The clip rounds the cell's right corners to match the block. It is undone before the outline
    // is drawn, because it would cut off the outer half of the stroke.
    painter.setClipPath(path, Qt::IntersectClip);
    const QColor color = swatch.color.toRgb();
    // The checkerboard shows through a translucent colour; an opaque one would hide it.
    if (color.alphaF() < 1)
        drawCheckerboard(painter, swatch.cellRect);
    painter.fillRect(swatch.cellRect, swatch.color);
    const QColor edge = ink(hovered ? 0.55 : 0.25);
    painter.fillRect(
        QRectF(swatch.cellRect.left(), swatch.cellRect.top(), hairline, swatch.cellRect.height()),
        edge);
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(edge, hairline));
    painter.drawPath(path);
    if (flash > 0.01) {
        QColor tick;
        // The tick must stand out from the cell. Below half alpha the text colour is used;
        // otherwise brightness decides: yellow gives 0.886 and a black tick, pure red 0.299 and a
        // white one.
        if (color.alphaF() < 0.5) {
            tick = textColor;
        } else {
            const double y = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
            tick = y > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
        }
        tick.setAlphaF(float(std::min(flash, 1.0)));
        const QRectF cell = swatch.cellRect;
        // In a 20 by 20 cell at the origin the tick runs from (5.4, 10) down to about (8.9, 14)
        // and up to (14.6, 6).
        const QRectF t = cell.adjusted(0.27 * cell.width(), 0.3 * cell.height(),
                                       -0.27 * cell.width(), -0.3 * cell.height());
        QPainterPath mark;
        mark.moveTo(t.left(), t.center().y());
        mark.lineTo(t.left() + 0.38 * t.width(), t.bottom());
        mark.lineTo(t.right(), t.top());
        painter.setPen(QPen(tick, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(mark);
    }
    painter.restore();
}

void LinkBadgeOverlay::drawCheckerboard(QPainter& painter, const QRectF& r) const {
    painter.fillRect(r, Qt::white);
    const double c = std::round(r.height() * 0.25);
    // Heights below 2 round to a zero square size, with which the loops below would never advance.
    if (c <= 0)
        return;
    const QColor grey = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    int row = 0;
    for (double y = r.top(); y < r.bottom(); y += c, ++row) {
        // Odd rows start one square further right. With a height of 16 the squares are 4 wide and
        // repeat every 8; those crossing the edge are cut to the rect.
        for (double x = r.left() + (row % 2 ? c : 0); x < r.right(); x += 2 * c)
            painter.fillRect(QRectF(x, y, c, c).intersected(r), grey);
    }
}

// The calendar test comes first, so a web address or local file with a calendar extension gets the
// calendar symbol. The directory flag matters only for file URLs, and a URL without a scheme
// counts as a link.
QString LinkBadgeIcon::symbolName(const QUrl& url, bool isDirectory) {
    const QString scheme = url.scheme().toLower();
    if (CalendarDrop::calendarSchemes().contains(scheme) ||
        CalendarDrop::calendarExtensions().contains(QFileInfo(url.path()).suffix().toLower()))
        return QStringLiteral("calendar");
    if (scheme.isEmpty() || scheme != u"file")
        return QStringLiteral("link");
    return isDirectory ? QStringLiteral("folder") : QStringLiteral("doc");
}
