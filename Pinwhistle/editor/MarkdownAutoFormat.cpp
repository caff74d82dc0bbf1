#include "editor/MarkdownAutoFormat.h"

#include "editor/CodeDetect.h"
#include "editor/LinkDetector.h"
#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace MarkdownAutoFormat {
namespace {

using TextCharacters::leadingSpacesAndTabs;
using TextCharacters::trimmedSpacesAndTabs;

// The character of the three that open a fence ("```" or "~~~"), 0 for any other line.
char16_t fenceMarker(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && TextCharacters::isSpaceOrTab(line[i]))
        ++i;
    if (i + 3 > line.size())
        return 0;
    const char16_t c = line[i].unicode();
    if ((c != u'`' && c != u'~') || line[i + 1] != c || line[i + 2] != c)
        return 0;
    return c;
}

// Which lines are fence lines or fenced code: a fence closes only with its own marker.
class FenceTracker {
public:
    // True when the line is to be left as it is.
    bool isCode(QStringView line) {
        const char16_t marker = fenceMarker(line);
        if (m_open) {
            if (marker == m_open)
                m_open = 0;
            return true;
        }
        m_open = marker;
        return marker != 0;
    }

private:
    char16_t m_open = 0; // the marker of the open fence
};

QString joined(std::initializer_list<QStringView> parts) {
    qsizetype size = 0;
    for (QStringView part : parts)
        size += part.size();
    QString text;
    text.reserve(size);
    for (QStringView part : parts)
        text += part;
    return text;
}

bool isMadeOnlyOf(QStringView text, QChar c) {
    return std::all_of(text.begin(), text.end(), [c](QChar x) { return x == c; });
}

// Whether a position of a line lies inside inline code: an odd number of backticks before it.
// The backticks are found on the first question.
class Backticks {
public:
    explicit Backticks(QStringView line)
        : m_line(line) {}

    bool inside(qsizetype position) {
        if (!m_found) {
            for (qsizetype i = m_line.indexOf(u'`'); i >= 0; i = m_line.indexOf(u'`', i + 1))
                m_positions.push_back(i);
            m_found = true;
        }
        const auto before = std::lower_bound(m_positions.begin(), m_positions.end(), position);
        return (before - m_positions.begin()) % 2 == 1;
    }

private:
    QStringView m_line;
    QVarLengthArray<qsizetype, 16> m_positions;
    bool m_found = false;
};

const QRegularExpression* labelledLink() {
    static const MarkdownRegex::CachedExpression expression(uR"(\[([^\]\n]+)\]\(([^)\n]+)\))");
    return expression.get();
}

// Whether the line holds "](", the middle of every Markdown link.
bool holdsLinkMiddle(QStringView line) {
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == u']' && line[i + 1] == u'(')
            return true;
    }
    return false;
}

// A Markdown link with a one-line label and target: "[label](target)".
struct LabelledLink {
    TextRange range;
    QStringView label;
    QStringView target;
};

using LabelledLinks = QVarLengthArray<LabelledLink, 4>;

// The matches of the labelled-link expression in a line, in order, found by a scan: from each
// "[", the label runs to the first "]" and the target from the "(" right after it to the first
// ")", neither empty nor crossing a line feed. Where the expression cannot be built, or would
// not search the line (a broken surrogate pair), there are none.
LabelledLinks labelledLinks(QStringView line) {
    LabelledLinks links;
    if (!labelledLink() || !holdsLinkMiddle(line) || !TextCharacters::isWellFormed(line))
        return links;
    const qsizetype size = line.size();
    const auto runTo = [&](qsizetype from, QChar end) {
        while (from < size && line[from] != end && line[from] != u'\n')
            ++from;
        return from;
    };
    qsizetype open = line.indexOf(u'[');
    while (open >= 0) {
        const qsizetype close = runTo(open + 1, u']');
        if (close >= size || line[close] != u']')
            break; // no later "[" finds a "]" either
        if (close == open + 1 || close + 1 >= size || line[close + 1] != u'(') {
            // A later "[" before this "]" stops at the same "]".
            open = line.indexOf(u'[', close == open + 1 ? open + 1 : close + 1);
            continue;
        }
        const qsizetype end = runTo(close + 2, u')');
        if (end >= size || line[end] != u')')
            break; // every later target runs to the same place
        if (end == close + 2) {
            open = line.indexOf(u'[', open + 1);
            continue;
        }
        links.push_back(LabelledLink{TextRange{open, end + 1 - open},
                                     line.sliced(open + 1, close - open - 1),
                                     line.sliced(close + 2, end - close - 2)});
        open = line.indexOf(u'[', end + 1);
    }
    return links;
}

// Each step gives the changed line, or none when it leaves the line as it is.
using Step = std::optional<QString>;

