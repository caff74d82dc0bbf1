/*
 * Draws the light around a note. AlarmHaloView takes one of two paths: the classic looks turn the
 * date into a beat and the beat into shapes drawn directly; the aura draws three coloured rings
 * into images, blurs them with BoxBlur and composes them at one level. A sustained run takes its
 * phase from the date itself, a one-shot run from its own progress, so no animation state is kept.
 * The aura reuses its images between frames and clears them before each use.
 */
#include "noteview/AlarmHalo.h"

#include "store/AppSettings.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// Floor keeps the result from 0 up to 1 for negative input too: -0.25 gives 0.75.
double fractionalPart(double x) {
    return x - std::floor(x);
}

QColor paletteColor(NoteColor color, double alpha = 1) {
    const SRGBColor c = color.paletteColor();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(alpha));
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace

// ---- Styles and runs ----

std::optional<AlarmHaloStyle> alarmHaloStyle(QStringView raw) {
    if (raw == u"bloom")
        return AlarmHaloStyle::bloom;
    if (raw == u"rings")
        return AlarmHaloStyle::rings;
    if (raw == u"both")
        return AlarmHaloStyle::both;
    if (raw == u"aura")
        return AlarmHaloStyle::aura;
    return std::nullopt;
}

QString rawValue(AlarmHaloStyle style) {
    switch (style) {
    case AlarmHaloStyle::bloom:
        return QStringLiteral("bloom");
    case AlarmHaloStyle::rings:
        return QStringLiteral("rings");
    case AlarmHaloStyle::both:
        return QStringLiteral("both");
    case AlarmHaloStyle::aura:
        break;
    }
    return QStringLiteral("aura");
}

AlarmHaloStyle storedAlarmHaloStyle() {
    const QVariant stored = AppSettings::value(SettingsKey::alarmHaloStyle);
    if (stored.typeId() != QMetaType::QString)
        return AlarmHaloStyle::aura;
    return alarmHaloStyle(stored.toString()).value_or(AlarmHaloStyle::aura);
}

// The result is 0 at the start and 1 after `duration` seconds, and is not clamped, so that callers
// can tell when the date is outside the run. A zero duration gives an infinity instead of a
// division by zero; beat rejects it and oneShot maps it to 0.
double AlarmHaloRun::progress(const QDateTime& date) const {
    if (duration == 0 || !start.isValid())
        return date >= start ? INFINITY : -INFINITY;
    return double(start.msecsTo(date)) / 1000.0 / duration;
}

double BloomEnvelope::oneShot(double x) {
    if (!(x > 0 && x < 1))
        return 0;
    // Two half cosines that meet at 1 when x is 0.2: a quick rise, then a slow fall. Each is at
    // 0.5 midway, at x = 0.1 and x = 0.6, and both are level where they meet, so there is no jolt.
    if (x < 0.2)
        return 0.5 - 0.5 * std::cos(pi * x / 0.2);
    return 0.5 + 0.5 * std::cos(pi * (x - 0.2) / 0.8);
}

// ---- Classic looks ----

