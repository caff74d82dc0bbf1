/*
 * Works out the moving backdrop and the entrances as plain numbers, and loads and draws the step
 * icons. The backdrop and entrance functions keep no state: the caller passes time, appearance and
 * Reduce Motion and paints what comes back. An icon takes two calls, downsampledBundledIcon to
 * decode it and paintOnboardingStepIcon to draw it, with a symbol standing in for a null image.
 * Icon shadows are cached between calls.
 */
#include "settings/OnboardingEffects.h"

#include "platform/gui/SymbolIcon.h"
#include "settings/Blur.h"
#include "store/AppResources.h"

#include <QCache>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace WelcomeDots {

double falloff(double distance, double maxRadius) {
    if (maxRadius <= 0)
        return 0;
    // Capping the ratio at 1 keeps the base of pow from going negative, which with the exponent
    // 1.2 would give NaN. Halfway out the result is about 0.44.
    return std::pow(1 - std::min(distance / maxRadius, 1.0), 1.2);
}

std::vector<Dot> dots(const QSizeF& size, double t, bool dark, bool reduceMotion) {
    std::vector<Dot> out;
    const double w = size.width();
    const double h = size.height();
    if (h < 0)
        return out;
    const double time = reduceMotion ? 0 : t;
    const double cx = w * 0.5;
    const double cy = h * 0.35;
    const double maxR = 0.5 * std::sqrt(w * w + h * h);
    const double phase = 2.2 * time;
    const double k = dark ? 0.18 : 0.35;
    for (double y = 0; y <= h; y += spacing) {
        if (w < 0)
            continue;
        for (double x = 0; x <= w; x += spacing) {
            const double d = std::hypot(x - cx, y - cy);
            // Runs between 0 and 1 with a crest every 110 points. Subtracting the phase moves the
            // crests outward at 2.2 / 2π × 110, about 38.5 points a second.
            const double wave = (std::sin(2 * std::numbers::pi * d / 110 - phase) + 1) * 0.5;
            // The 0.3 keeps the troughs lit: near the centre alpha swings between about 0.105 and
            // 0.35 in light, 0.054 and 0.18 in dark.
            const double alpha = falloff(d, maxR) * (wave * 0.7 + 0.3) * k;
            if (alpha > 0.01)
                out.push_back(Dot{QPointF(x, y), (wave * 0.9 + 0.7) * 1.6, alpha});
        }
    }
    return out;
}

} // namespace WelcomeDots

namespace Entrance {

State state(const Kind& kind, double elapsed, bool reduceMotion) {
    if (reduceMotion)
        return State{1, 0};
    if (kind.duration <= 0)
        return State{1, 0};
    // For staggered(0.14) at 0.39 s the curve gets (0.39 - 0.14) / 0.5 = 0.5. A zero duration has
    // returned above, so it cannot be the divisor.
    const double progress =
        Easing::value(Easing::Curve::easeOut, (elapsed - kind.delay) / kind.duration);
    return State{progress, kind.offset * (1 - progress)};
}

bool settled(const Kind& kind, double elapsed, bool reduceMotion) {
    return reduceMotion || elapsed >= kind.delay + kind.duration;
}

} // namespace Entrance

