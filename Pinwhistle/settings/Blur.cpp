/*
 * Turns the alpha of a shape into a soft image of a single colour; the shape's own colours are
 * dropped. shadow() pads the shape, copies its alpha into a float buffer, runs boxPass() along
 * rows and columns three times, and then tints the result. The caller supplies the padding, which
 * marginFor() can compute.
 */
#include "settings/Blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Blur {
namespace {

// One box pass of width 2r + 1 along rows (horizontal) or columns, on 8-bit alpha.
void boxPass(std::vector<float>& a, int w, int h, int r, bool horizontal) {
    if (r <= 0)
        return;
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<float> line(static_cast<size_t>(length));
    const float scale = 1.0f / float(2 * r + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return horizontal ? a[size_t(l) * size_t(w) + size_t(i)]
                              : a[size_t(i) * size_t(w) + size_t(l)];
        };
        // The pass writes its results in place, so the window must read from a copy of the old
        // values.
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        float sum = 0;
        // Positions outside the line count as zero, which makes the alpha fade towards the image's
        // edges.
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = sum * scale;
            // The sum slides along by dropping one value and adding one, so the cost does not grow
            // with r.
            const int out = i - r;
            const int in = i + r + 1;
            if (out >= 0)
                sum -= line[size_t(out)];
            if (in < length)
                sum += line[size_t(in)];
        }
    }
}

} // namespace

// A radius of 10 gives 15 + 2 = 17 pixels.
int marginFor(double radius) {
    return int(std::ceil(radius * 1.5)) + 2;
}

QImage shadow(const QImage& shape, double radius, const QColor& color, int margin) {
    const int w = shape.width() + 2 * margin;
    const int h = shape.height() + 2 * margin;
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.drawImage(margin, margin, shape);
    }
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(row[x]));
    }
    // Three box passes approximate a Gaussian of sigma = radius / 2.
    const double sigma = radius / 2;
    // For radius 10, sigma is 5 and (√101 - 1) / 2 ≈ 4.52 rounds to 5. Three passes then spread 15
    // pixels, within the margin of 17.
    const int box = std::max(0, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, w, h, box, true);
        boxPass(alpha, w, h, box, false);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const QColor c = color.toRgb();
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The running float sum can drift slightly out of range, hence the clamp.
            const float a = std::clamp(alpha[size_t(y) * size_t(w) + size_t(x)], 0.0f, 255.0f) /
                            255.0f * float(c.alphaF());
            // The format is premultiplied, so each channel is scaled by the alpha; adding 0.5
            // rounds to nearest.
            row[x] = qRgba(int(c.red() * a + 0.5f), int(c.green() * a + 0.5f),
                           int(c.blue() * a + 0.5f), int(a * 255 + 0.5f));
        }
    }
    return out;
}

} // namespace Blur
