/*
 * Shifts a block by one indentation step, line by line. Both functions hand `eachLine` a callback
 * that appends the changed line, while `eachLine` itself restores the newlines, so the number of
 * lines never changes.
 */
#include "editor/CodeIndent.h"

#include "editor/TextCharacters.h"

namespace CodeIndent {
namespace {

// Calls `line` with each line of the text (split at "\n") and joins what it appends.
template<typename Transform> QString eachLine(const QString& text, Transform line) {
    QString result;
    result.reserve(text.size() + text.size() / 8);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        line(QStringView(text).sliced(start, (end < 0 ? text.size() : end) - start), result);
        if (end < 0)
            break;
        result += u'\n';
        start = end + 1;
    }
    return result;
}

} // namespace

QString indent(const QString& text) {
    return eachLine(text, [](QStringView line, QString& out) {
        // Padding a blank line would only leave trailing spaces.
        if (!TextCharacters::isBlank(line))
            out += QStringLiteral("  ");
        out += line;
    });
}

QString outdent(const QString& text) {
    return eachLine(text, [](QStringView line, QString& out) {
        // The branches exclude each other, so one call removes one step: a tab followed by two
        // spaces loses just the tab.
        if (line.startsWith(u'\t'))
            line = line.sliced(1);
        else if (line.startsWith(u"  "))
            line = line.sliced(2);
        else if (line.startsWith(u' '))
            line = line.sliced(1);
        out += line;
    });
}

} // namespace CodeIndent
