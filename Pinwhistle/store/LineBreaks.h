#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Line and blank handling shared by the note reader, the title and the tag finder.
namespace LineBreaks {

// U+000A to U+000D, U+0085, U+2028 and U+2029.
inline bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Zs (the space, the no-break space and the other spaces) and the tab.
inline bool isSpaceOrTab(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || u == u'\t';
    return c.category() == QChar::Separator_Space;
}

// The text cut at every line-break character; a CR LF pair gives an empty line between.
std::vector<QStringView> splitLines(QStringView text);

// Calls `visit` with each line of splitLines(text) in order, until it returns false.
template<typename Visit> void forEachLine(QStringView text, Visit visit) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            if (!visit(text.sliced(start, i - start)))
                return;
            start = i + 1;
        }
    }
    visit(text.sliced(start));
}

QStringView trimmedOfSpacesAndTabs(QStringView text);

// Trimmed of spaces, tabs and line breaks: QString::trimmed(), whose set is exactly Zs, Zl,
// Zp, U+0009 to U+000D and U+0085.
inline QStringView trimmedOfWhitespace(QStringView text) {
    return text.trimmed();
}

} // namespace LineBreaks
