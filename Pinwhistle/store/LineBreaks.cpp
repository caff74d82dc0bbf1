/*
 * Collects the lines that forEachLine() visits, and trims blanks from both ends. Both functions
 * return views into the caller's text, which must outlive them.
 */
#include "store/LineBreaks.h"

namespace LineBreaks {

std::vector<QStringView> splitLines(QStringView text) {
    std::vector<QStringView> lines;
    forEachLine(text, [&lines](QStringView line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

QStringView trimmedOfSpacesAndTabs(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace LineBreaks
