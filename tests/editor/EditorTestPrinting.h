/*
 * Lets GoogleTest show text ranges and Qt strings in readable form when a check fails.
 */
#pragma once

#include "editor/TextRange.h"

#include <QString>

#include <ostream>

inline void PrintTo(const TextRange& range, std::ostream* os) {
    *os << "{" << range.location << ", " << range.length << "}";
}

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
