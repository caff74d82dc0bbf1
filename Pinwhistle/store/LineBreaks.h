#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Line and blank handling shared by the note reader, the title and the tag finder.
namespace LineBreaks {

// U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isLineBreak(QChar c);

// Zs (the space, the no-break space and the other spaces) and the tab.
bool isSpaceOrTab(QChar c);

// The text cut at every line-break character; a CR LF pair gives an empty line between.
std::vector<QStringView> splitLines(QStringView text);

QStringView trimmedOfSpacesAndTabs(QStringView text);

// Trimmed of spaces, tabs and line breaks: QString::trimmed(), whose set is exactly Zs, Zl,
// Zp, U+0009 to U+000D and U+0085.
inline QStringView trimmedOfWhitespace(QStringView text) {
    return text.trimmed();
}

} // namespace LineBreaks
