/*
 * Prints a TextRange as "{location, length}" in test failure messages.
 */
#pragma once

#include "editor/TextRange.h"

#include <ostream>

inline void PrintTo(const TextRange& range, std::ostream* os) {
    *os << "{" << range.location << ", " << range.length << "}";
}
