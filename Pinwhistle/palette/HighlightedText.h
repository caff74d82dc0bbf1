#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A text cut around the first case-insensitive occurrence of a query, for a row to draw the
// match apart from what stands before and after it.
struct HighlightedText {
    QString before;
    QString match;
    QString after;

    // None when the lower-cased query is empty or does not occur in the lower-cased text. The
    // pieces are the text's own characters: an occurrence that begins or ends inside a
    // character's lower-case form marks that whole character.
    static std::optional<HighlightedText> find(QStringView text, const QString& query);

    friend bool operator==(const HighlightedText&, const HighlightedText&) = default;
};
