#pragma once

#include "store/Note.h"

#include <QDateTime>
#include <QString>

// The texts a note is shared as: its Markdown, its plain-text rendering and the name a saved
// copy is offered under. Pure; any thread.
namespace NoteShareContent {

// What a share hands on as Markdown: the note's body trimmed of white space and line breaks at
// both ends. The body never holds the file's front matter (the store keeps that apart), so it
// is taken as it is: a body that opens with a "---" rule keeps every line. Empty means there
// is nothing to share. Every share of a note (its window's and the active note's) uses this.
QString markdownText(const Note& note);

// The text without a leading front-matter block: a first line "---", up to the first later line
// that is "---" once spaces, tabs and a carriage return around it are removed. A text without
// both lines comes back unchanged.
QString stripFrontmatter(const QString& text);

// The note's body (as markdownText gives it) as plain text: heading, list, task, quote and
// numbered-list marks removed, horizontal rules as empty lines, bold, italic, inline code and
// links reduced to their text; fenced blocks keep their lines exactly and lose their fences.
// Headings of four or more "#", underscore emphasis and strikethrough stay as written.
QString plainText(const Note& note);

// "<title>.md" with the characters file names must not hold (/ \ : ? * < > | ") turned into
// "-", no leading dot and at most 80 characters; for an empty title "Note yyyy-MM-dd HH-mm.md"
// with `now` in local time.
QString suggestedFilename(const Note& note, const QDateTime& now);

} // namespace NoteShareContent