namespace AlarmHaloGeometry {

double referenceSeconds(const QDateTime& date) {
    static const qint64 reference =
        QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return double(date.toMSecsSinceEpoch() - reference) / 1000.0;
}

// A sustained run ignores its start, so halos with the same period pulse together: with a period
// of 4, 10 seconds after the reference gives 2.5, a beat of 0.5. A one-shot run has no beat
// outside 0 … 1, and the view then draws nothing.
std::optional<double> beat(const AlarmHaloRun& run, const QDateTime& date, double period) {
    if (run.isSustained())
        return period > 0 ? fractionalPart(referenceSeconds(date) / period) : 0.0;
    const double p = run.progress(date);
    if (!(p >= 0 && p <= 1))
        return std::nullopt;
    return p;
}

namespace {
QRectF insetRect(QSizeF canvas, double d) {
    return QRectF(d, d, canvas.width() - 2 * d, canvas.height() - 2 * d);
}
} // namespace

// Ten nested filled shapes, from the note's edge outwards over `spread`, whose light builds up
// towards the note. A sustained bloom breathes between peaks of 0.15 and 0.34 and never goes dark;
// a one-shot rises from 0 to 0.34 and back. With an inset of 20, b = 0 spreads the layers over
// 8.4, b = 1 over all 20.
std::vector<Shape> bloom(QSizeF canvas, double inset, double cornerRadius, double beat,
                         bool sustained) {
    double b = 0;
    double peak = 0;
    if (sustained) {
        b = 0.5 + 0.5 * std::sin(2 * pi * beat);
        peak = 0.15 + 0.19 * b;
    } else {
        b = BloomEnvelope::oneShot(beat);
        peak = 0.34 * b;
    }
    const double spread = (0.42 + 0.58 * b) * inset;
    std::vector<Shape> layers;
    layers.reserve(10);
    for (int i = 0; i <= 9; ++i) {
        const double d = inset - (double(i) / 9) * spread;
        const QRectF rect = insetRect(canvas, d);
        if (!(rect.width() > 0 && rect.height() > 0))
            continue;
        // Squaring makes the light drop off quickly: layer 0 has the full peak, layer 5 a quarter,
        // layer 9 a hundredth.
        const double fade = 1 - double(i) / 10;
        layers.push_back(
            {rect, (double(i) / 9) * spread * 0.7 + cornerRadius, fade * fade * peak, 0});
    }
    return layers;
}

// The rings live the same life, 1 / ringCount apart in phase: with 3 rings at beat 0.5 the phases
// are 0.5, 0.83 and 0.17.
std::vector<Shape> rings(QSizeF canvas, double inset, double cornerRadius, double beat,
                         int ringCount) {
    std::vector<Shape> out;
    for (int i = 0; i < ringCount; ++i) {
        // The phase of the whole sum: read as frac(i / n) + beat it would pass 1, and an age
        // below 0 has no power 2.2.
        const double phase = fractionalPart(double(i) / ringCount + beat);
        const double age = 1 - phase;
        // The power makes a ring shoot out and then slow down: halfway through its life it has
        // covered 1 - 0.5^2.2, about 78 % of the inset.
        const double growth = (1 - std::pow(age, 2.2)) * inset;
        // The opacity is 0 at both ends of a ring's life, through this fade-in over the first 12 %
        // and through the age at the end, so its jump back to the note's edge is not seen.
        const double fadeIn = std::min(phase / 0.12, 1.0) * 0.75;
        const double opacity = std::pow(age, 1.5) * fadeIn;
        if (opacity <= 0.004)
            continue;
        const QRectF rect = insetRect(canvas, inset - growth);
        if (!(rect.width() > 0 && rect.height() > 0))
            continue;
        out.push_back({rect, 0.6 * growth + cornerRadius, opacity, 4 * (1 - 0.5 * phase)});
    }
    return out;
}

Shape stillFrame(QSizeF canvas, double inset, double cornerRadius) {
    // A stroke is centred on its path, so the path moves in by half the width: with an inset of 20
    // the frame starts at 7 and the path at 8.5. The radius shrinks by the same 1.5.
    constexpr double lineWidth = 3;
    const QRectF frame = insetRect(canvas, 0.35 * inset);
    const double half = lineWidth / 2;
    return {frame.adjusted(half, half, -half, -half),
            std::max(0.0, cornerRadius + 0.5 * inset - half), 0.5, lineWidth};
}

} // namespace AlarmHaloGeometry

// ---- The aura ----

