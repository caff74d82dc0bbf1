#pragma once

#include "editor/TextRange.h"

#include <QColor>
#include <QRegularExpression>
#include <QString>

#include <vector>

// Hex colour literals ("#" and 3, 4, 6 or 8 hex digits) that read as colours: not after a word
// character, "&", "/" or "#", not inside a bare web address, a fenced block or a Markdown link.
// Inline code is not excluded. Short literals must look like colours: "#1e3" and "#fff" do,
// "#123" and "#abc" do not.
namespace HexColorDetector {

struct Match {
    TextRange range; // the whole literal, "#" included
    QString hex;     // the literal as written
    QColor color;    // sRGB with alpha
    bool operator==(const Match&) const = default;
};

std::vector<Match> matches(const QString& text);

const QRegularExpression* regex();

} // namespace HexColorDetector
