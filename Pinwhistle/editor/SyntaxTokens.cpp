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

const QRegularExpression* expressionFor(const QString& marker) {
    if (marker == u"//")
        return slashComment();
    if (marker == u"#")
        return hashComment();
    if (marker == u"--")
        return dashComment();
    if (marker == u";")
        return semicolonComment();
    return nullptr;
}

// The ranges of every match; none when the expression is absent.
void appendMatches(const QRegularExpression* expression, const QString& text,
                   std::vector<TextRange>& ranges) {
    for (const QRegularExpressionMatch& match : MarkdownRegex::matchAll(expression, text))
        ranges.push_back(TextRange{match.capturedStart(), match.capturedLength()});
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
    for (const QString& marker : style.lineMarkers)
        appendMatches(expressionFor(marker), code, ranges);
    if (style.hasBlockComments)
        appendMatches(blockComment(), code, ranges);
    std::stable_sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) {
        return a.location < b.location;
    });
    return ranges;
}

} // namespace SyntaxTokens
