/*
 * Tries a chain of title sources on pasted text and returns the first that yields one, ending in a
 * dated fallback that cannot fail. The text is split once into views that both line scans share,
 * so the caller's string must stay alive and unchanged throughout. Each scan tracks code fences
 * for itself, starting outside one. Titles taken from an address, a heading or a line pass through
 * the same shortening step.
 */
#include "editor/PasteTitle.h"

#include "editor/CodeDetect.h"
#include "editor/TextCharacters.h"
#include "store/TextFunctions.h"

#include <QUrl>

#include <optional>
#include <vector>

namespace PasteTitle {
namespace {

using TextCharacters::trimmedSpacesAndTabs;

constexpr qsizetype maximumLength = 50;

// Cut to 50 characters, at the last space after position 20 when there is one.
QString truncate(QStringView text) {
    // The limit counts characters, while views are cut in UTF-16 units, hence the conversion
    // below; a plain cut at 50 units could split a surrogate pair.
    if (TextCharacters::count(text) <= maximumLength)
        return text.toString();
    const QStringView cut = text.first(TextCharacters::lengthOfFirst(text, maximumLength));
    const qsizetype space = cut.lastIndexOf(u' ');
    // With exactly 20 characters before the last space the text is cut hard at 50; with 21 it ends
    // before that space.
    if (space >= 0 && TextCharacters::count(cut.first(space)) > 20)
        return cut.first(space).toString();
    return cut.toString();
}

std::optional<QString> deriveURLTitle(QStringView trimmed) {
    if (!(trimmed.startsWith(u"http://") || trimmed.startsWith(u"https://")) ||
        trimmed.contains(u'\n') || trimmed.contains(u' ') || trimmed.contains(u'\t'))
        return std::nullopt;
    const QUrl url(trimmed.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // Decoded for reading, but control characters stay encoded: a title holds no line break.
    QString title = url.host() + url.path(QUrl::PrettyDecoded);
    if (title.endsWith(u'/'))
        title.chop(1);
    return truncate(title);
}

bool isFenceLine(QStringView trimmed) {
    if (trimmed.size() < 3 || (trimmed[0] != u'`' && trimmed[0] != u'~'))
        return false;
    return trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~");
}

// True for an empty view as well, so the caller skips empty lines first.
bool isRule(QStringView trimmed) {
    return std::all_of(trimmed.begin(), trimmed.end(),
                       [](QChar c) { return c == u'-' || c == u'=' || c == u'*'; });
}

// Strips at most one of each prefix, in this order: "> - [x] 3. Buy milk" loses "> ", "- ", "[x] "
// and "3. ", leaving "Buy milk". "3.5 litres" stays whole, since no space follows the dot.
QString stripListOrQuoteMarker(QStringView line) {
    QStringView rest = line;
    if (rest.startsWith(u"> "))
        rest = rest.sliced(2);
    if (rest.startsWith(u"- ") || rest.startsWith(u"* ")) {
        rest = rest.sliced(2);
        if (rest.startsWith(u"[ ] ") || rest.startsWith(u"[x] ") || rest.startsWith(u"[X] "))
            rest = rest.sliced(4);
    }
    qsizetype digits = 0;
    while (digits < rest.size() && QChar::isNumber(TextCharacters::codePointAt(rest, digits)))
        digits += TextCharacters::codePointLength(rest, digits);
    if (digits > 0 && digits < rest.size() && digits + 1 < rest.size() &&
        (rest[digits] == u'.' || rest[digits] == u')') && rest[digits + 1] == u' ')
        rest = rest.sliced(digits + 2);
    return trimmedSpacesAndTabs(rest).toString();
}

std::optional<QString> firstHeading(const std::vector<QStringView>& lines) {
    bool inFence = false;
    for (QStringView line : lines) {
        const QStringView trimmed = trimmedSpacesAndTabs(line);
        if (isFenceLine(trimmed)) {
            // Any fence line flips the state, whichever character it uses, so an unclosed fence
            // hides all lines after it.
            inFence = !inFence;
            continue;
        }
        if (inFence || !trimmed.startsWith(u'#'))
            continue;
        // No space is needed after the hashes and their number is not limited: "#tag" gives "tag".
        qsizetype hashes = 0;
        while (hashes < trimmed.size() && trimmed[hashes] == u'#')
            ++hashes;
        const QString heading = trimmedSpacesAndTabs(trimmed.sliced(hashes)).toString();
        if (containsAlphanumeric(heading))
            return truncate(heading);
    }
    return std::nullopt;
}

std::optional<QString> firstMeaningfulLine(const std::vector<QStringView>& lines) {
    bool inFence = false;
    for (QStringView line : lines) {
        const QStringView trimmed = trimmedSpacesAndTabs(line);
        if (trimmed.isEmpty())
            continue;
        if (isFenceLine(trimmed)) {
            inFence = !inFence;
            continue;
        }
        // Indentation is tested on the untrimmed line, because trimming has already removed it
        // from the other view.
        if (inFence || trimmed.startsWith(u'|') || isRule(trimmed) || line.startsWith(u"    ") ||
            line.startsWith(u'\t'))
            continue;
        const QString content = stripListOrQuoteMarker(trimmed);
        if (containsAlphanumeric(content))
            return truncate(content);
    }
    return std::nullopt;
}

std::vector<QStringView> splitLines(QStringView text) {
    std::vector<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (TextCharacters::isLineBreak(text[i])) {
            lines.push_back(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    // The remainder is added even when empty, so the result holds at least one line.
    lines.push_back(text.sliced(start));
    return lines;
}

} // namespace

QString derive(const QString& text, const QDateTime& now) {
    const std::vector<QStringView> lines = splitLines(text);
    const QStringView trimmed = TextCharacters::trimmedAll(text);

    if (std::optional<QString> title = deriveURLTitle(trimmed))
        return *title;
    // Text opening with a fence skips detection, leaving the title to a heading or line outside
    // the fence.
    if (!isFenceLine(trimmed)) {
        if (const std::optional<CodeDetect::Detection> code = CodeDetect::detect(text))
            return code->title;
    }
    if (std::optional<QString> heading = firstHeading(lines))
        return *heading;
    if (std::optional<QString> line = firstMeaningfulLine(lines))
        return *line;
    return QStringLiteral("Pasted ") +
           now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm"));
}

} // namespace PasteTitle
