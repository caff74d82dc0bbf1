#include "editor/LinkDetector.h"

#include "editor/MarkdownRegex.h"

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

// Every address has "://", an "@" or a dot followed by a letter (a domain's next label): most
// lines of prose have none, and need no expression.
bool mayHoldAnAddress(QStringView line) {
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'@' || (c == u':' && line.sliced(i).startsWith(u"://")))
            return true;
        if (c == u'.') {
            const char16_t next = line[i + 1].unicode();
            if ((next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') ||
                (next >= u'0' && next <= u'9'))
                return true;
        }
    }
    return false;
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

std::vector<Link> links(const QString& line) {
    std::vector<Link> found;
    if (!mayHoldAnAddress(line))
        return found;
    const auto add = [&](qsizetype start, qsizetype end, const QString& scheme) {
        end = trimmedEnd(line, start, end);
        const TextRange range{start, end - start};
        if (range.length > 0)
            found.push_back(Link{range, scheme});
    };

    for (const QRegularExpressionMatch& m : MarkdownRegex::matchAll(address(), line)) {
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
    }
    std::sort(found.begin(), found.end(),
              [](const Link& a, const Link& b) { return a.range.location < b.range.location; });
    return found;
}

} // namespace LinkDetector