namespace AlarmAura {

const std::array<Band, 3>& bands() {
    static const std::array<Band, 3> all{{
        {18, 18, 0.75, 14},
        {8, 6, 0.8, 6},
        {2.5, 1.2, 0.75, 0},
    }};
    return all;
}

// This profile and the one in sweep end on the value they start with: they are laid round a full
// circle, where unequal ends would show as a seam.
const std::vector<double>& intensity() {
    static const std::vector<double> stops{1.0, 0.7, 0.3, 0.15, 0.35, 0.6, 0.35, 0.15, 0.45, 1.0};
    return stops;
}

const std::vector<double>& sweep() {
    static const std::vector<double> stops{1.0, 0.3, 0.1,  0.06, 0.06, 0.06,
                                           0.1, 0.2, 0.45, 0.75, 1.0};
    return stops;
}

// The first and last colours are equal to close the circle. White and black take a fixed set;
// other colours vary around their own hue.
std::vector<QColor> palette(NoteColor color) {
    if (color == NoteColor::white || color == NoteColor::black) {
        return {QColor::fromRgbF(0.2f, 0.45f, 1.0f),  QColor::fromRgbF(0.62f, 0.28f, 1.0f),
                QColor::fromRgbF(1.0f, 0.22f, 0.55f), QColor::fromRgbF(1.0f, 0.55f, 0.1f),
                QColor::fromRgbF(0.15f, 0.82f, 1.0f), QColor::fromRgbF(0.2f, 0.45f, 1.0f)};
    }
    const double hue = std::max(0.0, double(paletteColor(color).hsvHueF()));
    std::vector<QColor> colours;
    for (const double offset : {0.0, 0.05, 0.09, 0.04, -0.03, -0.08, -0.04, 0.0}) {
        // fmod keeps the sign: a hue of 0.02 with the offset -0.08 gives -0.06, which is wrapped
        // to 0.94.
        double h = std::fmod(hue + offset, 1.0);
        if (h < 0)
            h += 1;
        colours.push_back(QColor::fromHsvF(float(h), 0.9f, 1.0f));
    }
    return colours;
}

// The result is in turns. A one-shot run goes once round, from 0.6 to 1.6, slowing towards the
// end: halfway, r is 0.5 and the lap is 1.6 - 0.25 = 1.35.
double lap(const AlarmHaloRun& run, const QDateTime& date, double turnsPerSecond, bool still) {
    if (still)
        return 0;
    if (run.isSustained())
        return fractionalPart(AlarmHaloGeometry::referenceSeconds(date) * turnsPerSecond);
    const double p = run.progress(date);
    const double r = p <= 0 ? 1 : 1 - std::min(p, 1.0);
    return 0.6 + 1 - r * r;
}

QConicalGradient angularGradient(QPointF centre, double startDegrees,
                                 const std::vector<QColor>& colours) {
    // Qt's conical gradient runs the other way round: its stops are mirrored, its angle negated.
    QConicalGradient gradient(centre, -startDegrees);
    const std::size_t n = colours.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double position = n > 1 ? double(i) / double(n - 1) : 0.0;
        gradient.setColorAt(1.0 - position, colours[i]);
    }
    return gradient;
}

// A sustained aura swings between 0.7 and 1, or stands at 0.9 when still. A one-shot run follows
// the bloom's envelope whatever `still` says, and is 0 outside the run.
double level(const AlarmHaloRun& run, const QDateTime& date, double period, bool still) {
    if (run.isSustained()) {
        if (still)
            return 0.9;
        return 0.85 + 0.15 * std::sin(2 * pi * AlarmHaloGeometry::referenceSeconds(date) / period);
    }
    return BloomEnvelope::oneShot(run.progress(date));
}

} // namespace AlarmAura

// ---- Blur ----

