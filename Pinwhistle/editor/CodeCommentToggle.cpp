/*
 * Switches line comments on or off across a block while keeping its indentation. The block is cut
 * into lines, a first pass decides between adding and removing, and a second rebuilds the text.
 * The single-line functions make the same edits with a marker the caller supplies.
 */
#include "editor/CodeCommentToggle.h"

#include "editor/SyntaxTokens.h"
#include "editor/TextCharacters.h"

#include <QStringList>

#include <vector>

namespace CodeCommentToggle {
namespace {

bool isCommented(QStringView line, const QString& marker) {
    const QStringView leading = TextCharacters::leadingSpacesAndTabs(line);
    return TextCharacters::hasPrefix(line.sliced(leading.size()), marker);
}

} // namespace

Result toggle(const QString& text, const std::optional<QString>& language) {
    std::optional<QString> name;
    if (language)
        name = TextCharacters::trimmedAll(language->toLower()).toString();
    const QStringList& markers = SyntaxTokens::CommentStyle::forLanguage(name).lineMarkers;
    const QString marker = markers.isEmpty() ? QStringLiteral("//") : markers.first();

    // The views point into `text`, so nothing is copied before the rebuild. "a\n" yields "a" and
    // an empty last line, which keeps the final newline in the result.
    std::vector<QStringView> lines;
    for (qsizetype start = 0;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        lines.push_back(QStringView(text).sliced(start, (end < 0 ? text.size() : end) - start));
        if (end < 0)
            break;
        start = end + 1;
    }
    bool anyNonBlank = false;
    bool allCommented = true;
    for (QStringView line : lines) {
        if (TextCharacters::isBlank(line))
            continue;
        anyNonBlank = true;
        if (!isCommented(line, marker)) {
            allCommented = false;
            break;
        }
    }
    // With blank lines only, `allCommented` is still true, so `anyNonBlank` is what keeps the
    // block from counting as commented.
    const bool remove = anyNonBlank && allCommented;

    QString result;
    result.reserve(text.size() + lines.size() * (marker.size() + 1));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result += u'\n';
        const QStringView line = lines[i];
        if (TextCharacters::isBlank(line)) {
            result += line;
            continue;
        }
        const QStringView leading = TextCharacters::leadingSpacesAndTabs(line);
        result += leading;
        if (remove) {
            // Known to start with the marker after its indentation.
            qsizetype rest = leading.size() + marker.size();
            // Takes a single separator, so "//   x" keeps two of its three spaces as indentation
            // inside the comment.
            if (rest < line.size() && TextCharacters::isSpaceOrTab(line[rest]))
                ++rest;
            result += line.sliced(rest);
        } else {
            result += marker;
            result += u' ';
            result += line.sliced(leading.size());
        }
    }
    return Result{result, marker, !remove};
}

QString addComment(const QString& line, const QString& marker) {
    const QStringView leading = TextCharacters::leadingSpacesAndTabs(line);
    return leading.toString() + marker + u' ' + line.sliced(leading.size());
}

QString removeComment(const QString& line, const QString& marker) {
    // A line without the marker must leave here, since the slice below would otherwise cut off
    // real code.
    if (!isCommented(line, marker))
        return line;
    const QStringView leading = TextCharacters::leadingSpacesAndTabs(line);
    qsizetype restStart = leading.size() + marker.size();
    if (restStart < line.size() && TextCharacters::isSpaceOrTab(line[restStart]))
        ++restStart;
    return leading.toString() + line.sliced(restStart);
}

} // namespace CodeCommentToggle
