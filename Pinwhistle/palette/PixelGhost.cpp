/*
 * Draws a small sprite that floats up and down, working out its height from the clock at each
 * paint instead of stepping a stored position. Showing the widget records a start time and kicks
 * the frame ticker, whose callback tells whether the bobbing should go on. Hiding it clears the
 * start time, which makes that answer false. Painting and the size hint use the same scale, so the
 * room asked for matches the travel drawn.
 */
#include "palette/PixelGhost.h"

#include "palette/PaletteScale.h"
#include "palette/PaletteStyle.h"
#include "platform/Appearance.h"
#include "platform/gui/DesktopSettings.h"
#include "store/AppResources.h"

#include <QPainter>

#include <cmath>

PixelGhost::PixelGhost(double size, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_clock(clock)
    , m_ticker(this, clock, [this](double) { return isBobbing() && isVisible(); }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QImage PixelGhost::inverted(const QImage& image) {
    if (image.isNull())
        return image;
    // QImage shares its pixels until one copy is written to, so inverting the copy leaves the
    // caller's image as it was.
    QImage copy = image;
    // Premultiplied pixels are inverted in their straight form and their alpha kept.
    copy.invertPixels(QImage::InvertRgb);
    return copy;
}

const QImage& PixelGhost::ghostSprite() {
    static const QImage sprite = [] {
        const std::optional<QString> path =
            AppResources::url(QStringLiteral("ghost_note"), QStringLiteral("png"));
        return path ? QImage(*path) : QImage();
    }();
    return sprite;
}

const QImage& PixelGhost::ghostSpriteInverted() {
    static const QImage sprite = inverted(ghostSprite());
    return sprite;
}

double PixelGhost::scale() const {
    return PaletteScale::environment(this);
}

double PixelGhost::bobOffset() const {
    const double s = scale();
    if (!m_bobStart)
        return 4 * s;
    // Up over one period, down over the next.
    const double phase = std::max(0.0, m_clock.uptime() - *m_bobStart) / bobPeriod;
    const double cycle = std::floor(phase);
    double progress = TimingCurve::easeInOut().value(phase - cycle);
    // Odd periods run backwards, which keeps the motion continuous. At 1.1 s the phase is 1, the
    // curve restarts at 0 and the flip makes progress 1, giving −4 s, just where the first period
    // ended.
    if (std::fmod(cycle, 2) == 1)
        progress = 1 - progress;
    return 4 * s - 8 * s * progress;
}

QSize PixelGhost::sizeHint() const {
    const double side = m_size * scale();
    // The extra 8 s of height is the full travel, 4 s each way. A size of 40 at scale 1 asks for
    // 40 × 48.
    return {int(std::ceil(side)), int(std::ceil(side + 8 * scale()))};
}

void PixelGhost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The setting is read only here, so a change made while the widget is visible takes effect at
    // its next show.
    if (DesktopSettings::current().reduceMotion()) {
        m_bobStart.reset();
        return;
    }
    m_bobStart = m_clock.uptime();
    m_ticker.kick();
}

void PixelGhost::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_bobStart.reset();
}

void PixelGhost::paintEvent(QPaintEvent*) {
    const double s = scale();
    const double side = m_size * s;
    const QImage& sprite = Appearance::isDark() ? ghostSpriteInverted() : ghostSprite();
    QPainter painter(this);
    const QRectF place((width() - side) / 2, (height() - side) / 2 + bobOffset(), side, side);
    if (sprite.isNull()) {
        painter.setRenderHint(QPainter::Antialiasing);
        PaletteStyle::paintSymbol(painter, QStringLiteral("questionmark.square.dashed"), place,
                                  side * 0.7, PaletteStyle::secondary(palette(), 0.5));
        return;
    }
    painter.setOpacity(0.85);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(place, sprite);
}