namespace BoxBlur {

namespace {

// One pass of a box of 2r + 1 pixels along a line of `count` pixels `stride` apart, from `in`
// to `out` (which may not alias).
void boxLine(const quint32* in, quint32* out, int count, int stride, int r) {
    // The sums cover the pixels from i - r to i + r and change by one entering and one leaving
    // pixel, so the cost per pixel does not grow with r. Pixels past either end count as clear
    // while the divisor stays the full width: for r = 1 on a line of 255s an end pixel gets 510 /
    // 3 = 170.
    const int width = 2 * r + 1;
    quint32 sa = 0, sr = 0, sg = 0, sb = 0;
    // A sign of -1 becomes 2^32 - 1, and unsigned arithmetic wraps, so the product is subtracted.
    // Only pixels added before are taken out, which keeps the sums from passing below 0.
    const auto add = [&](quint32 p, int sign) {
        sa += quint32(sign) * (p >> 24);
        sr += quint32(sign) * ((p >> 16) & 0xff);
        sg += quint32(sign) * ((p >> 8) & 0xff);
        sb += quint32(sign) * (p & 0xff);
    };
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        add(in[i * stride], 1);
    // Rounded division by the box width, with a multiply.
    const quint32 scale = (1u << 24) / quint32(width);
    // The sum is at most 255 × width and scale at most 2^24 / width, so the product, with the half
    // added for rounding, stays within 32 bits.
    const auto avg = [scale](quint32 sum) {
        return std::min(255u, (sum * scale + (1u << 23)) >> 24);
    };
    for (int i = 0; i < count; ++i) {
        out[i * stride] = (avg(sa) << 24) | (avg(sr) << 16) | (avg(sg) << 8) | avg(sb);
        const int enter = i + r + 1;
        const int leave = i - r;
        if (enter < count)
            add(in[enter * stride], 1);
        if (leave >= 0)
            add(in[leave * stride], -1);
    }
}

} // namespace

namespace {

// The radii of three boxes of odd widths whose variances ((w² − 1) / 12 each) add up closest
// to σ²: some passes of the width below the ideal one, the rest two wider.
std::array<int, 3> boxRadii(double sigma) {
    constexpr int passes = 3;
    // For σ = 3 the ideal width is √37, about 6.08, so lower becomes 5; narrow is -36 / -24 = 1.5,
    // rounded to 2. The widths are 5, 5 and 7, the radii 2, 2 and 3.
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int narrow = int(std::lround(
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
        (-4.0 * lower - 4)));
    // At σ = 0.5 all three widths come out as 1, which would blur nothing; the minimum radius of 1
    // prevents that.
    std::array<int, 3> radius{};
    for (int i = 0; i < passes; ++i)
        radius[std::size_t(i)] = std::max(1, ((i < narrow ? lower : lower + 2) - 1) / 2);
    return radius;
}

// The three passes along `count` pixels starting at `first`, `stride` apart, in place.
void blurLine(quint32* first, int count, int stride, const std::array<int, 3>& radius,
              std::vector<quint32>& a, std::vector<quint32>& b) {
    // A hole that touches the region's edge leaves an empty run beside it, which ends here. Both
    // buffers must hold `count` pixels.
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        a[std::size_t(i)] = first[std::ptrdiff_t(i) * stride];
    // The passes swap buffers because boxLine cannot work in place; after the third the result is
    // in b.
    boxLine(a.data(), b.data(), count, 1, radius[0]);
    boxLine(b.data(), a.data(), count, 1, radius[1]);
    boxLine(a.data(), b.data(), count, 1, radius[2]);
    for (int i = 0; i < count; ++i)
        first[std::ptrdiff_t(i) * stride] = b[std::size_t(i)];
}

} // namespace

// The three radii add up to the farthest light can travel: σ = 3 gives 2 + 2 + 3 = 7 pixels. The
// threshold must match the one in blur.
int reach(double sigma) {
    if (sigma < 0.5)
        return 0;
    const std::array<int, 3> radius = boxRadii(sigma);
    return radius[0] + radius[1] + radius[2];
}

void blur(QImage& image, double sigma) {
    blur(image, sigma, image.rect(), QRect());
}

// Blurs the rows, then the columns of that result, which spreads the light both ways. Pixels
// outside `area` or inside `hole` are neither read nor changed and count as clear, so both
// rectangles must leave room for the light to fade out, or it ends in a hard edge.
void blur(QImage& image, double sigma, const QRect& area, const QRect& hole) {
    if (sigma < 0.5 || image.isNull())
        return;
    // The channels are averaged separately, which needs colours already multiplied by alpha;
    // otherwise clear pixels would tint the edges. The 4 bytes per pixel below rest on this format
    // too.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect region = area.intersected(image.rect());
    if (region.isEmpty())
        return;
    // Cutting the hole to the region keeps the run lengths below from going negative.
    const QRect inner = hole.intersected(region);
    const std::array<int, 3> radius = boxRadii(sigma);
    const int stride = int(image.bytesPerLine() / 4);
    auto* pixels = reinterpret_cast<quint32*>(image.bits());
    std::vector<quint32> a(std::size_t(std::max(image.width(), image.height())));
    std::vector<quint32> b(a.size());
    // A row (or column) that crosses the hole is two runs, one on each side of it.
    const auto runs = [&](int from, int to, int holeFrom, int holeTo, bool crosses, auto&& run) {
        if (!crosses || inner.isEmpty()) {
            run(from, to - from);
            return;
        }
        run(from, holeFrom - from);
        run(holeTo, to - holeTo);
    };
    for (int y = region.top(); y <= region.bottom(); ++y) {
        quint32* row = pixels + std::ptrdiff_t(y) * stride;
        runs(region.left(), region.right() + 1, inner.left(), inner.right() + 1,
             y >= inner.top() && y <= inner.bottom(),
             [&](int x, int n) { blurLine(row + x, n, 1, radius, a, b); });
    }
    for (int x = region.left(); x <= region.right(); ++x) {
        quint32* column = pixels + x;
        runs(region.top(), region.bottom() + 1, inner.top(), inner.bottom() + 1,
             x >= inner.left() && x <= inner.right(), [&](int y, int n) {
                 blurLine(column + std::ptrdiff_t(y) * stride, n, stride, radius, a, b);
             });
    }
}

} // namespace BoxBlur

