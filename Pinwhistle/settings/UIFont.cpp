/*
 * Takes the desktop's general or fixed-width font and sets size and weight on a copy, with a
 * monospace style hint to steer the substitution if the fixed font's family is missing.
 */
#include "settings/UIFont.h"

#include <QFontDatabase>

namespace UIFont {
namespace {

QFont sized(QFont font, int pixelSize, QFont::Weight weight) {
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont system(int pixelSize, QFont::Weight weight) {
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), pixelSize, weight);
}

QFont monospaced(int pixelSize, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    return sized(font, pixelSize, weight);
}

} // namespace UIFont
