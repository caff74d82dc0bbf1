/*
 * Turns stored key codes and modifier masks into shortcut text, and cuts such text up again for
 * display. One path runs from the settings through currentDisplay() and displayString() to a table
 * of key names that is built on first use. The other, splitKeys() and spaced(), walks finished
 * text one grapheme cluster at a time and treats the four modifier glyphs as separators. Nothing
 * but the table is kept between calls.
 */
#include "settings/HotkeyHelper.h"

#include "store/AppSettings.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <utility>

namespace HotkeyHelper {
namespace {

const QHash<quint16, QString>& keyNames() {
    static const QHash<quint16, QString> names = [] {
        // The grouping is for reading only, since lookup goes by code. Codes do not follow the
        // order of the characters: 22 is "6" and 23 is "5".
        const std::pair<quint16, const char*> pairs[] = {
            // letters
            {0, "A"},
            {1, "S"},
            {2, "D"},
            {3, "F"},
            {4, "H"},
            {5, "G"},
            {6, "Z"},
            {7, "X"},
            {8, "C"},
            {9, "V"},
            {11, "B"},
            {12, "Q"},
            {13, "W"},
            {14, "E"},
            {15, "R"},
            {16, "Y"},
            {17, "T"},
            {31, "O"},
            {32, "U"},
            {34, "I"},
            {35, "P"},
            {37, "L"},
            {38, "J"},
            {40, "K"},
            {45, "N"},
            {46, "M"},
            // digits
            {18, "1"},
            {19, "2"},
            {20, "3"},
            {21, "4"},
            {22, "6"},
            {23, "5"},
            {25, "9"},
            {26, "7"},
            {28, "8"},
            {29, "0"},
            // punctuation
            {24, "="},
            {27, "-"},
            {30, "]"},
            {33, "["},
            {39, "'"},
            {41, ";"},
            {42, "\\"},
            {43, ","},
            {44, "/"},
            {47, "."},
            {50, "`"},
            // special keys
            {36, "\u21A9"},
            {48, "\u21E5"},
            {49, "Space"},
            {51, "\u232B"},
            {53, "\u238B"},
            // arrows
            {123, "\u2190"},
            {124, "\u2192"},
            {125, "\u2193"},
            {126, "\u2191"},
            // function keys
            {122, "F1"},
            {120, "F2"},
            {99, "F3"},
            {118, "F4"},
            {96, "F5"},
            {97, "F6"},
            {98, "F7"},
            {100, "F8"},
            {101, "F9"},
            {109, "F10"},
            {103, "F11"},
            {111, "F12"},
        };
        QHash<quint16, QString> table;
        for (const auto& [code, name] : pairs)
            table.insert(code, QString::fromUtf8(name));
        return table;
    }();
    return names;
}

bool isModifierGlyph(QStringView c) {
    return c == controlGlyph || c == optionGlyph || c == shiftGlyph || c == commandGlyph;
}

// The text's characters as whole grapheme clusters.
QStringList graphemes(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary() returns -1 once the end is passed, so empty text gives an empty list and
    // the last cluster is still added.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

} // namespace

QString keyName(quint16 keyCode) {
    return keyNames().value(keyCode, QStringLiteral("?"));
}

// The order of the tests fixes the order of the glyphs, whatever the bit values: code 45 with
// 0xC0000 (control 0x40000 plus option 0x80000) gives "⌃⌥N".
QString displayString(quint16 keyCode, quint64 modifiers) {
    QString text;
    if (modifiers & controlMask)
        text += controlGlyph;
    if (modifiers & optionMask)
        text += optionGlyph;
    if (modifiers & shiftMask)
        text += shiftGlyph;
    if (modifiers & commandMask)
        text += commandGlyph;
    return text + keyName(keyCode);
}

QString currentDisplay(SettingsKey keyKey, SettingsKey modKey, const QString& fallback) {
    const int keyCode = AppSettings::integer(keyKey, 0);
    const int modifiers = AppSettings::integer(modKey, 0);
    // The range is checked before the cast to quint16, which would wrap: 0x1002D would become
    // 0x2D, which is 45, and show as "N".
    if (keyCode < 1 || modifiers < 1 || keyCode > 0xFFFF)
        return fallback;
    return displayString(quint16(keyCode), quint64(modifiers));
}

QStringList splitKeys(const QString& shortcut) {
    QStringList parts;
    QString run;
    for (const QString& c : graphemes(shortcut)) {
        if (isModifierGlyph(c)) {
            // A glyph ends the run before it; exchange() hands that run over and leaves an empty
            // one for the text that follows.
            if (!run.isEmpty())
                parts << std::exchange(run, QString());
            parts << c;
        } else {
            run += c;
        }
    }
    // The loop flushes a run only when a glyph follows, so "⌥Space" leaves it with "Space" still
    // pending.
    if (!run.isEmpty())
        parts << run;
    return parts;
}

QString spaced(const QString& shortcut) {
    static const QChar thinSpace(0x2009);
    QString out;
    for (const QString& c : graphemes(shortcut)) {
        if (isModifierGlyph(c)) {
            if (!out.isEmpty())
                out += thinSpace;
            out += c;
            out += thinSpace;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace HotkeyHelper
