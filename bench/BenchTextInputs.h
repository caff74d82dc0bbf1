// The inputs the text benchmarks share: 200,000 characters of each kind.
#pragma once

#include <QByteArray>
#include <QString>

namespace BenchTextInputs {

constexpr qsizetype inputSize = 200000;

inline QString repeatTo(const QString& unit) {
    QString text;
    text.reserve(inputSize + unit.size());
    while (text.size() < inputSize)
        text += unit;
    text.truncate(inputSize);
    return text;
}

// HTML with every construct the paste conversion maps, as a browser puts it on the clipboard.
inline const QString& html() {
    static const QString text = [] {
        QString body = repeatTo(QStringLiteral(
            "<h2>Section</h2><p>Some <b>bold</b>, <i>italic</i> and <code>code</code> with "
            "<a href=\"https://example.org\">a link</a>.</p><ul><li>one</li><li>two<ol>"
            "<li>inner</li></ol></li></ul>"));
        return QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>");
    }();
    return text;
}

// RTF as a word processor writes it: a font table, sizes, emphasis, a list and escapes.
inline const QByteArray& rtf() {
    static const QByteArray data = [] {
        QByteArray body = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;"
                          "\\f1\\fmodern Courier;}\n";
        const QByteArray unit = "\\pard\\fs36 Section\\par\\fs24 Some \\b bold\\b0 , \\i italic"
                                "\\i0  and {\\f1 code} with caf\\'e9 and \\u8364 ?.\\par"
                                "\\ls1\\ilvl0{\\listtext \\'95\\tab}an item\\par\n";
        while (body.size() < inputSize)
            body += unit;
        return body + "}";
    }();
    return data;
}

} // namespace BenchTextInputs