// ---- Views ----

AlarmAuraView::AlarmAuraView(Parameters parameters)
    : m_parameters(std::move(parameters))
    , m_palette(AlarmAura::palette(m_parameters.noteColor)) {}

AlarmAuraView::Ring AlarmAuraView::ringOf(const AlarmAura::Band& band, QSizeF size) const {
    // The stroke lies between the note's edge and `width` outside it; its blur reaches about
    // three times its radius each way.
    const double reach = 3 * band.blur + 2;
    // With an inset of 40, a width of 8 and a blur of 6 the reach is 20: the outer rectangle
    // starts 40 - 8 - 20 = 12 in from the canvas edge, the inner one 60. A ring that would pass
    // the edge is cut at 0.
    const double out = std::max(0.0, m_parameters.inset - band.width - reach);
    const double in = m_parameters.inset + reach;
    const QRectF outer(out, out, size.width() - 2 * out, size.height() - 2 * out);
    const QRectF inner(in, in, size.width() - 2 * in, size.height() - 2 * in);
    return {outer, inner.width() > 0 && inner.height() > 0 ? inner : QRectF()};
}

namespace {

// The parts of `outer` outside `inner`: the top and bottom strips and the two sides.
std::vector<QRectF> stripsOf(const QRectF& outer, const QRectF& inner) {
    // The strips must not overlap: a translucent pixel drawn twice would come out too strong.
    if (inner.isEmpty())
        return {outer};
    return {QRectF(outer.left(), outer.top(), outer.width(), inner.top() - outer.top()),
            QRectF(outer.left(), inner.bottom(), outer.width(), outer.bottom() - inner.bottom()),
            QRectF(outer.left(), inner.top(), inner.left() - outer.left(), inner.height()),
            QRectF(inner.right(), inner.top(), outer.right() - inner.right(), inner.height())};
}

// A rectangle cut into slabs at most 48 device rows high. Qt hands a fill or an image of more
// rows than that to its thread pool, and waking the pool for every band of every frame costs
// more than the drawing.
std::vector<QRectF> slabsOf(const QRectF& rect, double pixelRatio) {
    const double rows = 48 / pixelRatio;
    std::vector<QRectF> out;
    for (double top = rect.top(); top < rect.bottom(); top += rows)
        out.emplace_back(rect.left(), top, rect.width(), std::min(rows, rect.bottom() - top));
    return out;
}

// The area to blur is grown and the hole shrunk, so that pixels only partly covered are still
// blurred. QRect's corners are inclusive, hence the - 1: from 2.5 to 7.5 the shrunk range is 3 …
// 6, the grown one 2 … 8.
QRect pixelsOf(const QRectF& rect, double scale, bool grow) {
    const QRectF scaled(rect.topLeft() * scale, rect.size() * scale);
    if (grow)
        return QRect(QPoint(int(std::floor(scaled.left())), int(std::floor(scaled.top()))),
                     QPoint(int(std::ceil(scaled.right())), int(std::ceil(scaled.bottom()))));
    return QRect(QPoint(int(std::ceil(scaled.left())), int(std::ceil(scaled.top()))),
                 QPoint(int(std::floor(scaled.right())) - 1, int(std::floor(scaled.bottom())) - 1));
}

} // namespace

namespace {

// The value at `t` (0 … 1) of stops evenly spread from 0 to 1.
template<class T, class Mix> T sample(const std::vector<T>& stops, double t, Mix mix) {
    // Needs at least two stops. At t = 1 the index is held to the last pair instead of running
    // past the end. With ten stops t = 0.5 lands at 4.5, midway between stops 4 and 5.
    const double at = std::clamp(t, 0.0, 1.0) * double(stops.size() - 1);
    const std::size_t i = std::min(std::size_t(at), stops.size() - 2);
    return mix(stops[i], stops[i + 1], at - double(i));
}

} // namespace

