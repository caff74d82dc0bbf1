#pragma once

#include <QString>

// The note text as the text document holds it. A document turns CR, CR LF, U+2029 and its own
// frame marks U+FDD0 and U+FDD1 into paragraph breaks, which would rewrite the note and move
// every later position. Each of these characters is held instead by one stand-in of the
// noncharacters U+FDD2 to U+FDD5 and drawn as nothing, so that document positions are note
// positions and the note comes back unit for unit.
namespace DocumentText {

// The document form: "\n" stays the paragraph break, the four characters become stand-ins.
QString fromNote(const QString& note);
// The note form of document text, whose paragraph breaks read as U+2029 (toRawText(),
// selectedText()).
QString toNote(const QString& document);

// True when `note` holds a stand-in itself: such a text cannot be held unit for unit.
bool holdsStandIn(const QString& note);
// A stand-in of the document form.
bool isStandIn(QChar c);
// A note character the document holds by a stand-in.
bool isHeld(QChar c);

} // namespace DocumentText
