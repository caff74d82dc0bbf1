#include "editor/LinkDetector.h"

#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdint>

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
bool isFileExtension(QStringView lower) {
    for (QStringView name : {u"md", u"js", u"py", u"rb", u"go", u"rs", u"kt", u"sh", u"gz", u"cs",
                             u"pl", u"ts", u"mm"}) {
        if (lower == name)
            return true;
    }
    return false;
}

// The label is ASCII letters.
bool isTopLevelDomain(QStringView label, bool hasWww) {
    QVarLengthArray<char16_t, 64> buffer;
    for (QChar c : label)
        buffer.append(c.toLower().unicode());
    const QStringView lower(buffer.data(), buffer.size());
    if (lower.size() == 2)
        return hasWww || !isFileExtension(lower);
    // A lookup key over the buffer, without a copy.
    const QString key =
        QString::fromRawData(reinterpret_cast<const QChar*>(buffer.data()), buffer.size());
    return genericTopLevelDomains().contains(key);
}

bool isSentencePunctuation(QChar c) {
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'\'':
    case u'"':
    case u'*':
        return true;
    default:
        return false;
    }
}

// Sentence punctuation and unbalanced closers come off the end of a match.
qsizetype trimmedEnd(QStringView text, qsizetype start, qsizetype end) {
    while (end > start) {
        const QChar last = text[end - 1];
        if (isSentencePunctuation(last)) {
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

// Classes of the ASCII characters the address expression names, as bits.
enum CharacterClass : std::uint16_t {
    Letter = 1,
    Digit = 2,
    Word = 4,              // \w: letters, digits and "_"
    SchemeCharacter = 8,   // letters, digits, "+", ".", "-"
    UserCharacter = 16,    // letters, digits, ".", "_", "%", "+", "-"
    LabelCharacter = 32,   // letters, digits, "-"
    NotBeforeScheme = 64,  // \w . + -
    NotBeforeEmail = 128,  // \w . % + -
    NotBeforeDomain = 256, // \w . @ / : + -
    BeforeTrigger = 512,   // what an address holds before its first trigger
    PathStop = 1024,       // ASCII whitespace, "<", ">", '"', "`"
};

const std::array<std::uint16_t, 128>& classes() {
    static const std::array<std::uint16_t, 128> table = [] {
        std::array<std::uint16_t, 128> t{};
        const auto add = [&](const char* characters, std::uint16_t bits) {
            for (const char* c = characters; *c; ++c)
                t[std::size_t(*c)] |= bits;
        };
        for (char c = 'a'; c <= 'z'; ++c) {
            t[std::size_t(c)] |= Letter;
            t[std::size_t(c - 'a' + 'A')] |= Letter;
        }
        for (char c = '0'; c <= '9'; ++c)
            t[std::size_t(c)] |= Digit;
        for (std::size_t c = 0; c < 128; ++c) {
            if (t[c] & (Letter | Digit))
                t[c] |= Word | SchemeCharacter | UserCharacter | LabelCharacter | BeforeTrigger;
        }
        t['_'] |= Word;
        add("+.-", SchemeCharacter);
        add("._%+-", UserCharacter | BeforeTrigger);
        add(":", BeforeTrigger);
        add("-", LabelCharacter);
        for (std::size_t c = 0; c < 128; ++c) {
            if (t[c] & Word)
                t[c] |= NotBeforeScheme | NotBeforeEmail | NotBeforeDomain;
        }
        add(".+-", NotBeforeScheme);
        add(".%+-", NotBeforeEmail);
        add(".@/:+-", NotBeforeDomain);
        add(" \t\n\v\f\r<>\"`", PathStop);
        return t;
    }();
    return table;
}

inline bool is(char16_t u, std::uint16_t bits) {
    return u < 0x80 && (classes()[u] & bits);
}

bool isAsciiLetter(char16_t u) {
    return is(u, Letter);
}

bool isAsciiDigit(char16_t u) {
    return is(u, Digit);
}

bool isAsciiAlphanumeric(char16_t u) {
    return is(u, Letter | Digit);
}

bool isAsciiAlphanumeric(QChar c) {
    return isAsciiAlphanumeric(c.unicode());
}

// Every address holds "://", an "@" or a dot followed by a letter or digit (a domain's next
// label), and is written without spaces or tabs.
bool isTrigger(QStringView line, qsizetype i) {
    const char16_t c = line[i].unicode();
    if (c != u'@' && c != u':' && c != u'.')
        return false;
    if (i + 1 >= line.size())
        return false;
    if (c == u'@')
        return true;
    if (c == u':')
        return i + 2 < line.size() && line[i + 1] == u'/' && line[i + 2] == u'/';
    return isAsciiAlphanumeric(line[i + 1]);
}

// What an address can hold before its first trigger: a scheme, "mailto:", the user of an
// e-mail address, "www" or a first label.
bool isBeforeTrigger(QChar c) {
    return is(c.unicode(), BeforeTrigger);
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

// What one match of the address expression tells.
struct AddressMatch {
    enum class Kind { None, Scheme, Email, Domain } kind = Kind::None;
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype schemeEnd = 0;    // Scheme: the end of the scheme's name
    QStringView topLevelDomain; // Email and Domain
    bool hasWww = false;        // Domain
};

AddressMatch fromExpression(const QRegularExpressionMatch& m) {
    AddressMatch match;
    if (m.capturedLength(1) > 0) {
        match.kind = AddressMatch::Kind::Scheme;
        match.start = m.capturedStart(1);
        match.end = m.capturedEnd(1);
        match.schemeEnd = m.capturedEnd(2);
    } else if (m.capturedLength(3) > 0) {
        match.kind = AddressMatch::Kind::Email;
        match.start = m.capturedStart(3);
        match.end = m.capturedEnd(3);
        match.topLevelDomain = m.capturedView(5);
    } else {
        match.kind = AddressMatch::Kind::Domain;
        match.start = m.capturedStart(6);
        match.end = m.capturedEnd(6);
        match.topLevelDomain = m.capturedView(8);
        match.hasWww = m.capturedLength(7) > 0;
    }
    return match;
}

// The address expression's search, done by hand where every character it has to judge is ASCII
// or whitespace: word characters and digits are then plain ASCII classes. Where the search
// would have to judge another character as a word character or a digit, it gives up and the
// expression searches instead.
class AddressScan {
public:
    explicit AddressScan(QStringView line)
        : m_line(line)
        , m_size(line.size()) {}

    // The leftmost match starting in [from, to), of kind None when there is none; false when
    // the scan cannot tell.
    bool find(qsizetype from, qsizetype to, AddressMatch& found) {
        m_unsure = false;
        for (qsizetype p = from; p < to; ++p) {
            found = at(p);
            if (m_unsure)
                return false;
            if (found.kind != AddressMatch::Kind::None)
                return true;
        }
        return true;
    }

private:
    char16_t unit(qsizetype i) const { return i < m_size ? m_line[i].unicode() : 0; }

    bool isWordOrHyphen(qsizetype i) {
        const char16_t u = unit(i);
        if (i >= m_size)
            return false;
        if (u >= 0x80) {
            m_unsure = true;
            return false;
        }
        return is(u, Word) || u == u'-';
    }

    // The look-behind: nothing before `p`, or an ASCII character of none of the `excluded`
    // classes.
    bool startsAfterBreak(qsizetype p, std::uint16_t excluded) {
        if (p == 0)
            return true;
        const char16_t u = m_line[p - 1].unicode();
        if (u >= 0x80) {
            m_unsure = true;
            return false;
        }
        return !is(u, excluded);
    }

    // The end of a run of characters other than whitespace, "<", ">", '"' and "`".
    qsizetype pathEnd(qsizetype from) const {
        while (from < m_size) {
            const char16_t u = m_line[from].unicode();
            if (u < 0x80 ? is(u, PathStop) : TextCharacters::isPatternSpace(QChar(u)))
                break;
            ++from;
        }
        return from;
    }

    // `prefix` is ASCII, in lower case where `cs` ignores case.
    bool hasPrefixAt(qsizetype p, QStringView prefix, Qt::CaseSensitivity cs) const {
        if (p + prefix.size() > m_size)
            return false;
        for (qsizetype k = 0; k < prefix.size(); ++k) {
            char16_t u = m_line[p + k].unicode();
            if (cs == Qt::CaseInsensitive && u >= u'A' && u <= u'Z')
                u = char16_t(u - u'A' + u'a');
            if (u != prefix[k].unicode())
                return false;
        }
        return true;
    }

    // Labels followed by dots from `from`, at least one, then a top-level domain of letters
    // that no word character or hyphen follows; the end of the domain and its top-level part.
    // With `maximum`, labels and the top-level domain have at most 63 characters.
    std::optional<std::pair<qsizetype, qsizetype>> domain(qsizetype from, bool maximum) {
        // The starts of the labels that each end at a dot.
        QVarLengthArray<qsizetype, 16> labels;
        qsizetype position = from;
        while (true) {
            qsizetype end = position;
            while (end < m_size && is(unit(end), LabelCharacter))
                ++end;
            const qsizetype length = end - position;
            if (end >= m_size || unit(end) != u'.' || length == 0 ||
                !isAsciiAlphanumeric(unit(position)) || !isAsciiAlphanumeric(unit(end - 1)) ||
                (maximum && length > 63))
                break;
            labels.push_back(position);
            position = end + 1;
        }
        // The last label first, each time a top-level domain after fewer labels.
        for (qsizetype m = qsizetype(labels.size()); m >= 1; --m) {
            const qsizetype tld = m == qsizetype(labels.size()) ? position : labels[m];
            qsizetype end = tld;
            while (end < m_size && isAsciiLetter(unit(end)))
                ++end;
            const qsizetype length = end - tld;
            if (length < 2 || (maximum && length > 63))
                continue;
            const bool followed = isWordOrHyphen(end);
            if (m_unsure)
                return {};
            if (!followed)
                return std::pair{end, tld};
        }
        return std::nullopt;
    }

    static bool isMatchOrUnsure(const AddressMatch& match, bool unsure) {
        return unsure || match.kind != AddressMatch::Kind::None;
    }

    AddressMatch at(qsizetype p) {
        if (AddressMatch match = withScheme(p); isMatchOrUnsure(match, m_unsure))
            return match;
        if (AddressMatch match = email(p); isMatchOrUnsure(match, m_unsure))
            return match;
        return bareDomain(p);
    }

    AddressMatch withScheme(qsizetype p) {
        if (!isAsciiLetter(unit(p)) || !startsAfterBreak(p, NotBeforeScheme))
            return {};
        qsizetype q = p + 1;
        while (q < m_size && is(unit(q), SchemeCharacter))
            ++q;
        if (!hasPrefixAt(q, u"://", Qt::CaseSensitive))
            return {};
        const qsizetype end = pathEnd(q + 3);
        if (end == q + 3)
            return {};
        AddressMatch match;
        match.kind = AddressMatch::Kind::Scheme;
        match.start = p;
        match.end = end;
        match.schemeEnd = q;
        return match;
    }

    AddressMatch email(qsizetype p) {
        if (!startsAfterBreak(p, NotBeforeEmail))
            return {};
        const auto from = [&](qsizetype user) -> AddressMatch {
            qsizetype at = user;
            while (at < m_size && is(unit(at), UserCharacter))
                ++at;
            if (at == user || unit(at) != u'@' || at >= m_size)
                return {};
            const auto found = domain(at + 1, false);
            if (!found)
                return {};
            AddressMatch match;
            match.kind = AddressMatch::Kind::Email;
            match.start = p;
            match.end = found->first;
            match.topLevelDomain = m_line.sliced(found->second, found->first - found->second);
            return match;
        };
        if (hasPrefixAt(p, u"mailto:", Qt::CaseInsensitive)) {
            if (AddressMatch match = from(p + 7); isMatchOrUnsure(match, m_unsure))
                return match;
        }
        return from(p);
    }

    AddressMatch bareDomain(qsizetype p) {
        if (!isAsciiAlphanumeric(unit(p)) || !startsAfterBreak(p, NotBeforeDomain))
            return {};
        const auto from = [&](qsizetype start, bool hasWww) -> AddressMatch {
            const auto found = domain(start, true);
            if (!found)
                return {};
            qsizetype end = found->first;
            if (unit(end) == u':' && end < m_size) {
                qsizetype digits = end + 1;
                while (digits < m_size && digits - end - 1 < 5) {
                    const char16_t u = unit(digits);
                    if (u >= 0x80) {
                        m_unsure = true;
                        return {};
                    }
                    if (!isAsciiDigit(u))
                        break;
                    ++digits;
                }
                if (digits > end + 1)
                    end = digits;
            }
            if (end < m_size && unit(end) == u'/')
                end = pathEnd(end + 1);
            AddressMatch match;
            match.kind = AddressMatch::Kind::Domain;
            match.start = p;
            match.end = end;
            match.topLevelDomain = m_line.sliced(found->second, found->first - found->second);
            match.hasWww = hasWww;
            return match;
        };
        if (hasPrefixAt(p, u"www.", Qt::CaseInsensitive)) {
            if (AddressMatch match = from(p + 4, true); isMatchOrUnsure(match, m_unsure))
                return match;
        }
        return from(p, false);
    }

    QStringView m_line;
    qsizetype m_size = 0;
    bool m_unsure = false;
};

} // namespace

std::vector<Link> links(QStringView line) {
    std::vector<Link> found;
    found.reserve(4);
    const QRegularExpression* expression = address();
    if (!expression)
        return found;
    const auto add = [&](qsizetype start, qsizetype end, const QString& scheme) {
        end = trimmedEnd(line, start, end);
        const TextRange range{start, end - start};
        if (range.length > 0)
            found.push_back(Link{range, scheme});
    };
    const auto take = [&](const AddressMatch& m) {
        switch (m.kind) {
        case AddressMatch::Kind::Scheme: {
            // A scheme and nothing after "//" but punctuation is no address.
            const qsizetype afterSlashes = m.schemeEnd + 3;
            if (trimmedEnd(line, afterSlashes, m.end) > afterSlashes)
                add(m.start, m.end,
                    line.sliced(m.start, m.schemeEnd - m.start).toString().toLower());
            break;
        }
        case AddressMatch::Kind::Email:
            if (isTopLevelDomain(m.topLevelDomain, true))
                add(m.start, m.end, QStringLiteral("mailto"));
            break;
        case AddressMatch::Kind::Domain:
            if (isTopLevelDomain(m.topLevelDomain, m.hasWww))
                add(m.start, m.end, QStringLiteral("http"));
            break;
        case AddressMatch::Kind::None:
            break;
        }
    };

    // The search runs only from where an address can begin: the run of address characters
    // before the next trigger. A match never spans a space or a tab, so the search ends at the
    // next one (kept in the subject for the expression's look-ahead). The matches are those
    // of one search of the expression over the whole line.
    const qsizetype size = line.size();
    const auto nextTrigger = [&](qsizetype from) {
        for (; from < size; ++from) {
            const char16_t c = line[from].unicode();
            if ((c == u'@' || c == u':' || c == u'.') && isTrigger(line, from))
                break;
        }
        return from;
    };
    qsizetype trigger = nextTrigger(0);
    if (trigger >= size || !TextCharacters::isWellFormed(line))
        return found;
    AddressScan scan(line);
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
        AddressMatch match;
        if (!scan.find(start, tokenEnd, match)) {
            const QStringView subject = line.first(std::min(size, tokenEnd + 1));
            const QRegularExpressionMatch m =
                expression->match(subject, start, QRegularExpression::NormalMatch,
                                  QRegularExpression::DontCheckSubjectStringMatchOption);
            match = m.hasMatch() ? fromExpression(m) : AddressMatch{};
        }
        if (match.kind != AddressMatch::Kind::None) {
            take(match);
            cursor = match.end;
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
