#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The app's symbols, by the names its views use ("pin.fill", "square.on.square", …): SVG files
// shipped in the resource folder "Symbols/", drawn black on transparent and tinted through
// their alpha. A name without a file gives a null image (the caller leaves its icon out or
// falls back), logged once per name. Main thread only.
namespace SymbolIcon {

bool exists(const QString& name);

// The symbol fitted into a square of `pixelSize` device pixels, its aspect kept and centred.
QImage image(const QString& name, int pixelSize);
QImage image(const QString& name, int pixelSize, const QColor& tint);

// The symbol for a widget: `pointSize` logical pixels square at `devicePixelRatio`.
QPixmap pixmap(const QString& name, qreal pointSize, const QColor& tint, qreal devicePixelRatio);
QIcon icon(const QString& name, qreal pointSize, const QColor& tint);

// Every pixel takes `color`, its alpha multiplied by the pixel's own alpha, so a black glyph
// on transparent becomes a glyph of that colour. A null image comes back as given.
QImage tinted(const QImage& image, const QColor& color);

} // namespace SymbolIcon
