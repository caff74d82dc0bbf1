#pragma once

#include "editor/TextRange.h"

#include <QString>

#include <vector>

// Finds, in one line of running text, what reads as a web address (with a scheme, or a bare
// domain with a known top-level domain and an optional port and path) or an e-mail address.
// Punctuation that ends a sentence and unbalanced closing brackets are left out of a match.
namespace LinkDetector {

struct Link {
    TextRange range;
    // "http" for a bare domain, the written scheme of an address that has one, "mailto" for an
    // e-mail address (written with or without "mailto:").
    QString scheme;
    bool operator==(const Link&) const = default;
};

// In text order, never overlapping.
std::vector<Link> links(QStringView line);

} // namespace LinkDetector
