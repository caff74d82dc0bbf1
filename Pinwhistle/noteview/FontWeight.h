#pragma once

#include <QFont>

// The same font at another weight and the same size (the status menu's bold items).
inline QFont fontWithWeight(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}
