#pragma once

#include "editor/RichText.h"

#include <QString>

#include <optional>

class QMimeData;
class QTextDocument;

// Turns rich clipboard contents (HTML, else RTF) into Markdown: headings recognised by font
// size against the body text, bulleted and numbered lists with their nesting, bold, italic,
// strikethrough, inline code and links; a text that is monospaced throughout becomes one
// fenced block.
namespace RichPasteToMarkdown {

// The editor's own clipboard format: present after a copy or cut in a note, it stops the
// conversion so that the plain Markdown is pasted as it was.
inline QString ownMarkdownType() {
    return QStringLiteral("com.brindlemoss.Pinwhistle.markdown");
}

// None when there is nothing rich to convert, the own format is present, or the result is
// empty; the caller then pastes the plain text.
std::optional<QString> markdown(const QMimeData& data);

// HTML read by Qt's HTML reader into paragraphs and runs.
RichText fromHtml(const QString& html);

// The paragraphs and runs of a document Qt's reader has read.
RichText fromDocument(const QTextDocument& document);

// The Markdown of rich text (not trimmed).
QString convert(const RichText& text);

} // namespace RichPasteToMarkdown
