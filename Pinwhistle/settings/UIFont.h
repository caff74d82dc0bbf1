#pragma once

#include <QFont>

// The interface fonts of the settings windows, by pixel size (this platform's points): the
// desktop's general font and its monospaced font.
namespace UIFont {

QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospaced(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace UIFont