bool isBullet(QChar c) {
    switch (c.unicode()) {
    case u'•':
    case u'·':
    case u'–':
    case u'—':
    case u'*':
    case u'●':
    case u'○':
    case u'◦':
        return true;
    default:
        return false;
    }
}

Step normalizeBullet(QStringView line) {
    const qsizetype lead = leadingSpacesAndTabs(line).size();
    if (lead + 1 >= line.size() || !isBullet(line[lead]) || !line[lead + 1].isSpace() ||
        !TextCharacters::isBoundary(line, lead + 1))
        return std::nullopt;
    qsizetype rest = lead + 1;
    while (rest < line.size() && line[rest].isSpace())
        ++rest;
    return joined({line.first(lead), u"- ", line.sliced(rest)});
}

Step normalizeNumberedMarker(QStringView line) {
    const qsizetype lead = leadingSpacesAndTabs(line).size();
    qsizetype position = lead;
    int numbers = 0;
    while (position < line.size() && QChar::isNumber(TextCharacters::codePointAt(line, position))) {
        position += TextCharacters::codePointLength(line, position);
        ++numbers;
    }
    if (numbers < 1 || numbers > 3 || position + 1 >= line.size() || line[position] != u')' ||
        line[position + 1] != u' ')
        return std::nullopt;
    return joined({line.first(position), u". ", line.sliced(position + 2)});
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

Step wrapStandaloneDomain(QStringView line) {
    const QStringView trimmed = trimmedSpacesAndTabs(line);
    if (trimmed.isEmpty())
        return std::nullopt;
    bool hasDot = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == u' ' || c == u'@' ||
            (c == u']' && i + 1 < trimmed.size() && trimmed[i + 1] == u'('))
            return std::nullopt;
        hasDot = hasDot || c == u'.';
    }
    if (!hasDot || trimmed.startsWith(u'[') || trimmed.startsWith(u'<') ||
        trimmed.startsWith(u'#') || trimmed.startsWith(u"- ") || trimmed.startsWith(u"* ") ||
        trimmed.startsWith(u"> ") || trimmed.startsWith(u"http://", Qt::CaseInsensitive) ||
        trimmed.startsWith(u"https://", Qt::CaseInsensitive))
        return std::nullopt;

    static const MarkdownRegex::CachedExpression expression(
        uR"(^(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?\.)+[a-zA-Z](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:/[^\s]*)?$)");
    const QRegularExpression* domain = expression.get();
    if (!domain)
        return std::nullopt;
    const QRegularExpressionMatch match = domain->match(trimmed);
    if (!match.hasMatch() || match.capturedLength() != trimmed.size())
        return std::nullopt;

    const qsizetype slash = trimmed.indexOf(u'/');
    const QStringView host = slash < 0 ? trimmed : trimmed.first(slash);
    if (isFileExtension(host.sliced(host.lastIndexOf(u'.') + 1).toString().toLower()))
        return std::nullopt;
    return joined({leadingSpacesAndTabs(line), u"[", trimmed, u"](https://", trimmed, u")"});
}

// The exclusions both link steps share: "<" or "[" right before, the target of a Markdown link
// ("](" before), inline code, and any place inside a Markdown link.
class Exclusions {
public:
    explicit Exclusions(QStringView line)
        : m_line(line)
        , m_backticks(line) {}

    bool excludes(const TextRange& range) {
        const qsizetype start = range.location;
        if (start >= 1 && (m_line[start - 1] == u'<' || m_line[start - 1] == u'['))
            return true;
        if (start >= 2 && m_line[start - 1] == u'(' && m_line[start - 2] == u']')
            return true;
        if (m_backticks.inside(start))
            return true;
        if (!m_markdownLinks) {
            m_markdownLinks.emplace();
            for (const LabelledLink& link : labelledLinks(m_line))
                m_markdownLinks->push_back(link.range);
        }
        return std::any_of(
            m_markdownLinks->begin(), m_markdownLinks->end(),
            [&](const TextRange& link) { return link.intersectionLength(range) > 0; });
    }

private:
    QStringView m_line;
    Backticks m_backticks;
    std::optional<QVarLengthArray<TextRange, 4>> m_markdownLinks; // found on the first question
};

// The line with some of its parts replaced; each replacement is given its range and its parts,
// the ranges in text order and apart.
struct Replacement {
    TextRange range;
    std::array<QStringView, 6> parts;
};

using Replacements = QVarLengthArray<Replacement, 8>;

QString replaced(QStringView line, const Replacements& replacements) {
    qsizetype size = line.size();
    for (const Replacement& r : replacements) {
        size -= r.range.length;
        for (QStringView part : r.parts)
            size += part.size();
    }
    QString result;
    result.reserve(size);
    qsizetype position = 0;
    for (const Replacement& r : replacements) {
        result += line.sliced(position, r.range.location - position);
        for (QStringView part : r.parts)
            result += part;
        position = r.range.end();
    }
    result += line.sliced(position);
    return result;
}

