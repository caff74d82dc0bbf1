#pragma once

#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>

// The Markdown marker at the start of one line: headings, tasks, bullets, quotes and numbered
// items, as the styling pass, the overlay and the editing commands read them.
namespace LineMarker {

struct Parts {
    QString leading; // the line's leading spaces and tabs
    std::optional<QString> marker;
    QString content; // the rest after the marker, or the whole rest without one
    bool operator==(const Parts&) const = default;
};

struct Numbered {
    int number = 0;
    QChar separator;      // "." or ")"
    int markerLength = 0; // digits, separator and space, in characters
    bool operator==(const Numbered&) const = default;
};

// Takes a line without its line break.
Parts split(const QString& line);

// 1 to 6 for "# " to "###### "; none otherwise.
std::optional<int> headingLevel(QStringView marker);

std::optional<Numbered> numberedMarker(QStringView marker);

// "- ", "* ", "+ " and numbered markers; not tasks or quotes.
bool isListMarker(QStringView marker);

// "^\d{1,3}[.)] ", compiled once; none when it cannot be built.
const QRegularExpression* numberedRegex();

} // namespace LineMarker
