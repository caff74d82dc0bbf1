#include "editor/SyntaxTokens.h"

#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

#include <QHash>

#include <algorithm>

namespace SyntaxTokens {
namespace {

const QRegularExpression* slashComment() {
    static const MarkdownRegex::CachedExpression expression(uR"(//[^\n]*)");
    return expression.get();
}

// A "#" at a line start or after whitespace, then a space or tab: "#include" is no comment.
const QRegularExpression* hashComment() {
    static const MarkdownRegex::CachedExpression expression(uR"((?m)(?:^|(?<=\s))#[ \t][^\n]*)");
    return expression.get();
}

const QRegularExpression* dashComment() {
    static const MarkdownRegex::CachedExpression expression(uR"(--[^\n]*)");
    return expression.get();
}

// Whole-line comments only, indentation included.
const QRegularExpression* semicolonComment() {
    static const MarkdownRegex::CachedExpression expression(uR"((?m)^[ \t]*;[^\n]*)");
    return expression.get();
}

const QRegularExpression* blockComment() {
    static const MarkdownRegex::CachedExpression expression(uR"(/\*[\s\S]*?\*/)");
    return expression.get();
}

// The comment scans below find exactly the matches of the expressions above, one search each
// over the whole code; an expression that cannot be built adds nothing.

qsizetype lineEnd(QStringView code, qsizetype from) {
    const qsizetype end = code.indexOf(u'\n', from);
    return end < 0 ? code.size() : end;
}

// "//", "--": the marker and the rest of its line, searched on from the end of each.
void appendMarkerToLineEnd(QStringView code, QStringView marker, std::vector<TextRange>& ranges) {
    qsizetype from = 0;
    while ((from = code.indexOf(marker, from)) >= 0) {
        const qsizetype end = lineEnd(code, from + marker.size());
        ranges.push_back(TextRange{from, end - from});
        from = end;
    }
}

// What ends a line for "^": LF, CR, VT, FF, NEL, LS and PS.
bool endsALine(QChar c) {
    return TextCharacters::isLineBreak(c);
}

// "#" at the start or after whitespace (a line break is whitespace too), then a space or tab.
void appendHashComments(QStringView code, std::vector<TextRange>& ranges) {
    qsizetype from = 0;
    while ((from = code.indexOf(u'#', from)) >= 0) {
        const bool opens = (from == 0 || TextCharacters::isPatternSpace(code[from - 1])) &&
                           from + 1 < code.size() && TextCharacters::isSpaceOrTab(code[from + 1]);
        if (!opens) {
            ++from;
            continue;
        }
        const qsizetype end = lineEnd(code, from + 2);
        ranges.push_back(TextRange{from, end - from});
        from = end;
    }
}

// A line of spaces and tabs, then ";" and the rest of the line.
void appendSemicolonComments(QStringView code, std::vector<TextRange>& ranges) {
    qsizetype from = 0;
    const qsizetype size = code.size();
    while (from < size) {
        if (from == 0 || endsALine(code[from - 1])) {
            qsizetype marker = from;
            while (marker < size && TextCharacters::isSpaceOrTab(code[marker]))
                ++marker;
            if (marker < size && code[marker] == u';') {
                const qsizetype end = lineEnd(code, marker + 1);
                ranges.push_back(TextRange{from, end - from});
                from = end;
                continue;
            }
        }
        // On to the next line start.
        while (from < size && !endsALine(code[from]))
            ++from;
        ++from;
    }
}

// "/*" to the first "*/" after it.
void appendBlockComments(QStringView code, std::vector<TextRange>& ranges) {
    qsizetype from = 0;
    while ((from = code.indexOf(u"/*", from)) >= 0) {
        const qsizetype close = code.indexOf(u"*/", from + 2);
        if (close < 0)
            return; // no later opening finds a close either
        ranges.push_back(TextRange{from, close + 2 - from});
        from = close + 2;
    }
}

void appendLineComments(const QString& marker, QStringView code, std::vector<TextRange>& ranges) {
    if (marker == u"//") {
        if (slashComment())
            appendMarkerToLineEnd(code, u"//", ranges);
    } else if (marker == u"#") {
        if (hashComment())
            appendHashComments(code, ranges);
    } else if (marker == u"--") {
        if (dashComment())
            appendMarkerToLineEnd(code, u"--", ranges);
    } else if (marker == u";") {
        if (semicolonComment())
            appendSemicolonComments(code, ranges);
    }
}

const QHash<QString, const CommentStyle*>& styleTable() {
    static const QHash<QString, const CommentStyle*> table = [] {
        QHash<QString, const CommentStyle*> names;
        const auto add = [&](const CommentStyle& style, std::initializer_list<const char*> list) {
            for (const char* name : list)
                names.insert(QString::fromLatin1(name), &style);
        };
        add(CommentStyle::cFamily(),
            {"swift", "js",   "javascript", "ts",  "typescript", "java",   "kotlin",
             "kt",    "go",   "rust",       "rs",  "c",          "cpp",    "c++",
             "cxx",   "cc",   "h",          "hpp", "cs",         "csharp", "scala",
             "dart",  "objc", "objectivec", "m",   "mm"});
        add(CommentStyle::hashFamily(),
            {"python", "py",         "ruby",     "rb",   "sh",  "bash",      "zsh",
             "fish",   "yaml",       "yml",      "toml", "nix", "perl",      "pl",
             "r",      "dockerfile", "makefile", "conf", "ini", "properties"});
        add(CommentStyle::dashFamily(), {"sql", "haskell", "hs", "lua", "ada"});
        add(CommentStyle::lispFamily(), {"lisp", "clojure", "clj", "scheme", "racket", "asm", "s"});
        return names;
    }();
    return table;
}

} // namespace

const CommentStyle& CommentStyle::cFamily() {
    static const CommentStyle style{{QStringLiteral("//")}, true};
    return style;
}

const CommentStyle& CommentStyle::hashFamily() {
    static const CommentStyle style{{QStringLiteral("#")}, false};
    return style;
}

const CommentStyle& CommentStyle::dashFamily() {
    static const CommentStyle style{{QStringLiteral("--")}, false};
    return style;
}

const CommentStyle& CommentStyle::lispFamily() {
    static const CommentStyle style{{QStringLiteral(";")}, false};
    return style;
}

const CommentStyle& CommentStyle::generic() {
    static const CommentStyle style{{QStringLiteral("//"), QStringLiteral("#")}, true};
    return style;
}

const CommentStyle& CommentStyle::forLanguage(const std::optional<QString>& language) {
    if (!language || language->isEmpty())
        return generic();
    return *styleTable().value(*language, &generic());
}

std::vector<TextRange> commentRanges(const QString& code, const std::optional<QString>& language) {
    std::optional<QString> name;
    if (language)
        name = TextCharacters::trimmedAll(language->toLower()).toString();
    const CommentStyle& style = CommentStyle::forLanguage(name);

    std::vector<TextRange> ranges;
    // The expressions find nothing in a text with a broken surrogate pair; nor do the scans.
    if (!TextCharacters::isWellFormed(code))
        return ranges;
    for (const QString& marker : style.lineMarkers)
        appendLineComments(marker, code, ranges);
    if (style.hasBlockComments && blockComment())
        appendBlockComments(code, ranges);
    std::stable_sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) {
        return a.location < b.location;
    });
    return ranges;
}

} // namespace SyntaxTokens