// Each address that `scheme` gives a scheme for and that no exclusion holds becomes a Markdown
// link to the scheme and the address.
template<typename Scheme>
Step autoLink(QStringView line, const std::vector<LinkDetector::Link>& links, Scheme scheme) {
    if (links.empty())
        return std::nullopt;
    Exclusions exclusions(line);
    Replacements replacements;
    for (const LinkDetector::Link& link : links) {
        const QStringView text = line.sliced(link.range.location, link.range.length);
        const QStringView prefix = scheme(link, text);
        if (prefix.isNull() || exclusions.excludes(link.range))
            continue;
        replacements.push_back(Replacement{link.range, {u"[", text, u"](", prefix, text, u")"}});
    }
    if (replacements.empty())
        return std::nullopt;
    return replaced(line, replacements);
}

Step autoLinkBareDomains(QStringView line, const std::vector<LinkDetector::Link>& links) {
    return autoLink(line, links, [](const LinkDetector::Link& link, QStringView text) {
        if (text.startsWith(u"http://", Qt::CaseInsensitive) ||
            text.startsWith(u"https://", Qt::CaseInsensitive))
            return QStringView();
        if (link.scheme != u"http" && link.scheme != u"https")
            return QStringView();
        return QStringView(u"https://");
    });
}

// `links` are the addresses of `line`.
Step autoLinkEmails(QStringView line, const std::vector<LinkDetector::Link>& links) {
    return autoLink(line, links, [](const LinkDetector::Link& link, QStringView text) {
        // An address written with its scheme stays as typed, like "https://"
        // addresses.
        if (link.scheme != u"mailto" || text.startsWith(u"mailto:", Qt::CaseInsensitive))
            return QStringView();
        return QStringView(u"mailto:");
    });
}

Step unwrapIdenticalLabelLinks(QStringView line) {
    const LabelledLinks links = labelledLinks(line);
    if (links.empty())
        return std::nullopt;
    Backticks backticks(line);
    Replacements replacements;
    for (const LabelledLink& link : links) {
        const QStringView label = trimmedSpacesAndTabs(link.label);
        const QStringView target = trimmedSpacesAndTabs(link.target);
        if (label.isEmpty() || label != target || backticks.inside(link.range.location))
            continue;
        replacements.push_back(Replacement{link.range, {label}});
    }
    if (replacements.empty())
        return std::nullopt;
    return replaced(line, replacements);
}

QStringView trimTrailingWhitespace(QStringView line) {
    qsizetype end = line.size();
    while (end > 0 && TextCharacters::isSpaceOrTab(line[end - 1]))
        --end;
    return line.first(end);
}

// The body being built: lines joined with "\n", and, when the expression for runs of line
// feeds can be built, no run longer than two (what replacing every run of three or more with
// two gives, since no step puts a line feed into a line).
class Body {
public:
    Body(qsizetype expectedSize, bool shrinkBlankRuns)
        : m_shrink(shrinkBlankRuns) {
        m_text.reserve(expectedSize);
    }

    void appendLine(QStringView line) {
        const qsizetype size = m_text.size();
        const bool twoLineFeeds =
            size >= 2 && m_text[size - 1] == u'\n' && m_text[size - 2] == u'\n';
        if (m_lines++ > 0 && !(m_shrink && twoLineFeeds))
            m_text += u'\n';
        m_text += line;
    }

    QString take() { return std::move(m_text); }

private:
    QString m_text;
    qsizetype m_lines = 0;
    bool m_shrink = false;
};

enum Mark : std::uint8_t {
    AddressMark = 1,   // "@", ":" or ".": every address holds one
    LinkMiddleMark = 2 // "]": every Markdown link holds one
};
using Marks = std::uint8_t;

Marks marksOf(QStringView line) {
    static constexpr std::array<std::uint8_t, 128> table = [] {
        std::array<std::uint8_t, 128> t{};
        t['@'] = t[':'] = t['.'] = AddressMark;
        t[']'] = LinkMiddleMark;
        return t;
    }();
    Marks marks = 0;
    for (QChar c : line) {
        const char16_t u = c.unicode();
        marks |= u < 0x80 ? table[u] : 0;
    }
    return marks;
}

// The line rules for one line that leaves the setext step, in their order; fence lines and
// fenced code stay as they are.
class LineProcessor {
public:
    explicit LineProcessor(Body& body)
        : m_body(body) {}

