#pragma once

#include <QStringView>

#include <vector>

// The tag finder's matcher: the matches of "(?<=\s|^)#([\w]+)" in one line, with \s and \w of
// every script, scanned by hand. The note reader runs it over every note of the folder, and a
// regular-expression match costs far more per tag; the tests hold it to that expression.
namespace NoteTags {

// The words after each "#" that starts the line or follows a space or tab, in order, with
// repeats, without the "#".
std::vector<QStringView> tagWords(QStringView line);

// What the platform's \w holds: letters, marks, decimal digits, letter numbers, connectors
// such as "_", and the zero-width non-joiner and joiner.
bool isTagWordCharacter(char32_t code);

} // namespace NoteTags
