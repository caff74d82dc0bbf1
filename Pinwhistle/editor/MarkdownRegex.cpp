/*
 * Compiles the editor's search patterns and hands them out. Each accessor keeps its pattern in a
 * function-local static, so the first call compiles it and later calls return the same pointer
 * unless a simulated failure is active. build() uses the same compile step for patterns made at
 * run time but caches nothing. matchAll() accepts the null an accessor may return, so callers can
 * pass one straight in.
 */
#include "editor/MarkdownRegex.h"

#include <atomic>

namespace MarkdownRegex {
namespace {

// A count, not a flag, so scopes can nest: with two alive it is 2, and ending one leaves 1, which
// still fails every lookup.
std::atomic<int> failureScopes{0};

bool failing() {
    return failureScopes.load(std::memory_order_relaxed) > 0;
}

std::optional<QRegularExpression> compile(const QString& pattern) {
    // (*ANY): CR, LF, CR LF, VT, FF, NEL, LS and PS all end a line, so "." stops at each.
    QRegularExpression expression(QStringLiteral("(*ANY)") + pattern,
                                  QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid())
        return std::nullopt;
    expression.optimize();
    return expression;
}

} // namespace

CachedExpression::CachedExpression(const char16_t* pattern)
    : m_expression(compile(QString::fromUtf16(pattern))) {}

// A simulated failure hides the expression without spoiling the cache.
const QRegularExpression* CachedExpression::get() const {
    if (failing() || !m_expression)
        return nullptr;
    return &*m_expression;
}

std::optional<QRegularExpression> build(const QString& pattern) {
    if (failing())
        return std::nullopt;
    return compile(pattern);
}

std::vector<QRegularExpressionMatch> matchAll(const QRegularExpression* expression,
                                              const QString& text) {
    std::vector<QRegularExpressionMatch> matches;
    if (!expression)
        return matches;
    QRegularExpressionMatchIterator it = expression->globalMatch(text);
    while (it.hasNext())
        matches.push_back(it.next());
    return matches;
}

ScopedBuildFailure::ScopedBuildFailure() {
    ++failureScopes;
}

ScopedBuildFailure::~ScopedBuildFailure() {
    --failureScopes;
}

const QRegularExpression* fencedBlock() {
    // [\s\S] crosses line ends where "." would stop, and the lazy repeat closes the block at the
    // first three backticks.
    static const CachedExpression expression(uR"(```([^\n]*)\n([\s\S]*?)```)");
    return expression.get();
}

const QRegularExpression* fencedBody() {
    static const CachedExpression expression(uR"(```[^\n]*\n([\s\S]*?)```)");
    return expression.get();
}

const QRegularExpression* inlineCode() {
    // The lookarounds demand single backticks, so "``a``" gives no match.
    static const CachedExpression expression(uR"((?<!`)`([^`\n]+)`(?!`))");
    return expression.get();
}

const QRegularExpression* link() {
    // The address ends at the first ")": "[a](b(c))" yields the URL "b(c".
    static const CachedExpression expression(uR"(\[(.+?)\]\((.+?)\))");
    return expression.get();
}

const QRegularExpression* checkbox() {
    static const CachedExpression expression(uR"(- (\[[ xX]\]) )");
    return expression.get();
}

const QRegularExpression* checkboxParts() {
    static const CachedExpression expression(uR"(- (\[)([ xX])(\]) )");
    return expression.get();
}

const QRegularExpression* boldItalic() {
    static const CachedExpression expression(uR"((?<!\*)\*\*\*(?!\*)(.+?)(?<!\*)\*\*\*(?!\*))");
    return expression.get();
}

const QRegularExpression* bold() {
    // The lookarounds demand runs of exactly two asterisks, so "***a***" is left to boldItalic().
    static const CachedExpression expression(uR"((?<!\*)\*\*(?!\*)(.+?)(?<!\*)\*\*(?!\*))");
    return expression.get();
}

const QRegularExpression* italic() {
    static const CachedExpression expression(uR"((?<!\*)\*(?!\*)(.+?)(?<!\*)\*(?!\*))");
    return expression.get();
}

const QRegularExpression* underscoreBold() {
    // Word characters outside the delimiters rule a match out, which leaves names such as a__b__c
    // alone.
    static const CachedExpression expression(uR"((?<![\w_])__(?![_\s])(.+?)(?<![_\s])__(?![\w_]))");
    return expression.get();
}

const QRegularExpression* underscoreItalic() {
    static const CachedExpression expression(uR"((?<![\w_])_(?![_\s])(.+?)(?<![_\s])_(?![\w_]))");
    return expression.get();
}

const QRegularExpression* strikethrough() {
    static const CachedExpression expression(uR"((?<!~)~~(?!~)(.+?)(?<!~)~~(?!~))");
    return expression.get();
}

} // namespace MarkdownRegex
