/*
 * Holds the palette and chooses light or dark ink by contrast. needsLightInk() asks inkScores(),
 * which composes an opaque background for each surface and keeps each ink's lowest contrast over
 * them, with the arithmetic done in InkContrast. No result is cached: Appearance::isDark() is
 * asked again during each evaluation that depends on it, so the answer can change with the
 * appearance.
 */
#include "store/NoteColor.h"

#include "platform/Appearance.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

struct ColorRow {
    const char* name;
    int red, green, blue;
    double titleBandAlpha;
};

// The rows must stay in the order of NoteColor::Value, because row() uses the enum value as the
// index. A new colour needs an enum case, a row here and an entry in allCases(), which
// fromRawValue() searches.
constexpr std::array<ColorRow, 8> table{{
    {"yellow", 255, 213, 5, 0.7},
    {"pink", 232, 19, 91, 0.6},
    {"blue", 6, 142, 238, 0.55},
    {"green", 65, 217, 91, 0.6},
    {"purple", 149, 82, 229, 0.55},
    {"orange", 255, 159, 8, 0.65},
    {"white", 255, 255, 255, 0.85},
    {"black", 0, 0, 0, 0.75},
}};

const ColorRow& row(NoteColor color) {
    return table[static_cast<size_t>(color.value())];
}

SRGBColor grey(double g) {
    return {g, g, g, 1};
}

// White and black notes sit on a fixed light or dark material whatever the appearance.
SRGBColor materialBackground(NoteColor color) {
    switch (color.value()) {
    case NoteColor::white:
        return grey(0.95);
    case NoteColor::black:
        return grey(0.15);
    default:
        return grey(Appearance::isDark() ? 0.15 : 0.95);
    }
}

SRGBColor surfaceBackground(NoteColor color, NoteColor::Surface surface, double opacity) {
    const SRGBColor palette = color.paletteColor();
    // At opacity 0.85 a yellow body gets alpha 0.85 * 0.715 = 0.60775, and a white one 0.7 times
    // that, about 0.425, so more of the material shows through.
    const double bodyAlpha = opacity * (color == NoteColor::white ? 0.7 : 1.0) * 0.715;
    const SRGBColor body = InkContrast::blend(palette, bodyAlpha, materialBackground(color));
    switch (surface) {
    case NoteColor::Surface::noteBody:
        return body;
    case NoteColor::Surface::titleBand:
        return InkContrast::blend(palette, color.titleBandAlpha(), body);
    case NoteColor::Surface::paletteBand:
        // This band ignores the opacity and the fixed material of white and black notes: its grey
        // follows the appearance for every colour.
        return InkContrast::blend(palette, 0.6, grey(Appearance::isDark() ? 0.15 : 0.95));
    }
    return body;
}

double worstContrast(SRGBColor ink, const std::vector<SRGBColor>& backgrounds) {
    double worst = 1;
    bool first = true;
    for (const SRGBColor& background : backgrounds) {
        // Translucent ink takes on some of its background, so the ratio is measured on the blended
        // colour: black at 0.85 over white is seen as grey 0.15.
        const SRGBColor composited = InkContrast::blend(ink, ink.alpha, background);
        const double ratio = InkContrast::contrastRatio(composited, background);
        // The first ratio replaces the starting 1. Since no contrast ratio is below 1, taking the
        // minimum with that start would leave the result at 1.
        worst = first ? ratio : std::min(worst, ratio);
        first = false;
    }
    return worst;
}

} // namespace

std::optional<NoteColor> NoteColor::fromRawValue(QStringView rawValue) {
    for (NoteColor color : allCases()) {
        if (rawValue == QLatin1StringView(row(color).name))
            return color;
    }
    return std::nullopt;
}

QString NoteColor::rawValue() const {
    return QString::fromLatin1(row(*this).name);
}

const std::array<NoteColor, 8>& NoteColor::allCases() {
    static constexpr std::array<NoteColor, 8> cases{yellow, pink,   blue,  green,
                                                    purple, orange, white, black};
    return cases;
}

SRGBColor NoteColor::paletteColor() const {
    const ColorRow& r = row(*this);
    return {r.red / 255.0, r.green / 255.0, r.blue / 255.0, 1};
}

double NoteColor::titleBandAlpha() const {
    return row(*this).titleBandAlpha;
}

SRGBColor NoteColor::lightInk() {
    return {1, 1, 1, 1};
}

SRGBColor NoteColor::darkInk() {
    return {0, 0, 0, 0.85};
}

NoteColor::InkScores NoteColor::inkScores(const std::vector<Surface>& surfaces,
                                          double opacity) const {
    std::vector<SRGBColor> backgrounds;
    backgrounds.reserve(surfaces.size());
    for (Surface surface : surfaces)
        backgrounds.push_back(surfaceBackground(*this, surface, opacity));
    return {worstContrast(lightInk(), backgrounds), worstContrast(darkInk(), backgrounds)};
}

bool NoteColor::needsLightInk(const std::vector<Surface>& surfaces, double opacity,
                              std::optional<bool> currentlyLight) const {
    const InkScores s = inkScores(surfaces, opacity);
    constexpr double margin = 1.15;
    if (!currentlyLight)
        return s.light >= s.dark;
    // With light ink scoring 4.0, dark ink must score above 4.6 to take over; at 4.5 the ink stays
    // light. The same margin holds the other way round. Without a current ink there is no margin,
    // and a tie goes to light.
    if (*currentlyLight)
        return !(s.dark > s.light * margin);
    return s.light > s.dark * margin;
}

size_t qHash(NoteColor color, size_t seed) {
    return qHash(color.rawValue(), seed);
}

namespace InkContrast {

SRGBColor blend(SRGBColor foreground, double alpha, SRGBColor background) {
    const double t = std::clamp(alpha, 0.0, 1.0);
    const auto mix = [t](double f, double b) { return f * t + b * (1 - t); };
    return {mix(foreground.red, background.red), mix(foreground.green, background.green),
            mix(foreground.blue, background.blue), 1};
}

double relativeLuminance(SRGBColor color) {
    // Undoes the sRGB transfer curve, since the weights below apply to linear light. They add up
    // to 1, so white has luminance 1 and black 0.
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double contrastRatio(SRGBColor a, SRGBColor b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter colour goes on top, so the argument order does not matter. White and black give
    // 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace InkContrast
