#pragma once

#include "editor/RichText.h"

#include <QByteArray>

#include <optional>

// The little RTF reading the paste conversion needs: groups and destinations, the character
// styles it maps (bold, italic, strikethrough, font size, monospaced fonts from the font
// table), paragraphs, line breaks and tabs, list paragraphs with their level and the marker
// text the writer put before each item, HYPERLINK fields, "\uN" and "\'hh" escapes in the
// document's code page. Pictures, the colour table, style sheets and other destinations are
// skipped.
namespace RtfReader {

// None when the data is not RTF ("{\rtf" first).
std::optional<RichText> read(const QByteArray& rtf);

} // namespace RtfReader
