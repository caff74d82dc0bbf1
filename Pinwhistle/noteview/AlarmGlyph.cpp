/*
 * Draws one icon in a single ink colour, as a widget or into an image. Painting turns the size
 * into device pixels, renders the glyph at exactly that resolution and draws it centred. The
 * sprite is looked up on first use and shared by the whole process, and a symbol takes its place
 * when there is none.
 */
#include "noteview/AlarmGlyph.h"

#include "noteview/DisplayScale.h"

#include "platform/gui/SymbolIcon.h"
#include "store/AppResources.h"

#include <QPainter>

#include <cmath>

AlarmGlyph::AlarmGlyph(double size, QColor ink, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_ink(ink) {
    // Rounded up so that a fractional size still fits; paintEvent centres what is left over.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AlarmGlyph::setInk(const QColor& ink) {
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

const std::optional<QImage>& AlarmGlyph::sprite() {
    static const std::optional<QImage> image = loadSprite();
    return image;
}

std::optional<QImage> AlarmGlyph::loadSprite() {
    const auto path = AppResources::url(QStringLiteral("alarm_glyph"), QStringLiteral("png"));
    if (!path)
        return std::nullopt;
    QImage read(*path);
    if (read.isNull())
        return std::nullopt;
    return read;
}

QImage AlarmGlyph::render(int pixels, const QColor& ink) {
    return render(pixels, ink, sprite());
}

QImage AlarmGlyph::render(int pixels, const QColor& ink, const std::optional<QImage>& sprite) {
    if (pixels <= 0)
        return {};
    if (sprite) {
        const QImage scaled =
            sprite->scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return SymbolIcon::tinted(scaled, ink);
    }
    // The symbol at 0.92 of the glyph's size, centred in the square.
    QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // At 25 pixels the symbol is 23 wide and starts at (25 - 23) / 2 = 1.
    const int symbol = int(std::lround(pixels * 0.92));
    const QImage drawn = SymbolIcon::image(QStringLiteral("clock.fill"), symbol, ink);
    if (!drawn.isNull()) {
        QPainter painter(&out);
        painter.drawImage(QPoint((pixels - symbol) / 2, (pixels - symbol) / 2), drawn);
    }
    return out;
}

void AlarmGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double ratio = displayScale(painter);
    const int pixels = int(std::lround(m_size * ratio));
    QImage image = render(pixels, m_ink);
    // A size of 16 at ratio 1.5 is rendered with 24 pixels; setting the ratio makes it cover 16
    // points again.
    image.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF((width() - m_size) / 2, (height() - m_size) / 2), image);
}
