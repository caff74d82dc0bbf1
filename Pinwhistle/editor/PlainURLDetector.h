#pragma once

#include "editor/TextRange.h"

#include <QString>

#include <vector>

// Bare web addresses in a note: "http://" or "https://" up to white space, ")" or "]", not
// directly after "[" or "](" (the text and the target of a Markdown link are found as links).
namespace PlainURLDetector {

// In text order; none when the expression cannot be built.
std::vector<TextRange> matches(QStringView text);

} // namespace PlainURLDetector
