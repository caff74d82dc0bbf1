#include "editor/PlainURLDetector.h"

#include "editor/MarkdownRegex.h"

namespace PlainURLDetector {

std::vector<TextRange> matches(const QString& text) {
    static const MarkdownRegex::CachedExpression expression(
        uR"((?<!\[)(?<!\]\()https?://[^\s)\]]+)");
    std::vector<TextRange> ranges;
    for (const QRegularExpressionMatch& match : MarkdownRegex::matchAll(expression.get(), text))
        ranges.push_back(TextRange{match.capturedStart(), match.capturedLength()});
    return ranges;
}

} // namespace PlainURLDetector
