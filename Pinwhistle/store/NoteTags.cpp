/*
 * Scans a line once from left to right: tagWords() looks for each "#" that may open a tag and asks
 * isTagWordCharacter() about one code point after another to find the word's end. The words are
 * views into the caller's line, which must outlive them.
 */
#include "store/NoteTags.h"

#include "store/LineBreaks.h"

#include <QChar>

namespace NoteTags {

std::vector<QStringView> tagWords(QStringView line) {
    std::vector<QStringView> words;
    qsizetype i = 0;
    while ((i = line.indexOf(u'#', i)) >= 0) {
        // A line holds no line breaks, so \s here is a space (Zs) or a tab.
        if (i > 0 && !LineBreaks::isSpaceOrTab(line[i - 1])) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < line.size()) {
            char32_t code = line[end].unicode();
            qsizetype width = 1;
            // A character beyond U+FFFF takes two code units and is classified as one code point;
            // a lone surrogate ends the word.
            if (QChar::isHighSurrogate(code) && end + 1 < line.size() &&
                line[end + 1].isLowSurrogate()) {
                code = QChar::surrogateToUcs4(line[end], line[end + 1]);
                width = 2;
            }
            if (!isTagWordCharacter(code))
                break;
            end += width;
        }
        if (end > i + 1)
            words.push_back(line.sliced(i + 1, end - i - 1));
        // Resumes at the character that ended the word. In "#a#b" that is the second "#", which
        // follows "a" and so opens no tag.
        i = end;
    }
    return words;
}

bool isTagWordCharacter(char32_t code) {
    if (code < 0x80) {
        return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
               (code >= u'0' && code <= u'9') || code == u'_';
    }
    // Both are format characters, a category the switch below refuses.
    if (code == 0x200C || code == 0x200D)
        return true;
    switch (QChar::category(code)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

} // namespace NoteTags
