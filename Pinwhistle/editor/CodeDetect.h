#pragma once

#include <QString>

#include <optional>

// Whether pasted text is source code or data, and which language: a fence tag and a title for
// a note made from the paste. Plain prefix and substring rules in a fixed order, the first
// that holds winning; nothing is parsed, so prose that mentions code can be taken for code.
namespace CodeDetect {

struct Detection {
    QString tag;   // written after the opening fence
    QString title; // "Swift snippet", "Code snippet", …
    bool operator==(const Detection&) const = default;
};

// None for fewer than two characters, for text that is already fenced and for text that
// reads as prose.
std::optional<Detection> detect(const QString& text);

} // namespace CodeDetect
