#pragma once

#include <QString>

#include <optional>
#include <vector>

// Rich text as the conversion to Markdown reads it, whatever it was read from (HTML, RTF):
// paragraphs of runs, each run with its font size, emphasis, monospace, strikethrough and link,
// and each paragraph with its place in a list.
struct RichText {
    struct Run {
        QString text;
        std::optional<double> pointSize; // none: the run has no font
        bool bold = false;
        bool italic = false;
        bool monospace = false;
        bool strikethrough = false;
        QString link; // empty: none
        bool operator==(const Run&) const = default;
    };

    struct ListInfo {
        bool ordered = false;
        int level = 0; // 0 for a top-level list
        bool operator==(const ListInfo&) const = default;
    };

    struct Paragraph {
        std::vector<Run> runs; // may hold line breaks (U+2028) within the paragraph
        std::optional<ListInfo> list;
        // The number the list gives the item, when the reader knows it.
        std::optional<int> itemNumber;
        bool operator==(const Paragraph&) const = default;
    };

    std::vector<Paragraph> paragraphs;
    bool operator==(const RichText&) const = default;

    // Whether a font family is monospaced: a generic name ("monospace"), a well-known code
    // face, or an installed fixed-pitch family.
    static bool isMonospaceFamily(const QString& family);
};
