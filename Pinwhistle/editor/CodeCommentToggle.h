#pragma once

#include <QString>

#include <optional>

// Line comments on or off for a block of code lines, with the language's first line marker.
namespace CodeCommentToggle {

struct Result {
    QString text;
    QString marker;
    bool added = false; // false when markers were removed
    bool operator==(const Result&) const = default;
};

// Removes one marker from every non-blank line when all of them carry it, else adds one to
// each; blank lines stay as they are.
Result toggle(const QString& text, const std::optional<QString>& language);

// "    x" with "//" gives "    // x".
QString addComment(const QString& line, const QString& marker);
// Removes the marker after the indentation and one space or tab after it.
QString removeComment(const QString& line, const QString& marker);

} // namespace CodeCommentToggle
