#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>
#include <vector>

// The editor's shared regular expressions, each compiled once per process on first use. An
// accessor gives nothing when its expression cannot be built; every user then skips the work
// that needs it and leaves the text as it is.
//
// Every pattern of the editor goes through build(): Unicode classes for \w \d \s, and "." and
// "^"/"$" (in multi-line mode) treating every Unicode line break as one, as the patterns were
// written for. Positions of matches are UTF-16 offsets of the searched text.
namespace MarkdownRegex {

// Group 1 fence info text, 2 code content.
const QRegularExpression* fencedBlock();
// Group 1 code content.
const QRegularExpression* fencedBody();
// Group 1 the code between single backticks.
const QRegularExpression* inlineCode();
// Group 1 link text, 2 URL.
const QRegularExpression* link();
// Group 1 the bracket part "[ ]", "[x]" or "[X]".
const QRegularExpression* checkbox();
// Group 1 "[", 2 the mark, 3 "]".
const QRegularExpression* checkboxParts();
// Group 1 the inner text of each emphasis.
const QRegularExpression* boldItalic();
const QRegularExpression* bold();
const QRegularExpression* italic();
const QRegularExpression* underscoreBold();
const QRegularExpression* underscoreItalic();
const QRegularExpression* strikethrough();

// Compiles a pattern with the editor's options; none when the pattern is invalid.
std::optional<QRegularExpression> build(const QString& pattern);

// Every match of `expression` over `text`, in text order; none without an expression.
std::vector<QRegularExpressionMatch> matchAll(const QRegularExpression* expression,
                                              const QString& text);

// An expression of the editor compiled once, on the first use of its owner (a function-local
// static); get() gives nothing when the pattern does not compile.
class CachedExpression {
public:
    explicit CachedExpression(const char16_t* pattern);
    const QRegularExpression* get() const;

private:
    std::optional<QRegularExpression> m_expression;
};

// While an instance lives, no expression can be built or looked up, as if the engine refused
// every pattern. Tests use it to show that each function then leaves its input alone.
class ScopedBuildFailure {
public:
    ScopedBuildFailure();
    ~ScopedBuildFailure();
    ScopedBuildFailure(const ScopedBuildFailure&) = delete;
    ScopedBuildFailure& operator=(const ScopedBuildFailure&) = delete;
};

} // namespace MarkdownRegex
