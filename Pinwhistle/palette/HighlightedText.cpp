/*
 * Cuts a text around the place PaletteText::highlightRange() finds the lower-cased query, handing
 * out copies rather than views, so the result does not depend on the text staying alive.
 */
#include "palette/HighlightedText.h"

#include "palette/PaletteText.h"

std::optional<HighlightedText> HighlightedText::find(QStringView text, const QString& query) {
    const QString lowered = query.toLower();
    if (lowered.isEmpty())
        return std::nullopt;
    const std::optional<TextRange> range = PaletteText::highlightRange(text, lowered);
    if (!range)
        return std::nullopt;
    return HighlightedText{text.first(range->location).toString(),
                           text.sliced(range->location, range->length).toString(),
                           text.sliced(range->end()).toString()};
}