QConicalGradient AlarmAuraView::maskedGradient(QPointF centre, double startDegrees, double lag,
                                               const std::vector<double>& profile) const {
    // Palette and profile have stops at different places, while a gradient takes one list, so both
    // are sampled every 5 degrees.
    constexpr int steps = 72;
    std::vector<QColor> colours;
    colours.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        QColor c = sample(m_palette, t, [](const QColor& a, const QColor& b, double f) {
            return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f),
                                    float(a.greenF() + (b.greenF() - a.greenF()) * f),
                                    float(a.blueF() + (b.blueF() - a.blueF()) * f));
        });
        const double m = fractionalPart(t + lag / 360);
        const double alpha =
            sample(profile, m, [](double a, double b, double f) { return a + (b - a) * f; });
        c.setAlphaF(float(alpha));
        colours.push_back(c);
    }
    return AlarmAura::angularGradient(centre, startDegrees, colours);
}

void AlarmAuraView::paintBand(QImage& into, const AlarmAura::Band& band, QSizeF size, double lap,
                              const std::vector<double>& profile, double pixelRatio, int index) {
    // Blurred light has no fine detail: a wide band is drawn and blurred at a lower resolution
    // (at most 3 pixels of blur), then stretched back smoothly.
    const double scale = std::min(pixelRatio, 3.0 / band.blur);
    QImage& image = m_bandImages[std::size_t(index)];
    const QSize pixels(std::max(1, int(std::ceil(size.width() * scale))),
                       std::max(1, int(std::ceil(size.height() * scale))));
    if (image.size() != pixels)
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The band's centre line lies half its width outside the note's edge, so that its inner
    // edge is the note's edge; its corners are concentric with the note's.
    const double pad = m_parameters.inset - band.width / 2;
    const QRectF frame(pad, pad, size.width() - 2 * pad, size.height() - 2 * pad);
    if (!(frame.width() > 0 && frame.height() > 0))
        return;
    {
        // This painter must have ended before the blur works on the image's pixels directly.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        const QPainterPath shape = roundedRect(frame, m_parameters.cornerRadius + band.width / 2);
        const QPointF centre(size.width() / 2, size.height() / 2);
        // The colours masked by the profile, which starts `lag` degrees behind them: the mask's
        // stroke is wider than the colours' and both vary with the angle only, so the masked
        // stroke is one stroke whose gradient carries the product.
        QPen pen(QBrush(maskedGradient(centre, lap * 360, band.lag, profile)), band.width);
        pen.setCapStyle(Qt::FlatCap);
        QPainterPathStroker stroker(pen);
        const QPainterPath stroke = stroker.createStroke(shape);
        const QBrush brush = pen.brush();
        for (const QRectF& slab : slabsOf(QRectF(QPointF(0, 0), size), scale)) {
            p.setClipRect(slab);
            p.fillPath(stroke, brush);
        }
    }
    // Only around the ring: inside and outside it everything is clear and stays so.
    const Ring ring = ringOf(band, size);
    // The blur is given in points and the image has its own pixels, so the radius and both
    // rectangles are scaled: 18 at a scale of 1/6 becomes 3.
    BoxBlur::blur(image, band.blur * scale, pixelsOf(ring.outer, scale, true),
                  pixelsOf(ring.inner, scale, false));
    QPainter out(&into);
    out.setRenderHint(QPainter::SmoothPixmapTransform);
    out.setOpacity(band.strength);
    for (const QRectF& strip : stripsOf(ring.outer, ring.inner)) {
        for (const QRectF& slab : slabsOf(strip, pixelRatio)) {
            // The target is in points and the source in the band image's pixels; this is where the
            // small image is stretched.
            if (!slab.isEmpty())
                out.drawImage(slab, image, QRectF(slab.topLeft() * scale, slab.size() * scale));
        }
    }
}

