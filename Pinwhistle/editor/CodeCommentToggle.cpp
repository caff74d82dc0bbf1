#include "editor/CodeCommentToggle.h"

#include "editor/SyntaxTokens.h"
#include "editor/TextCharacters.h"

#include <QStringList>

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

    QStringList lines = text.split(u'\n');
    bool anyNonBlank = false;
    bool allCommented = true;
    for (const QString& line : lines) {
        if (TextCharacters::isBlank(line))
            continue;
        anyNonBlank = true;
        if (!isCommented(line, marker)) {
            allCommented = false;
            break;
        }
    }
    const bool remove = anyNonBlank && allCommented;
    for (QString& line : lines) {
        if (!TextCharacters::isBlank(line))
            line = remove ? removeComment(line, marker) : addComment(line, marker);
    }
    return Result{lines.join(u'\n'), marker, !remove};
}

QString addComment(const QString& line, const QString& marker) {
    const QStringView leading = TextCharacters::leadingSpacesAndTabs(line);
    return leading.toString() + marker + u' ' + line.sliced(leading.size());
}

QString removeComment(const QString& line, const QString& marker) {
    if (!isCommented(line, marker))
        return line;
    const QStringView leading = TextCharacters::leadingSpacesAndTabs(line);
    qsizetype restStart = leading.size() + marker.size();
    if (restStart < line.size() && TextCharacters::isSpaceOrTab(line[restStart]))
        ++restStart;
    return leading.toString() + line.sliced(restStart);
}

} // namespace CodeCommentToggle
