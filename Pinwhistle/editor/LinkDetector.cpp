#include "editor/LinkDetector.h"

#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

#include <QSet>

#include <algorithm>

namespace LinkDetector {
namespace {

// Generic top-level domains in common use; every two-letter country code is taken as well.
const QSet<QString>& genericTopLevelDomains() {
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* name :
             {"com",        "net",        "org",       "edu",       "gov",       "mil",
              "int",        "info",       "biz",       "name",      "pro",       "aero",
              "coop",       "museum",     "mobi",      "asia",      "tel",       "travel",
              "jobs",       "cat",        "app",       "dev",       "xyz",       "online",
              "site",       "tech",       "store",     "blog",      "shop",      "cloud",
              "page",       "art",        "design",    "news",      "live",      "today",
              "world",      "email",      "link",      "club",      "top",       "wiki",
              "space",      "website",    "digital",   "network",   "systems",   "software",
              "agency",     "studio",     "media",     "group",     "solutions", "services",
              "company",    "center",     "academy",   "zone",      "social",    "global",
              "life",       "one",        "fun",       "ink",       "law",       "health",
              "bank",       "money",      "finance",   "photo",     "photos",    "travel",
              "games",      "video",      "music",     "film",      "berlin",    "london",
              "nyc",        "paris",      "tokyo",     "codes",     "tools",     "works",
              "land",       "guru",       "expert",    "events",    "school",    "university",
              "church",     "foundation", "institute", "community", "education", "science",
              "technology", "google",     "apple",     "amazon",    "microsoft", "mozilla",
              "local",      "onion"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

// File-name extensions that are also country codes: "notes.md" and "main.rs" are files.
const QSet<QString>& fileExtensions() {
    static const QSet<QString> names = {
        QStringLiteral("md"), QStringLiteral("js"), QStringLiteral("py"), QStringLiteral("rb"),
        QStringLiteral("go"), QStringLiteral("rs"), QStringLiteral("kt"), QStringLiteral("sh"),
        QStringLiteral("gz"), QStringLiteral("cs"), QStringLiteral("pl"), QStringLiteral("ts"),
        QStringLiteral("mm"),
    };
    return names;
}

bool isTopLevelDomain(const QString& label, bool hasWww) {
    const QString lower = label.toLower();
    if (lower.size() == 2)
        return hasWww || !fileExtensions().contains(lower);
    return genericTopLevelDomains().contains(lower);
}

// Sentence punctuation and unbalanced closers come off the end of a match.
qsizetype trimmedEnd(QStringView text, qsizetype start, qsizetype end) {
    while (end > start) {
        const QChar last = text[end - 1];
        if (QStringView(u".,;:!?'\"*").contains(last)) {
            --end;
            continue;
        }
        const auto unbalanced = [&](QChar open, QChar close) {
            const QStringView part = text.sliced(start, end - start);
            return last == close && part.count(close) > part.count(open);
        };
        if (unbalanced(u'(', u')') || unbalanced(u'[', u']') || unbalanced(u'{', u'}') ||
            last == u'>') {
            --end;
            continue;
        }
        break;
    }
    return end;
}

bool isAsciiAlphanumeric(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// Every address holds "://", an "@" or a dot followed by a letter or digit (a domain's next
// label), and is written without spaces or tabs.
bool isTrigger(QStringView line, qsizetype i) {
    const QChar c = line[i];
    if (i + 1 >= line.size())
        return false;
    if (c == u'@')
        return true;
    if (c == u':')
        return line.sliced(i).startsWith(u"://");
    return c == u'.' && isAsciiAlphanumeric(line[i + 1]);
}

// What an address can hold before its first trigger: a scheme, "mailto:", the user of an
// e-mail address, "www" or a first label.
bool isBeforeTrigger(QChar c) {
    return isAsciiAlphanumeric(c) || QStringView(u"._%+-:").contains(c);
}

// One pass finds all three kinds, the leftmost first: an address with a scheme (groups 1, 2),
// an e-mail address (3, with its domain 4 and top-level domain 5), a bare domain (6, with
// "www." 7 and the top-level domain 8).
const QRegularExpression* address() {
    static const MarkdownRegex::CachedExpression expression(
        uR"(((?<![\w.+-])([A-Za-z][A-Za-z0-9+.-]*)://[^\s<>"`]+))"
        uR"(|((?<![\w.%+-])(?:(?i)mailto:)?[A-Za-z0-9._%+-]+@((?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\.)+([A-Za-z]{2,}))(?![\w-])))"
        uR"(|((?<![\w.@/:+-])((?i:www\.))?(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\.)+([A-Za-z]{2,63})(?![\w-])(?::\d{1,5})?(?:/[^\s<>"`]*)?))");
    return expression.get();
}

} // namespace

std::vector<Link> links(QStringView line) {
    std::vector<Link> found;
    const QRegularExpression* expression = address();
    if (!expression)
        return found;
    const auto add = [&](qsizetype start, qsizetype end, const QString& scheme) {
        end = trimmedEnd(line, start, end);
        const TextRange range{start, end - start};
        if (range.length > 0)
            found.push_back(Link{range, scheme});
    };
    const auto take = [&](const QRegularExpressionMatch& m) {
        if (m.capturedLength(1) > 0) {
            // A scheme and nothing after "//" but punctuation is no address.
            const qsizetype afterSlashes = m.capturedEnd(2) + 3;
            if (trimmedEnd(line, afterSlashes, m.capturedEnd(1)) > afterSlashes)
                add(m.capturedStart(1), m.capturedEnd(1), m.captured(2).toLower());
        } else if (m.capturedLength(3) > 0) {
            if (isTopLevelDomain(m.captured(5), true))
                add(m.capturedStart(3), m.capturedEnd(3), QStringLiteral("mailto"));
        } else if (isTopLevelDomain(m.captured(8), m.capturedLength(7) > 0)) {
            add(m.capturedStart(6), m.capturedEnd(6), QStringLiteral("http"));
        }
    };

    // The expression is tried only from where an address can begin: the run of address
    // characters before the next trigger. A match never spans a space or a tab, so the search
    // ends at the next one (kept in the subject for the expression's look-ahead). The matches
    // are those of one search over the whole line.
    const qsizetype size = line.size();
    const auto nextTrigger = [&](qsizetype from) {
        while (from < size && !isTrigger(line, from))
            ++from;
        return from;
    };
    qsizetype trigger = nextTrigger(0);
    if (trigger >= size || !TextCharacters::isWellFormed(line))
        return found;
    qsizetype cursor = 0;
    qsizetype tokenEnd = 0;
    while (trigger < size) {
        qsizetype start = trigger;
        while (start > cursor && isBeforeTrigger(line[start - 1]))
            --start;
        if (tokenEnd <= trigger) {
            tokenEnd = trigger;
            while (tokenEnd < size && !TextCharacters::isSpaceOrTab(line[tokenEnd]))
                ++tokenEnd;
        }
        const QStringView subject = line.first(std::min(size, tokenEnd + 1));
        const QRegularExpressionMatch m =
            expression->match(subject, start, QRegularExpression::NormalMatch,
                              QRegularExpression::DontCheckSubjectStringMatchOption);
        if (m.hasMatch()) {
            take(m);
            cursor = m.capturedEnd(0);
        } else {
            cursor = tokenEnd;
        }
        trigger = nextTrigger(cursor);
    }
    std::sort(found.begin(), found.end(),
              [](const Link& a, const Link& b) { return a.range.location < b.range.location; });
    return found;
}

} // namespace LinkDetector
