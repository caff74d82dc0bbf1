/*
 * Moves a line one step through the heading levels: parseHeading() splits off the "#"s and next()
 * puts the following prefix before the body.
 */
#include "editor/HeadingCycle.h"

#include "editor/TextCharacters.h"

namespace HeadingCycle {

std::optional<Heading> parseHeading(const QString& line) {
    qsizetype hashes = 0;
    while (hashes < line.size() && line[hashes] == u'#')
        ++hashes;
    if (hashes == 0 || hashes > 6)
        return std::nullopt;
    // The space is required: "#tag" is plain text, so next() makes it "# #tag".
    if (hashes >= line.size() || line[hashes] != u' ' ||
        !TextCharacters::isBoundary(line, hashes + 1))
        return std::nullopt;
    return Heading{int(hashes), line.sliced(hashes + 1)};
}

QString next(const QString& line) {
    const std::optional<Heading> heading = parseHeading(line);
    if (!heading)
        return QStringLiteral("# ") + line;
    switch (heading->level) {
    case 1:
        return QStringLiteral("## ") + heading->body;
    case 2:
        return QStringLiteral("### ") + heading->body;
    // Levels 3 to 6 all go back to plain text.
    default:
        return heading->body;
    }
}

} // namespace HeadingCycle
