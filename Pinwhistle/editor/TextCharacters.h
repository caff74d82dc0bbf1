#pragma once

#include <QString>
#include <QStringView>

// Character-level helpers of the editor's text functions. A character is a grapheme cluster
// (an emoji with its modifiers, a letter with its accents, CR LF); whitespace sets are those
// the text functions name: spaces and tabs (exactly U+0020 and U+0009), horizontal whitespace
// (the space separators and the tab) and whitespace with line breaks.
namespace TextCharacters {

inline bool isSpaceOrTab(QChar c) {
    return c == u' ' || c == u'\t';
}

// The space separators (Zs) and the tab; no line breaks.
bool isHorizontalWhitespace(QChar c);

// LF, VT, FF, CR, NEL, LS and PS.
bool isLineBreak(QChar c);

// \s of the editor's expressions: the Unicode spaces, the tab and the line breaks (the set is
// fixed, not read from character tables).
bool isPatternSpace(QChar c);

// Leading spaces and tabs (exactly U+0020 and U+0009).
QStringView leadingSpacesAndTabs(QStringView text);
QStringView trimmedSpacesAndTabs(QStringView text);

QStringView trimmedHorizontal(QStringView text);
// Trimmed of horizontal whitespace and line breaks.
inline QStringView trimmedAll(QStringView text) {
    return text.trimmed();
}

// Empty after trimming horizontal whitespace.
bool isBlank(QStringView text);

// True when there is a character boundary at `position` (UTF-16 offset): nothing in the text
// joins the units on either side into one character.
bool isBoundary(QStringView text, qsizetype position);

// `text` starts with `prefix` as whole characters: "- " is no prefix of "- \u0301x", whose
// space carries an accent.
bool hasPrefix(QStringView text, QStringView prefix);

qsizetype count(QStringView text);

// The code point at a UTF-16 offset (a lone surrogate stands for itself) and its UTF-16 length.
char32_t codePointAt(QStringView text, qsizetype position);
qsizetype codePointLength(QStringView text, qsizetype position);

// The UTF-16 length of the first `characters` characters (all of the text when shorter).
qsizetype lengthOfFirst(QStringView text, qsizetype characters);

// Every surrogate is half of a pair. The regular expression engine finds nothing in a text
// that is not: once a text is known to be well formed, its searches may skip that check.
bool isWellFormed(QStringView text);

} // namespace TextCharacters
