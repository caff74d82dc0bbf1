/*
 * Derives the palette's colours from the settings and the widget palette, caching nothing. The
 * accent is a stored name turned into a note colour, and bandInk() picks its ink from that colour.
 */
#include "palette/PaletteInk.h"

#include "store/AppSettings.h"

#include <QPalette>

NoteColor paletteAccent() {
    QString name = AppSettings::string(SettingsKey::appAccentColor);
    if (name.isEmpty())
        name = AppSettings::defaultNoteColorName();
    return NoteColor::fromRawValue(name).value_or(NoteColor::yellow);
}

namespace PaletteInk {

namespace {

QColor primaryAt(const QPalette& palette, double opacity) {
    QColor color = palette.color(QPalette::WindowText);
    // The opacity multiplies the alpha already there, so a translucent window text stays so: 0.8
    // at 0.55 gives 0.44.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

QColor meta(const QPalette& palette) {
    return primaryAt(palette, 0.72);
}

QColor faint(const QPalette& palette) {
    return primaryAt(palette, 0.55);
}

QColor bandInk(NoteColor accent) {
    const bool light = accent.needsLightInk({NoteColor::Surface::paletteBand}, 1.0);
    return toQColor(light ? NoteColor::lightInk() : NoteColor::darkInk());
}

QColor toQColor(const SRGBColor& color) {
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue),
                            float(color.alpha));
}

} // namespace PaletteInk