namespace OnboardingBackdrop {

std::array<QColor, 3> gradientColors(bool dark) {
    if (dark)
        return {QColor::fromRgbF(0.10f, 0.17f, 0.34f), QColor::fromRgbF(0.22f, 0.12f, 0.34f),
                QColor::fromRgbF(0.34f, 0.13f, 0.22f)};
    return {QColor::fromRgbF(0.52f, 0.76f, 0.98f), QColor::fromRgbF(0.76f, 0.72f, 0.96f),
            QColor::fromRgbF(0.98f, 0.76f, 0.86f)};
}

QColor hueRotated(const QColor& color, double degrees) {
    float h, s, v, a;
    color.toHsv().getHsvF(&h, &s, &v, &a);
    if (h < 0) // achromatic: no hue to turn
        return color;
    // Hue is a fraction of a turn here, and dropping whole turns wraps it: 350° turned by 22° is
    // 372°, which comes out as 12°.
    double turned = h + degrees / 360.0;
    turned -= std::floor(turned);
    return QColor::fromHsvF(float(turned), s, v, a).toRgb();
}

double scale(int step, bool reduceMotion) {
    return reduceMotion ? 1.0 : 1.0 + 0.07 * step;
}

double hueDegrees(int step) {
    return 22.0 * step;
}

double axis(double sinceShown, bool reduceMotion) {
    if (reduceMotion || sinceShown <= 0)
        return 0;
    const double cycles = sinceShown / swingPeriod;
    const double within = cycles - std::floor(cycles);
    // Odd swings run backwards: 13.5 s is 1.5 swings, halfway through the way back. Without this
    // the axis would jump from 1 to 0 at the end of a swing.
    const bool returning = (static_cast<long long>(std::floor(cycles)) % 2) == 1;
    const double eased = Easing::value(Easing::Curve::easeInOut, within);
    return returning ? 1 - eased : eased;
}

QPointF axisStart(double axis) {
    return QPointF(1 - axis, 0);
}

QPointF axisEnd(double axis) {
    return QPointF(axis, 1);
}

} // namespace OnboardingBackdrop

QImage downsampledBundledIcon(const QString& name, int maxPixel) {
    const auto path = AppResources::url(name, QStringLiteral("png"));
    if (!path)
        return QImage();
    QImageReader reader(*path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return QImage();
    // Set before read, so the reader delivers the small size: 1024 by 512 with maxPixel 256
    // becomes 256 by 128. Smaller images are not enlarged.
    if (std::max(full.width(), full.height()) > maxPixel)
        reader.setScaledSize(full.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void paintOnboardingStepIcon(QPainter& p, const QImage& image, const QString& fallback, double size,
                             const QPointF& centre, const QColor& accent, double opacity) {
    if (opacity <= 0)
        return;
    p.save();
    p.setOpacity(p.opacity() * opacity);
    if (image.isNull()) {
        const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QPixmap symbol = SymbolIcon::pixmap(fallback, 36, accent, ratio);
        if (!symbol.isNull())
            p.drawPixmap(QRectF(centre.x() - 18, centre.y() - 18, 36, 36), symbol,
                         QRectF(symbol.rect()));
        p.restore();
        return;
    }
    const QSizeF fitted = QSizeF(image.size()).scaled(size, size, Qt::KeepAspectRatio);
    const QRectF target(centre.x() - fitted.width() / 2, centre.y() - fitted.height() / 2,
                        fitted.width(), fitted.height());
    // The shadow is made once per image and size.
    static QCache<QString, QImage> shadows(4 * 1024 * 1024);
    // cacheKey changes when the image's pixels do, so neither a changed image nor another fitted
    // size finds an old shadow.
    const QString key = QString::number(image.cacheKey()) + QLatin1Char('@') +
                        QString::number(fitted.width()) + QLatin1Char('x') +
                        QString::number(fitted.height());
    const int margin = Blur::marginFor(6);
    QImage* shadow = shadows.object(key);
    if (!shadow) {
        const QImage small =
            image.scaled(fitted.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        shadow = new QImage(Blur::shadow(small, 6, QColor::fromRgbF(0, 0, 0, 0.22f), margin));
        // The cache owns the shadow from here on and may delete older ones to stay within 4 MiB,
        // so keep no pointer to a shadow beyond this call.
        shadows.insert(key, shadow, int(shadow->sizeInBytes()));
    }
    // Steps back by the blur margin, then 2 points down.
    p.drawImage(target.topLeft() + QPointF(-margin, 2 - margin), *shadow);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, image);
    p.restore();
}
