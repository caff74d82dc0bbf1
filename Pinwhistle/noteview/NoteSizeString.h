#pragma once

#include <QSizeF>
#include <QStringView>

#include <optional>

// A note size written as two numbers joined by a lower-case "x" ("280x200"), as the default
// size of new notes is stored. The text is split at every "x" ("X" and "×" are not
// separators), empty pieces dropped; exactly two pieces must remain, each read whole as a
// C-locale floating-point number (sign, fraction, exponent, the hexadecimal form, "inf" and
// "nan"), with no blanks anywhere. No range is checked: callers refuse sizes that are not
// finite or too small. Pure; any thread.
std::optional<QSizeF> noteSizeFromString(QStringView text);
