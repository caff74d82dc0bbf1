#pragma once

#include <QString>

#include <optional>

// The heading command's cycle: plain → "# " → "## " → "### " → plain.
namespace HeadingCycle {

struct Heading {
    int level = 0;
    QString body; // the text after the one space that follows the "#"s
    bool operator==(const Heading&) const = default;
};

// Leading spaces are not skipped: "  # x" is no heading.
std::optional<Heading> parseHeading(const QString& line);

QString next(const QString& line);

} // namespace HeadingCycle
