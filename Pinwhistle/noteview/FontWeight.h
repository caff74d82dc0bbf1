#pragma once

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

// The same font at another weight and the same size (the status menu's bold items).
inline QFont fontWithWeight(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

// The application's font at a size in points (logical pixels) and a weight: the system font of
// the note view's texts.
inline QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The fixed-width system font at a size and weight, for digits that must not move as they
// change (there are no tabular figures to ask for).
inline QFont monospacedSystemFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
