#pragma once

#include <QString>

// Indenting and outdenting a block of code lines.
namespace CodeIndent {

// Two spaces before every non-blank line.
QString indent(const QString& text);
// One tab, else two spaces, else one space off the start of every line.
QString outdent(const QString& text);

} // namespace CodeIndent
