/*
 * Renders one colour in several notations and puts a chosen one on the clipboard. The constructor
 * reduces the colour to RGB fractions from 0 to 1, from which the strings are built; the hex text
 * is kept as given.
 */
#include "editor/ColorFormats.h"

#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Fixed decimals with trailing zeros and a bare point dropped: 0.500 → "0.5", 1.000 → "1".
QString number(double value, int decimals) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    // The test for a point protects whole numbers: "1.00" shrinks to "1" and stops, and "10" would
    // keep its zero.
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text;
}

// Halves away from zero.
long long rounded(double value) {
    return std::llround(value);
}

struct Hsl {
    long long h = 0;
    long long s = 0;
    long long l = 0;
};

// Takes fractions from 0 to 1 and returns whole degrees and percentages.
Hsl hsl(double r, double g, double b) {
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    const double l = (max + min) / 2;
    const long long lightness = rounded(100 * l);
    // Greys have no hue. Leaving here also avoids dividing by a zero `d`, and by the zero
    // saturation divisor of black and white.
    if (!(d > 0))
        return Hsl{0, 0, lightness};
    double h = 0;
    if (r == max)
        h = std::fmod((g - b) / d, 6.0);
    else if (g == max)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h *= 60;
    // `fmod` keeps the sign: red 1, green 0, blue 0.5 gives -0.5, so -30 degrees, which becomes
    // 330.
    if (h < 0)
        h += 360;
    // 359.6 rounds to 360, which the remainder turns into 0.
    const long long hue = rounded(h) % 360;
    const long long saturation = rounded(100 * d / (1 - std::fabs(2 * l - 1)));
    return Hsl{hue, saturation, lightness};
}

QString integer(long long value) {
    return QString::number(value);
}

} // namespace

ColorFormats::ColorFormats(const QString& hexText, const QColor& color)
    : hex(hexText) {
    // The 16-bit components, read exactly: a hex digit pair n gives n / 255.
    const QRgba64 components = color.toRgb().rgba64();
    const double r = components.red() / 65535.0;
    const double g = components.green() / 65535.0;
    const double b = components.blue() / 65535.0;
    const double a = components.alpha() / 65535.0;

    // Shared by the two CSS forms; a hex alpha of 80 gives " / 0.5".
    const QString alphaSuffix = a >= 1 ? QString() : QStringLiteral(" / ") + number(a, 2);
    rgb = QStringLiteral("rgb(") + integer(rounded(255 * r)) + u' ' + integer(rounded(255 * g)) +
          u' ' + integer(rounded(255 * b)) + alphaSuffix + u')';
    // The `::` is needed because plain `hsl` names the member string here.
    const Hsl values = ::hsl(r, g, b);
    hsl = QStringLiteral("hsl(") + integer(values.h) + u' ' + integer(values.s) +
          QStringLiteral("% ") + integer(values.l) + u'%' + alphaSuffix + u')';
    swiftUI = QStringLiteral("Color(red: ") + number(r, 3) + QStringLiteral(", green: ") +
              number(g, 3) + QStringLiteral(", blue: ") + number(b, 3);
    if (a < 1)
        swiftUI += QStringLiteral(", opacity: ") + number(a, 3);
    swiftUI += u')';
}

void ColorFormats::copy(const QString& text, const QColor& color, QClipboard& clipboard) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    data->setColorData(color);
    // The clipboard takes ownership of the data, hence the release.
    clipboard.setMimeData(data.release());
}
