#include "editor/MarkdownAutoFormat.h"

#include "editor/CodeDetect.h"
#include "editor/LinkDetector.h"
#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace MarkdownAutoFormat {
namespace {

using TextCharacters::leadingSpacesAndTabs;
using TextCharacters::trimmedSpacesAndTabs;

// The three characters that open a fence ("```" or "~~~"), none for any other line.
std::optional<QString> fenceMarker(QStringView line) {
    const QStringView trimmed = trimmedSpacesAndTabs(line);
    if (trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~"))
        return trimmed.first(3).toString();
    return std::nullopt;
}

// Which lines are fence lines or fenced code: a fence closes only with its own marker.
class FenceTracker {
public:
    // True when the line is to be left as it is.
    bool isCode(QStringView line) {
        const std::optional<QString> marker = fenceMarker(line);
        if (m_open) {
            if (marker == m_open)
                m_open.reset();
            return true;
        }
        if (marker) {
            m_open = marker;
            return true;
        }
        return false;
    }

private:
    std::optional<QString> m_open;
};

bool isMadeOnlyOf(QStringView text, QChar c) {
    return std::all_of(text.begin(), text.end(), [c](QChar x) { return x == c; });
}

// Whether a position lies inside inline code: an odd number of backticks before it. Built
// once per line; replacements made from the last match to the first leave it valid.
class BacktickParity {
public:
    explicit BacktickParity(QStringView line)
        : m_odd(line.size() + 1, false) {
        for (qsizetype i = 0; i < line.size(); ++i)
            m_odd[i + 1] = m_odd[i] != (line[i] == u'`');
    }
    bool inside(qsizetype position) const { return m_odd[position]; }

private:
    std::vector<bool> m_odd;
};

const QRegularExpression* labelledLink() {
    static const MarkdownRegex::CachedExpression expression(uR"(\[([^\]\n]+)\]\(([^)\n]+)\))");
    return expression.get();
}

QString convertSetextHeadings(const QString& text) {
    const QStringList lines = text.split(u'\n');
    QStringList output;
    FenceTracker fences;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Code keeps its lines: an underline in a fenced block is code, not a heading.
        if (fences.isCode(line) || i + 1 >= lines.size() || fenceMarker(lines[i + 1])) {
            output << line;
            continue;
        }
        const QStringView trimmed = trimmedSpacesAndTabs(line);
        const QStringView underline = trimmedSpacesAndTabs(lines[i + 1]);
        const auto underlined = [&](QChar c) {
            return isMadeOnlyOf(underline, c) && TextCharacters::count(underline) >= 3;
        };
        if (!trimmed.isEmpty()) {
            if (underlined(u'=')) {
                output << QStringLiteral("# ") + trimmed.toString();
                ++i;
                continue;
            }
            const bool afterBlank = i > 0 && TextCharacters::isBlank(output.last());
            if (underlined(u'-') && !afterBlank) {
                output << QStringLiteral("## ") + trimmed.toString();
                ++i;
                continue;
            }
        }
        output << line;
    }
    return output.join(u'\n');
}

QString normalizeBullet(const QString& line) {
    static const QStringView bullets = u"•·–—*●○◦";
    const qsizetype lead = leadingSpacesAndTabs(line).size();
    if (lead + 1 >= line.size() || !bullets.contains(line[lead]) || !line[lead + 1].isSpace() ||
        !TextCharacters::isBoundary(line, lead + 1))
        return line;
    qsizetype rest = lead + 1;
    while (rest < line.size() && line[rest].isSpace())
        ++rest;
    return line.first(lead) + QStringLiteral("- ") + line.sliced(rest);
}

QString normalizeNumberedMarker(const QString& line) {
    const qsizetype lead = leadingSpacesAndTabs(line).size();
    qsizetype position = lead;
    int numbers = 0;
    while (position < line.size() && QChar::isNumber(TextCharacters::codePointAt(line, position))) {
        position += TextCharacters::codePointLength(line, position);
        ++numbers;
    }
    if (numbers < 1 || numbers > 3 || position + 1 >= line.size() || line[position] != u')' ||
        line[position + 1] != u' ')
        return line;
    return line.first(position) + QStringLiteral(". ") + line.sliced(position + 2);
}

bool isFileExtension(const QString& extension) {
    static const QSet<QString> extensions = [] {
        QSet<QString> set;
        for (const char* name :
             {"txt",  "md",   "markdown", "pdf",  "jpg",   "jpeg", "png", "gif", "webp",
              "svg",  "zip",  "tar",      "gz",   "html",  "htm",  "css", "js",  "json",
              "xml",  "yaml", "yml",      "toml", "swift", "py",   "rb",  "go",  "rs",
              "java", "kt",   "c",        "cpp",  "h",     "hpp",  "sh",  "bat", "log",
              "csv",  "tsv",  "doc",      "docx", "xls",   "xlsx", "ppt", "pptx"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return extensions.contains(extension);
}

QString wrapStandaloneDomain(const QString& line) {
    const QString trimmed = trimmedSpacesAndTabs(line).toString();
    if (trimmed.isEmpty() || trimmed.contains(u"](") || trimmed.startsWith(u'[') ||
        trimmed.startsWith(u'<') || trimmed.startsWith(u'#') || trimmed.startsWith(u"- ") ||
        trimmed.startsWith(u"* ") || trimmed.startsWith(u"> ") ||
        trimmed.startsWith(u"http://", Qt::CaseInsensitive) ||
        trimmed.startsWith(u"https://", Qt::CaseInsensitive) || trimmed.contains(u'@') ||
        !trimmed.contains(u'.') || trimmed.contains(u' '))
        return line;

    static const MarkdownRegex::CachedExpression expression(
        uR"(^(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?\.)+[a-zA-Z](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:/[^\s]*)?$)");
    const QRegularExpression* domain = expression.get();
    if (!domain)
        return line;
    const QRegularExpressionMatch match = domain->match(trimmed);
    if (!match.hasMatch() || match.capturedLength() != trimmed.size())
        return line;

    const QString host = trimmed.section(u'/', 0, 0);
    if (isFileExtension(host.section(u'.', -1).toLower()))
        return line;
    return leadingSpacesAndTabs(line).toString() + u'[' + trimmed + QStringLiteral("](https://") +
           trimmed + u')';
}

// The ranges of the Markdown links of a line: nothing inside one is linked again.
std::vector<TextRange> linkRanges(const QString& line) {
    std::vector<TextRange> ranges;
    if (!line.contains(u"]("))
        return ranges;
    for (const QRegularExpressionMatch& m : MarkdownRegex::matchAll(labelledLink(), line))
        ranges.push_back(TextRange{m.capturedStart(), m.capturedLength()});
    return ranges;
}

// The exclusions both link steps share: "<" or "[" right before, the target of a Markdown link
// ("](" before), inline code, and any place inside a Markdown link.
bool isExcluded(const QString& line, const TextRange& range, const BacktickParity& backticks,
                const std::vector<TextRange>& links) {
    const qsizetype start = range.location;
    if (start >= 1 && (line[start - 1] == u'<' || line[start - 1] == u'['))
        return true;
    if (start >= 2 && line[start - 1] == u'(' && line[start - 2] == u']')
        return true;
    if (backticks.inside(start))
        return true;
    return std::any_of(links.begin(), links.end(),
                       [&](const TextRange& link) { return link.intersectionLength(range) > 0; });
}

template<typename Decide>
QString autoLink(const QString& line, const std::vector<LinkDetector::Link>& links, Decide decide) {
    if (links.empty())
        return line;
    const BacktickParity backticks(line);
    const std::vector<TextRange> markdownLinks = linkRanges(line);
    QString result = line;
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        const QString text = line.sliced(it->range.location, it->range.length);
        const std::optional<QString> target = decide(*it, text);
        if (!target || isExcluded(line, it->range, backticks, markdownLinks))
            continue;
        result.replace(it->range.location, it->range.length,
                       u'[' + text + QStringLiteral("](") + *target + u')');
    }
    return result;
}

QString autoLinkBareDomains(const QString& line, const std::vector<LinkDetector::Link>& links) {
    return autoLink(
        line, links,
        [](const LinkDetector::Link& link, const QString& text) -> std::optional<QString> {
            if (text.startsWith(u"http://", Qt::CaseInsensitive) ||
                text.startsWith(u"https://", Qt::CaseInsensitive))
                return std::nullopt;
            if (link.scheme != u"http" && link.scheme != u"https")
                return std::nullopt;
            return QStringLiteral("https://") + text;
        });
}

QString autoLinkEmails(const QString& line) {
    return autoLink(
        line, LinkDetector::links(line),
        [](const LinkDetector::Link& link, const QString& text) -> std::optional<QString> {
            // An address written with its scheme stays as typed, like "https://" addresses.
            if (link.scheme != u"mailto" || text.startsWith(u"mailto:", Qt::CaseInsensitive))
                return std::nullopt;
            return QStringLiteral("mailto:") + text;
        });
}

QString unwrapIdenticalLabelLinks(const QString& line) {
    if (!line.contains(u"]("))
        return line;
    const std::vector<QRegularExpressionMatch> matches =
        MarkdownRegex::matchAll(labelledLink(), line);
    if (matches.empty())
        return line;
    const BacktickParity backticks(line);
    QString result = line;
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const QStringView label = trimmedSpacesAndTabs(it->capturedView(1));
        const QStringView target = trimmedSpacesAndTabs(it->capturedView(2));
        if (label.isEmpty() || label != target || backticks.inside(it->capturedStart()))
            continue;
        result.replace(it->capturedStart(), it->capturedLength(), label.toString());
    }
    return result;
}

QString trimTrailingWhitespace(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && TextCharacters::isSpaceOrTab(line[end - 1]))
        --end;
    return line.first(end);
}

QString processLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    FenceTracker fences;
    for (QString& line : lines) {
        if (fences.isCode(line))
            continue;
        line = normalizeBullet(line);
        line = normalizeNumberedMarker(line);
        line = wrapStandaloneDomain(line);
        const std::vector<LinkDetector::Link> links = LinkDetector::links(line);
        line = autoLinkBareDomains(line, links);
        // Linking domains makes no e-mail address: look again only when there was one.
        if (std::any_of(links.begin(), links.end(),
                        [](const LinkDetector::Link& link) { return link.scheme == u"mailto"; }))
            line = autoLinkEmails(line);
        line = unwrapIdenticalLabelLinks(line);
        line = trimTrailingWhitespace(line);
    }
    return lines.join(u'\n');
}

} // namespace

QString format(const QString& text) {
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');

    const QStringView trimmed = TextCharacters::trimmedAll(normalized);
    // A text that holds a fence of its own cannot be fenced whole: its first inner fence
    // would close the outer one.
    if (!trimmed.startsWith(u"```") && !trimmed.startsWith(u"~~~") && !trimmed.contains(u"```")) {
        if (const std::optional<CodeDetect::Detection> code = CodeDetect::detect(normalized))
            return QStringLiteral("```") + code->tag + u'\n' + trimmed.toString() +
                   QStringLiteral("\n```");
    }

    const QString lines = processLines(convertSetextHeadings(normalized));
    static const MarkdownRegex::CachedExpression blankRuns(u"\n{3,}");
    const QRegularExpression* runs = blankRuns.get();
    if (!runs)
        return lines;
    return QString(lines).replace(*runs, QStringLiteral("\n\n"));
}

} // namespace MarkdownAutoFormat
