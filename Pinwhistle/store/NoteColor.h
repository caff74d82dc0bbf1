#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

// A colour as sRGB components from 0 to 1. The store links QtCore only, so views convert it
// to their own colour type.
struct SRGBColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    friend bool operator==(const SRGBColor&, const SRGBColor&) = default;
};

// The colour of a note, stored in note files, settings and URLs by its lower-case name, and
// the one place that decides whether ink over a note-coloured surface is light or dark.
class NoteColor {
public:
    enum Value { yellow, pink, blue, green, purple, orange, white, black };

    // The surfaces over which ink is drawn.
    enum class Surface {
        noteBody,    // the note colour over the window material
        titleBand,   // the note colour once more over the note body
        paletteBand, // the note colour over plain grey
    };

    constexpr NoteColor(Value value = yellow)
        : m_value(value) {}

    constexpr Value value() const { return m_value; }

    // The exact, case-sensitive name; anything else gives none and the caller picks its
    // fallback.
    static std::optional<NoteColor> fromRawValue(QStringView rawValue);
    QString rawValue() const;

    // Every colour in order: yellow, pink, blue, green, purple, orange, white, black.
    static const std::array<NoteColor, 8>& allCases();

    // The palette colour, opaque.
    SRGBColor paletteColor() const;
    // The alpha at which the title bar is filled with the palette colour.
    double titleBandAlpha() const;

    // The two inks the decision compares: white, and black at alpha 0.85.
    static SRGBColor lightInk();
    static SRGBColor darkInk();

    // True for light ink: the ink whose worst contrast over the given surfaces (at this body
    // opacity, in the current appearance) is better. With a current ink, the other one must
    // be at least 15 % better before the answer changes, so that the ink does not flicker as
    // the opacity moves.
    bool needsLightInk(const std::vector<Surface>& surfaces, double opacity,
                       std::optional<bool> currentlyLight = std::nullopt) const;

    // The worst contrast ratio of each ink over the surfaces; both 1 for no surface.
    struct InkScores {
        double light = 1;
        double dark = 1;
    };
    InkScores inkScores(const std::vector<Surface>& surfaces, double opacity) const;

    friend constexpr bool operator==(NoteColor, NoteColor) = default;

private:
    Value m_value;
};

size_t qHash(NoteColor color, size_t seed = 0);

// WCAG 2.0 colour arithmetic behind the ink decision.
namespace InkContrast {

// Each of red, green and blue of `foreground` at `alpha` (clamped to 0...1) over
// `background`; the result is opaque.
SRGBColor blend(SRGBColor foreground, double alpha, SRGBColor background);
double relativeLuminance(SRGBColor color);
double contrastRatio(SRGBColor a, SRGBColor b);

} // namespace InkContrast