void AlarmAuraView::paint(QPainter& painter, QSizeF size, const QDateTime& date, bool still,
                          double pixelRatio) {
    const AlarmHaloRun& run = m_parameters.run;
    // Checked first, so that a one-shot run costs no drawing or blurring before its start and
    // after its end.
    const double level = AlarmAura::level(run, date, m_parameters.period, still);
    if (level <= 0 || size.isEmpty())
        return;
    const double lap = AlarmAura::lap(run, date, m_parameters.turnsPerSecond, still);
    const std::vector<double>& profile =
        run.isSustained() ? AlarmAura::intensity() : AlarmAura::sweep();
    // The three bands together, then the whole at the aura's level.
    const QSize pixels(int(std::ceil(size.width() * pixelRatio)),
                       int(std::ceil(size.height() * pixelRatio)));
    if (m_canvas.size() != pixels) {
        m_canvas = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_canvas.setDevicePixelRatio(pixelRatio);
    }
    m_canvas.fill(Qt::transparent);
    for (int i = 0; i < 3; ++i)
        paintBand(m_canvas, AlarmAura::bands()[std::size_t(i)], size, lap, profile, pixelRatio, i);
    // The light of all three bands lies between the widest one's outer edge and the innermost
    // reach.
    QRectF outer = ringOf(AlarmAura::bands()[0], size).outer;
    QRectF inner = ringOf(AlarmAura::bands()[0], size).inner;
    for (const AlarmAura::Band& band : AlarmAura::bands()) {
        const Ring ring = ringOf(band, size);
        outer = outer.united(ring.outer);
        // Once one band has no hole, inner stays empty for the rest of the loop and all of outer
        // is drawn.
        inner = inner.isEmpty() || ring.inner.isEmpty() ? QRectF() : inner.intersected(ring.inner);
    }
    painter.save();
    painter.setOpacity(painter.opacity() * level);
    for (const QRectF& strip : stripsOf(outer, inner)) {
        for (const QRectF& slab : slabsOf(strip, pixelRatio)) {
            if (!slab.isEmpty())
                painter.drawImage(slab, m_canvas,
                                  QRectF(slab.topLeft() * pixelRatio, slab.size() * pixelRatio));
        }
    }
    painter.restore();
}

AlarmHaloView::AlarmHaloView(Parameters parameters)
    : m_parameters(std::move(parameters))
    , m_color(paletteColor(m_parameters.noteColor)) {
    // Only the aura style fills m_aura, and its presence is what isAnimating and paint go by.
    if (m_parameters.style == AlarmHaloStyle::aura)
        m_aura.emplace(AlarmAuraView::Parameters{m_parameters.noteColor, m_parameters.cornerRadius,
                                                 m_parameters.inset, m_parameters.run, 2.0,
                                                 1.0 / 3});
}

bool AlarmHaloView::isAnimating(bool reduceMotion) const {
    if (m_aura)
        return m_aura->isAnimating(reduceMotion);
    return !reduceMotion;
}

void AlarmHaloView::paint(QPainter& painter, QSizeF size, const QDateTime& date,
                          bool reduceMotion) {
    const Parameters& p = m_parameters;
    if (m_aura) {
        const QPaintDevice* device = painter.device();
        // The ratio must be above 0, since the aura divides by it and sizes its canvas with it.
        const double ratio = device ? device->devicePixelRatioF() : 1.0;
        m_aura->paint(painter, size, date, reduceMotion, ratio > 0 ? ratio : 1.0);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto draw = [&](const AlarmHaloGeometry::Shape& shape) {
        QColor colour = m_color;
        colour.setAlphaF(float(shape.opacity));
        const QPainterPath path = roundedRect(shape.rect, shape.cornerRadius);
        if (shape.lineWidth > 0) {
            QPen pen(colour, shape.lineWidth);
            painter.strokePath(path, pen);
        } else {
            painter.fillPath(path, colour);
        }
    };
    // This frame depends on neither the date nor the run, which is why isAnimating can report
    // false for it.
    if (reduceMotion) {
        draw(AlarmHaloGeometry::stillFrame(size, p.inset, p.cornerRadius));
    } else if (const std::optional<double> beat = AlarmHaloGeometry::beat(p.run, date, p.period)) {
        // In the combined style the bloom goes first, so that the rings lie on top of it.
        if (p.style == AlarmHaloStyle::bloom || p.style == AlarmHaloStyle::both) {
            for (const auto& layer : AlarmHaloGeometry::bloom(size, p.inset, p.cornerRadius, *beat,
                                                              p.run.isSustained()))
                draw(layer);
        }
        if (p.style == AlarmHaloStyle::rings || p.style == AlarmHaloStyle::both) {
            for (const auto& ring :
                 AlarmHaloGeometry::rings(size, p.inset, p.cornerRadius, *beat, p.ringCount))
                draw(ring);
        }
    }
    painter.restore();
}
