#pragma once

#include <QtGlobal>

#include <algorithm>

// A range of a note's text, in UTF-16 code units as the text view counts them.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool contains(qsizetype position) const { return position >= location && position < end(); }
    // The length of the overlap with `other`; 0 when they only touch or do not meet.
    qsizetype intersectionLength(const TextRange& other) const {
        return std::max<qsizetype>(0, std::min(end(), other.end()) -
                                          std::max(location, other.location));
    }
    bool operator==(const TextRange&) const = default;
};
