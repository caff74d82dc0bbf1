/*
 * Computes the geometry and colours of several small animations from the time handed in. No state
 * is kept between calls, so moments can be asked for in any order. Repeating motion is folded into
 * one period by positiveMod, and reduceMotion replaces it with a fixed picture. The dots' ring
 * starts when the notes meet only if frame() and dots() get the same time and cycle.
 */
#include "settings/AboutEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// t mod m, in 0 … m for any t.
double positiveMod(double t, double m) {
    // fmod keeps the sign of t, so negative times need the shift: for t = -1 and m = 3.8 it gives
    // -1, which becomes 2.8. m must be positive.
    const double r = std::fmod(t, m);
    return r < 0 ? r + m : r;
}

} // namespace

namespace PushingHands {

double handWidth(const QSizeF& imageSize, double handHeight) {
    const double aspect = imageSize.height() > 0 ? imageSize.width() / imageSize.height() : 1.5;
    return aspect * handHeight;
}

Frame frame(const Parameters& p, double t, bool reduceMotion, double wL, double wR) {
    Frame f;
    // A raised cosine: 0 at the start, 1 at half the cycle, and at rest for an instant at both
    // ends, so the motion has no jerk where the cycle repeats.
    f.push = reduceMotion
                 ? 0
                 : 0.5 - 0.5 * std::cos(2 * std::numbers::pi * positiveMod(t, p.cycle) / p.cycle);
    const double half = p.noteSize / 2;
    // With the defaults d runs from 88 down to 30, half a note, where the two notes meet edge to
    // edge.
    const double d = p.apartHalf - (p.apartHalf - half) * f.push;
    f.distance = d;
    const QPointF middle(p.sceneWidth / 2, p.sceneHeight / 2);
    auto centred = [&](double dx, double dy, double w, double h) {
        return QRectF(middle.x() + dx - w / 2, middle.y() + dy - h / 2, w, h);
    };
    // Each hand overlaps its note by fingerInset. With the defaults and push 0, the left hand ends
    // 108 left of the middle while its note begins at 118.
    f.leftHand = centred(-d - half + p.fingerInset - wL / 2, 0, wL, p.handHeight);
    f.rightHand = centred(d + half - p.fingerInset + wR / 2, 0, wR, p.handHeight);
    f.leftNote = centred(-d, p.fingerDrop, p.noteSize, p.noteSize);
    f.rightNote = centred(d, p.fingerDrop, p.noteSize, p.noteSize);
    return f;
}

} // namespace PushingHands

namespace RetroDots {

double sinceTouch(double t, double cycle) {
    // Half a cycle is taken off so that zero falls on the touch; the added 1 keeps x positive for
    // trunc. With cycle 3.8, t = 1.9 gives 0 and t = 0 gives 1.9.
    const double x = positiveMod(t, cycle) / cycle - 0.5 + 1;
    return (x - std::trunc(x)) * cycle;
}

std::vector<Dot> dots(const QSizeF& size, double t, double cycle, double contactY,
                      bool reduceMotion) {
    std::vector<Dot> out;
    if (size.width() < 0 || size.height() < 0)
        return out;
    const double time = reduceMotion ? 0 : t;
    const double s = sinceTouch(time, cycle);
    const double strength = reduceMotion ? 0 : std::exp(-0.95 * s);
    const double ringRadius = s * 230;
    const double hueShift = time * 0.03;
    const double cx = size.width() * 0.5;
    const int rows = int(std::trunc(size.height() / spacing));
    const int columns = int(std::trunc(size.width() / spacing));
    // Both loops include their last index: a width of 420 gives columns = 17, so 18 dots, the last
    // centred at 420.
    out.reserve(size_t(rows + 1) * size_t(columns + 1));
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            Dot dot;
            dot.centre = QPointF(c * spacing + 12, r * spacing + 12);
            const double dist = std::hypot(dot.centre.x() - cx, dot.centre.y() - contactY);
            const double ring = std::exp(-(dist - ringRadius) * (dist - ringRadius) / 4232);
            // 0.14 is the glow left without a ring. At full ring and strength the sum is 1.29,
            // hence the cap.
            dot.intensity = std::min(ring * 1.15 * strength + 0.14, 1.0);
            dot.radius = dot.intensity * 2.7 + 1.4;
            double hue = dist * 0.004 + hueShift;
            // Keeps the hue within the 0 to 1 that fromHsvF accepts, for negative times too.
            hue -= std::floor(hue);
            dot.color = QColor::fromHsvF(float(hue), 0.75f, float(0.6 * dot.intensity + 0.4),
                                         float(0.6 * dot.intensity + 0.3));
            out.push_back(dot);
        }
    }
    return out;
}

double coverAt(const QPointF& point, const QSizeF& box) {
    const double fade = std::clamp((point.y() - 200) / 100, 0.0, 1.0);
    const double r = std::hypot(point.x() - box.width() * 0.5, point.y() - box.height() * 0.3);
    const double vignette = 0.5 * std::clamp(1 - (r - 20) / 220, 0.0, 1.0);
    // The layers multiply what they let through: fade 0.5 and vignette 0.5 leave a quarter, so the
    // cover is 0.75.
    return 1 - (1 - fade) * (1 - vignette);
}

} // namespace RetroDots

namespace MarqueeMotion {

int copies(double width, double unit) {
    // The extra copies fill the gap that opens on the right while the strip moves by up to one
    // unit. Width 420 and unit 200 give ceil(3.1) + 1 = 5.
    const int k = unit > 0 ? int(std::trunc(std::ceil((width + unit) / unit))) + 1 : 3;
    return std::max(k, 3);
}

double shift(double t, double unit, bool reduceMotion) {
    if (unit <= 0)
        return 0;
    const double moved = reduceMotion ? 0 : t * speed;
    // After one whole unit the next copy lies where the first began, so wrapping is not seen: unit
    // 200 at t = 5 gives 230, so 30.
    return positiveMod(moved, unit);
}

} // namespace MarqueeMotion

namespace Scanlines {

std::vector<double> lineTops(double height) {
    std::vector<double> tops;
    for (double y = 0; y < height; y += 3)
        tops.push_back(y);
    return tops;
}

} // namespace Scanlines

namespace MusicBars {

double height(int index, double t, bool playing, bool reduceMotion) {
    if (!playing)
        return 2;
    static constexpr double still[] = {6, 10, 4};
    static constexpr double frequency[] = {5.1, 7.3, 6.2};
    static constexpr double phase[] = {0, 1.7, 3.1};
    if (index < 0 || index > 2)
        return 2;
    if (reduceMotion)
        return still[index];
    // The factor stays below 5 so that a sine of exactly 1 still floors to 4, which gives 10 and
    // not 12.
    return 2 + 2 * std::floor(4.99 * std::abs(std::sin(t * frequency[index] + phase[index])));
}

} // namespace MusicBars
