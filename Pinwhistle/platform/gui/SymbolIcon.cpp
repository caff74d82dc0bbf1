/*
 * Draws named SVG symbols as images, pixmaps and icons, with two process-wide caches behind them.
 * A request passes from icon to pixmap to image, which takes the parsed renderer from one cache,
 * draws and tints the glyph, and keeps the result in the other. A missing symbol gives a null
 * result that each stage checks for and passes on.
 */
#include "platform/gui/SymbolIcon.h"

#include "store/AppResources.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace SymbolIcon {
namespace {

// Renderers by name; a null entry remembers a missing or unreadable file, so the resource
// lookup (and its log line) happens once per name.
QHash<QString, std::shared_ptr<QSvgRenderer>>& renderers() {
    // Entries are never removed, so the raw pointers given out by renderer() stay valid while the
    // hash grows.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    return cache;
}

// Drawn images by name, size and tint: views repaint their icons often.
QCache<QString, QImage>& drawn() {
    // The limit is in bytes, matching the cost given at insertion: a 32 by 32 image costs 4096, so
    // 2048 of them fit.
    static QCache<QString, QImage> cache(8 * 1024 * 1024);
    return cache;
}

QSvgRenderer* renderer(const QString& name) {
    auto& cache = renderers();
    auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return found->get();
    std::shared_ptr<QSvgRenderer> made;
    if (const auto path =
            AppResources::url(QStringLiteral("Symbols/") + name, QStringLiteral("svg"))) {
        made = std::make_shared<QSvgRenderer>(*path);
        if (!made->isValid())
            made.reset();
    }
    cache.insert(name, made);
    return made.get();
}

QImage render(QSvgRenderer& svg, int pixelSize) {
    QImage out(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QSizeF size = svg.viewBoxF().size();
    if (size.isEmpty())
        size = QSizeF(svg.defaultSize());
    // With no usable size the result is a transparent square, not a null image.
    if (size.isEmpty())
        return out;
    // The longer side fills the square: a 20 by 10 view box at 40 pixels has scale 2, becomes 40
    // by 20 and is drawn at (0, 10).
    const qreal scale = pixelSize / std::max(size.width(), size.height());
    const QSizeF fitted = size * scale;
    const QRectF target((pixelSize - fitted.width()) / 2, (pixelSize - fitted.height()) / 2,
                        fitted.width(), fitted.height());
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, target);
    return out;
}

} // namespace

bool exists(const QString& name) {
    return renderer(name) != nullptr;
}

QImage image(const QString& name, int pixelSize) {
    return image(name, pixelSize, QColor(Qt::black));
}

QImage image(const QString& name, int pixelSize, const QColor& tint) {
    if (pixelSize <= 0)
        return {};
    QSvgRenderer* svg = renderer(name);
    if (!svg)
        return {};
    // The tint's alpha is part of the key, so the same colour at two opacities gets two entries.
    const QString key = name + QLatin1Char('@') + QString::number(pixelSize) + QLatin1Char('#') +
                        QString::number(tint.rgba64(), 16);
    if (const QImage* cached = drawn().object(key))
        return *cached;
    QImage result = tinted(render(*svg, pixelSize), tint);
    // The cache owns this copy and deletes it at once if it costs more than the whole limit, so
    // the local image is returned, not the cached one.
    drawn().insert(key, new QImage(result), static_cast<int>(result.sizeInBytes()));
    return result;
}

QPixmap pixmap(const QString& name, qreal pointSize, const QColor& tint, qreal devicePixelRatio) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rounded to whole pixels: 13 points at ratio 1.5 is 19.5, drawn at 20.
    const QImage drawnImage = image(name, static_cast<int>(std::lround(pointSize * ratio)), tint);
    if (drawnImage.isNull())
        return {};
    QPixmap result = QPixmap::fromImage(drawnImage);
    result.setDevicePixelRatio(ratio);
    return result;
}

QIcon icon(const QString& name, qreal pointSize, const QColor& tint) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap drawnPixmap = pixmap(name, pointSize, tint, ratio);
        if (drawnPixmap.isNull())
            return {};
        result.addPixmap(drawnPixmap);
    }
    return result;
}

QImage tinted(const QImage& source, const QColor& color) {
    if (source.isNull())
        return source;
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    // SourceIn keeps the colour only where the glyph has alpha: opaque red over a pixel of alpha
    // 128 gives red at alpha 128.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}

} // namespace SymbolIcon
