#pragma once

#include "editor/TextRange.h"

#include <QString>

// Whether the caret sits on a line: from its start through the position just before its line
// break (or its very end on a last line without one). The start of the next line is outside.
namespace CaretLine {

// `lineRange` includes the line's break.
bool contains(qsizetype caret, const TextRange& lineRange, const QString& text);

} // namespace CaretLine
