#include "editor/MarkdownRegex.h"

#include <atomic>

namespace MarkdownRegex {
namespace {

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

// A cached expression: built on first use, absent for good when it does not compile. A
// simulated failure hides it without spoiling the cache.
class Cached {
public:
    explicit Cached(const char16_t* pattern)
        : m_expression(compile(QString::fromUtf16(pattern))) {}
    const QRegularExpression* get() const {
        if (failing() || !m_expression)
            return nullptr;
        return &*m_expression;
    }

private:
    std::optional<QRegularExpression> m_expression;
};

} // namespace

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
    static const Cached expression(uR"(```([^\n]*)\n([\s\S]*?)```)");
    return expression.get();
}

const QRegularExpression* fencedBody() {
    static const Cached expression(uR"(```[^\n]*\n([\s\S]*?)```)");
    return expression.get();
}

const QRegularExpression* inlineCode() {
    static const Cached expression(uR"((?<!`)`([^`\n]+)`(?!`))");
    return expression.get();
}

const QRegularExpression* link() {
    static const Cached expression(uR"(\[(.+?)\]\((.+?)\))");
    return expression.get();
}

const QRegularExpression* checkbox() {
    static const Cached expression(uR"(- (\[[ xX]\]) )");
    return expression.get();
}

const QRegularExpression* checkboxParts() {
    static const Cached expression(uR"(- (\[)([ xX])(\]) )");
    return expression.get();
}

const QRegularExpression* boldItalic() {
    static const Cached expression(uR"((?<!\*)\*\*\*(?!\*)(.+?)(?<!\*)\*\*\*(?!\*))");
    return expression.get();
}

const QRegularExpression* bold() {
    static const Cached expression(uR"((?<!\*)\*\*(?!\*)(.+?)(?<!\*)\*\*(?!\*))");
    return expression.get();
}

const QRegularExpression* italic() {
    static const Cached expression(uR"((?<!\*)\*(?!\*)(.+?)(?<!\*)\*(?!\*))");
    return expression.get();
}

const QRegularExpression* underscoreBold() {
    static const Cached expression(uR"((?<![\w_])__(?![_\s])(.+?)(?<![_\s])__(?![\w_]))");
    return expression.get();
}

const QRegularExpression* underscoreItalic() {
    static const Cached expression(uR"((?<![\w_])_(?![_\s])(.+?)(?<![_\s])_(?![\w_]))");
    return expression.get();
}

const QRegularExpression* strikethrough() {
    static const Cached expression(uR"((?<!~)~~(?!~)(.+?)(?<!~)~~(?!~))");
    return expression.get();
}

} // namespace MarkdownRegex