    void process(QStringView line) {
        if (m_fences.isCode(line)) {
            m_body.appendLine(line);
            return;
        }
        QString changed;
        QStringView current = line;
        const auto apply = [&](Step step) {
            if (step) {
                changed = std::move(*step);
                current = changed;
            }
        };
        apply(normalizeBullet(current));
        apply(normalizeNumberedMarker(current));
        apply(wrapStandaloneDomain(current));
        // Most lines hold neither an address nor a Markdown link: one look says so.
        Marks marks = marksOf(current);
        if (marks & AddressMark) {
            const std::vector<LinkDetector::Link> links = LinkDetector::links(current);
            bool domainsLinked = false;
            if (Step linked = autoLinkBareDomains(current, links)) {
                apply(std::move(linked));
                marks |= LinkMiddleMark; // the new links
                domainsLinked = true;
            }
            // Linking domains makes no e-mail address: look again only when there was one, and
            // find the addresses again only in a changed line.
            if (std::any_of(links.begin(), links.end(), [](const LinkDetector::Link& link) {
                    return link.scheme == u"mailto";
                })) {
                if (Step linked = autoLinkEmails(
                        current, domainsLinked ? LinkDetector::links(current) : links)) {
                    apply(std::move(linked));
                    marks |= LinkMiddleMark;
                }
            }
        }
        if (marks & LinkMiddleMark)
            apply(unwrapIdenticalLabelLinks(current));
        m_body.appendLine(trimTrailingWhitespace(current));
    }

private:
    Body& m_body;
    FenceTracker m_fences;
};

// Setext headings, each line of the result going straight on to the line rules.
void convertSetextHeadings(QStringView text, LineProcessor& next) {
    FenceTracker fences;
    bool lastOutputBlank = false;
    const auto output = [&](QStringView line) {
        lastOutputBlank = TextCharacters::isBlank(line);
        next.process(line);
    };
    qsizetype start = 0;
    qsizetype end = text.indexOf(u'\n');
    const auto lineAt = [&](qsizetype from, qsizetype to) {
        return text.sliced(from, (to < 0 ? text.size() : to) - from);
    };
    bool first = true;
    while (true) {
        const QStringView line = lineAt(start, end);
        if (end < 0) {
            fences.isCode(line);
            output(line);
            break;
        }
        const qsizetype nextStart = end + 1;
        const qsizetype nextEnd = text.indexOf(u'\n', nextStart);
        const QStringView following = lineAt(nextStart, nextEnd);
        // Code keeps its lines: an underline in a fenced block is code, not a heading.
        bool heading = false;
        if (!fences.isCode(line) && !fenceMarker(following)) {
            const QStringView trimmed = trimmedSpacesAndTabs(line);
            const QStringView underline = trimmedSpacesAndTabs(following);
            const auto underlined = [&](QChar c) {
                return isMadeOnlyOf(underline, c) && TextCharacters::count(underline) >= 3;
            };
            if (!trimmed.isEmpty()) {
                if (underlined(u'=')) {
                    output(joined({u"# ", trimmed}));
                    heading = true;
                } else if (underlined(u'-') && (first || !lastOutputBlank)) {
                    output(joined({u"## ", trimmed}));
                    heading = true;
                }
            }
        }
        first = false;
        if (!heading) {
            output(line);
            start = nextStart;
            end = nextEnd;
            continue;
        }
        // The underline is consumed with its heading.
        if (nextEnd < 0)
            break;
        start = nextEnd + 1;
        end = text.indexOf(u'\n', start);
    }
}

// "\r\n" and then every other "\r" become "\n".
QString normalizedLineEnds(const QString& text) {
    if (!text.contains(u'\r'))
        return text;
    QString normalized;
    normalized.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r') {
            normalized += text[i];
            continue;
        }
        normalized += u'\n';
        if (i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return normalized;
}

bool holdsBacktickFence(QStringView text) {
    for (qsizetype i = text.indexOf(u'`'); i >= 0 && i + 2 < text.size();
         i = text.indexOf(u'`', i + 1)) {
        if (text[i + 1] == u'`' && text[i + 2] == u'`')
            return true;
    }
    return false;
}

} // namespace

QString format(const QString& text) {
    const QString normalized = normalizedLineEnds(text);

    const QStringView trimmed = TextCharacters::trimmedAll(normalized);
    // A text that holds a fence of its own cannot be fenced whole: its first inner fence
    // would close the outer one.
    if (!trimmed.startsWith(u"```") && !trimmed.startsWith(u"~~~") &&
        !holdsBacktickFence(trimmed)) {
        if (const std::optional<CodeDetect::Detection> code = CodeDetect::detect(normalized))
            return QStringLiteral("```") + code->tag + u'\n' + trimmed.toString() +
                   QStringLiteral("\n```");
    }

    static const MarkdownRegex::CachedExpression blankRuns(u"\n{3,}");
    // Links make lines longer: room for half as much again saves copying the body as it grows.
    Body body(normalized.size() + normalized.size() / 2, blankRuns.get() != nullptr);
    LineProcessor lines(body);
    convertSetextHeadings(normalized, lines);
    return body.take();
}

} // namespace MarkdownAutoFormat
