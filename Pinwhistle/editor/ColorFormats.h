#pragma once

#include <QColor>
#include <QString>

class QClipboard;

// The notations a colour literal can be copied in: the hex text as written, CSS rgb() and
// hsl() (space-separated, with " / alpha" when not opaque) and a SwiftUI colour initializer.
struct ColorFormats {
    QString hex;
    QString rgb;
    QString hsl;
    QString swiftUI;

    // The colour's components must be finite (a colour made from a hex literal always is).
    ColorFormats(const QString& hex, const QColor& color);

    bool operator==(const ColorFormats&) const = default;

    // Replaces the clipboard's contents with the text and the colour, so that another program
    // can paste either.
    static void copy(const QString& text, const QColor& color, QClipboard& clipboard);
};
