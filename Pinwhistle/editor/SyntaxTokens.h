#pragma once

#include "editor/TextRange.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Comments inside fenced code, by the language named on the fence.
namespace SyntaxTokens {

struct CommentStyle {
    QStringList lineMarkers;       // tried in this order
    bool hasBlockComments = false; // "/*" … "*/"
    bool operator==(const CommentStyle&) const = default;

    static const CommentStyle& cFamily();
    static const CommentStyle& hashFamily();
    static const CommentStyle& dashFamily();
    static const CommentStyle& lispFamily();
    static const CommentStyle& generic();

    // Compared exactly: callers pass the name lowercased and trimmed. None, empty and unknown
    // names are generic.
    static const CommentStyle& forLanguage(const std::optional<QString>& language);
};

// The comment ranges of a piece of code, sorted by location (stable); overlapping ranges, such
// as a "//" inside a block comment, are all kept.
std::vector<TextRange> commentRanges(const QString& code, const std::optional<QString>& language);

} // namespace SyntaxTokens
