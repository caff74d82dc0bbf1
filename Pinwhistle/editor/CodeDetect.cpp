/*
 * Guesses the language of a text from its opening and from telltale substrings. `detect` trims the
 * text, turns away fenced or tiny input, tries the ordered language rules and last weighs how
 * dense the symbols of code are. Most rules read one shared `Signals` value, filled by a single
 * scan that is put off until the cheap opening tests have failed. The generic rule reuses that
 * same scan.
 */
#include "editor/CodeDetect.h"

#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace CodeDetect {
namespace {

bool startsWith(QStringView text, QStringView prefix) {
    return TextCharacters::hasPrefix(text, prefix);
}

bool startsWithAny(QStringView text, std::initializer_list<QStringView> prefixes) {
    for (QStringView prefix : prefixes) {
        if (startsWith(text, prefix))
            return true;
    }
    return false;
}

// `count` is in characters, which `lengthOfFirst` turns into UTF-16 units before the cut.
QStringView firstCharacters(QStringView text, qsizetype count) {
    return text.first(TextCharacters::lengthOfFirst(text, count));
}

// A quoted key and a colon: "name":
bool hasQuotedKey(QStringView text) {
    static const MarkdownRegex::CachedExpression expression(uR"("[^"\n]+"\s*:)");
    const QRegularExpression* key = expression.get();
    return key && key->match(text).hasMatch();
}

// Which of the substrings the rules test a text contains, found in one pass.
struct Signals {
    bool useStd = false;            // "use std::"
    bool cppMarker = false;         // "#include <iostream>", "<vector>", "<string>", "std::"
    bool usingNamespaceStd = false; // "using namespace std"
    bool func = false;              // "func "
    bool importParen = false;       // "import ("
    bool funcMain = false;          // "func main()"
    bool colonEquals = false;       // ":="
    bool arrow = false;             // " -> "
    bool fmtPrint = false;          // "fmt.Println", "fmt.Printf", "fmt.Sprintf"
    bool fnMain = false;            // "fn main()"
    bool fn = false;                // "fn "
    bool rustMarker = false;        // "println!(", "eprintln!(", "let mut "
    bool impl = false;              // "impl "
    bool swiftImport = false;       // "import Foundation", "SwiftUI", "UIKit", "AppKit"
    bool openBrace = false;         // "{"
    bool colon = false;             // ":"
    bool spacedImport = false;      // " import "
    bool lineDefOrFrom = false;     // "\ndef ", "\nfrom "
    bool semicolon = false;         // ";"
    bool scriptMarker = false;      // "function ", "const ", "let ", "var ", "=> {", "() =>"
    bool javaMarker = false;        // "public class ", "public static ", "private class "
    bool closingTag = false;        // "</"
    bool greaterThan = false;       // ">"
    bool yamlBreaker = false;       // "{", "}", ";", "(", ")"
    // For the generic rule: the symbols of code and the sentence breaks (". ") of prose, each
    // ending at a character boundary.
    qsizetype symbols = 0;
    qsizetype sentenceBreaks = 0;

    static Signals of(QStringView t);
};

// The pairs of ASCII characters that begin one of the longer substrings: most places of a text
// begin none, so the scan moves on after one table look-up.
const std::array<std::uint8_t, 128 * 128>& substringStarts() {
    // The slot is first * 128 + second, so ":=" sits at 58 * 128 + 61 = 7485. A new substring in
    // `Signals::of` needs its opening pair listed here, or the scan skips past it.
    static const std::array<std::uint8_t, 128 * 128> starts = [] {
        std::array<std::uint8_t, 128 * 128> set{};
        for (const char* pair : {":=", "::", " -", "\nd", "\nf", "()", "=>", "</", "#i", "us", "fu",
                                 "fm", "fn", "im", "pr", "pu", "le", "co", "va"})
            set[std::size_t(pair[0]) * 128 + std::size_t(pair[1])] = 1;
        return set;
    }();
    return starts;
}

// Each mark is its own bit, so one table byte can hold several and the scan can gather them all
// with a single OR.
enum CharacterMark : std::uint8_t {
    Colon = 1,
    OpenBrace = 2,
    Semicolon = 4,
    GreaterThan = 8,
    YAMLBreaker = 16, // "{", "}", ";", "(", ")"
    Symbol = 32,      // the characters of code that the generic rule counts
    Dot = 64,
};

const std::array<std::uint8_t, 128>& characterMarks() {
    static const std::array<std::uint8_t, 128> marks = [] {
        std::array<std::uint8_t, 128> table{};
        table[':'] = Colon;
        table['{'] = OpenBrace | YAMLBreaker | Symbol;
        table['}'] = YAMLBreaker | Symbol;
        table['('] = YAMLBreaker | Symbol;
        table[')'] = YAMLBreaker | Symbol;
        table[';'] = Semicolon | YAMLBreaker | Symbol;
        table['>'] = GreaterThan | Symbol;
        for (char c : {'=', '[', ']', '<'})
            table[std::size_t(c)] = Symbol;
        table['.'] = Dot;
        return table;
    }();
    return marks;
}

// Walks the text once. Each position first adds its single-character marks, then, if it and its
// successor form a listed pair, the switch compares the full substrings that can begin there.
// Flags are only ever raised, so repeated hits do no harm.
Signals Signals::of(QStringView t) {
    Signals s;
    const qsizetype size = t.size();
    const QChar* text = t.data();
    // Whether `part` stands at `i`, whose first character the caller has matched.
    const auto at = [&]<std::size_t n>(qsizetype i, const char16_t(&part)[n]) {
        // `n` includes the literal's terminating null, hence the minus one. The length test comes
        // first so that the loop cannot read past the end of the text.
        constexpr qsizetype length = qsizetype(n) - 1;
        if (i + length > size)
            return false;
        for (qsizetype k = 1; k < length; ++k) {
            if (text[i + k].unicode() != part[k])
                return false;
        }
        return true;
    };
    const std::array<std::uint8_t, 128 * 128>& starts = substringStarts();
    const std::array<std::uint8_t, 128>& marks = characterMarks();
    std::uint8_t seen = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        const std::uint8_t mark = c < 128 ? marks[c] : 0;
        if (mark) {
            seen |= mark;
            if ((mark & Symbol) && TextCharacters::isBoundary(t, i + 1))
                ++s.symbols;
            if (c == u'.' && i + 1 < size && text[i + 1] == u' ' &&
                TextCharacters::isBoundary(t, i + 2))
                ++s.sentenceBreaks;
        }
        // Must follow the mark handling: the last character has no successor to pair with, yet a
        // closing ";" or "}" still has to be counted.
        if (i + 1 >= size)
            break;
        const char16_t next = text[i + 1].unicode();
        // Both units must be below 128 before the look-up, or the index could leave the table.
        if (c >= 128 || next >= 128 || !starts[std::size_t(c) * 128 + next])
            continue;
        switch (c) {
        case u':':
            if (next == u'=') {
                s.colonEquals = true;
            } else {
                // "std::" and "use std::" end here; "st" itself is too common a start.
                const auto before = [&](QStringView part) {
                    return i >= part.size() && t.sliced(i - part.size(), part.size()) == part;
                };
                s.cppMarker = s.cppMarker || before(u"std");
                s.useStd = s.useStd || before(u"use std");
            }
            break;
        case u' ':
            s.arrow = s.arrow || at(i, u" -> ");
            break;
        case u'\n':
            s.lineDefOrFrom = s.lineDefOrFrom || at(i, u"\ndef ") || at(i, u"\nfrom ");
            break;
        case u'(':
            s.scriptMarker = s.scriptMarker || at(i, u"() =>");
            break;
        case u'=':
            s.scriptMarker = s.scriptMarker || at(i, u"=> {");
            break;
        case u'<':
            // "</" is the only listed pair that starts with "<", so there is nothing further to
            // compare.
            s.closingTag = true;
            break;
        case u'#':
            s.cppMarker = s.cppMarker || at(i, u"#include <iostream>") ||
                          at(i, u"#include <vector>") || at(i, u"#include <string>");
            break;
        case u'u':
            s.usingNamespaceStd = s.usingNamespaceStd || at(i, u"using namespace std");
            break;
        case u'f':
            // "func ", "function ", "fmt." and "fn " all arrive at this case, so every group is
            // tested instead of stopping at the first.
            if (at(i, u"func ")) {
                s.func = true;
                s.funcMain = s.funcMain || at(i, u"func main()");
            }
            s.fmtPrint = s.fmtPrint || at(i, u"fmt.Println") || at(i, u"fmt.Printf") ||
                         at(i, u"fmt.Sprintf");
            if (at(i, u"fn ")) {
                s.fn = true;
                s.fnMain = s.fnMain || at(i, u"fn main()");
            }
            s.scriptMarker = s.scriptMarker || at(i, u"function ");
            break;
        case u'i':
            s.importParen = s.importParen || at(i, u"import (");
            // The pair table matches at the "i", not at the space, so the space is checked by
            // stepping back; `i > 0` guards that read.
            s.spacedImport = s.spacedImport || (i > 0 && text[i - 1] == u' ' && at(i, u"import "));
            s.impl = s.impl || at(i, u"impl ");
            s.swiftImport = s.swiftImport || at(i, u"import Foundation") ||
                            at(i, u"import SwiftUI") || at(i, u"import UIKit") ||
                            at(i, u"import AppKit");
            break;
        case u'p':
            // Also found inside "eprintln!(", one character further on, so a single test covers
            // both macros.
            s.rustMarker = s.rustMarker || at(i, u"println!(");
            s.javaMarker = s.javaMarker || at(i, u"public class ") || at(i, u"public static ") ||
                           at(i, u"private class ");
            break;
        case u'l':
            // "let mut " raises both flags; the Rust rule comes before the JavaScript one and so
            // wins.
            if (at(i, u"let ")) {
                s.scriptMarker = true;
                s.rustMarker = s.rustMarker || at(i, u"let mut ");
            }
            break;
        case u'c':
            s.scriptMarker = s.scriptMarker || at(i, u"const ");
            break;
        case u'v':
            s.scriptMarker = s.scriptMarker || at(i, u"var ");
            break;
        default:
            break;
        }
    }
    s.colon = seen & Colon;
    s.openBrace = seen & OpenBrace;
    s.semicolon = seen & Semicolon;
    s.greaterThan = seen & GreaterThan;
    s.yamlBreaker = seen & YAMLBreaker;
    return s;
}

// key: value on the first line, and none of the characters of code anywhere.
bool isYAMLLike(QStringView text, const Signals& s) {
    static const MarkdownRegex::CachedExpression expression(uR"(^[A-Za-z_][A-Za-z0-9_-]*:\s+\S)");
    const QRegularExpression* keyValue = expression.get();
    if (!keyValue)
        return false;
    // Only the first line goes to the expression. Otherwise its `\s+` could run across the break
    // and accept "key:" with its value on the next line.
    qsizetype end = 0;
    while (end < text.size() && !TextCharacters::isLineBreak(text[end]))
        ++end;
    if (!keyValue->match(text.first(end)).hasMatch())
        return false;
    // "name: x" passes, while "name: f(x)" matches the key but is refused for its parentheses,
    // wherever in the text they stand.
    return !s.yamlBreaker;
}

// The substring rules scan the text once, when the first of them is tried.
class LazySignals {
public:
    explicit LazySignals(QStringView text)
        : m_text(text) {}
    const Signals& get() {
        if (!m_signals)
            m_signals = Signals::of(m_text);
        return *m_signals;
    }

private:
    // Only a view: the text must outlive this object, at least until the first `get`.
    QStringView m_text;
    std::optional<Signals> m_signals;
};

// Returns at the first rule that holds, so the order is part of the logic: specific evidence comes
// before evidence that languages share. Moving a rule can change the answer for texts that satisfy
// several.
std::optional<Detection> sniffLanguage(QStringView t, LazySignals& scan) {
    const auto is = [](const char* tag, const char* title) {
        return Detection{QString::fromLatin1(tag), QString::fromLatin1(title)};
    };
    // An opening bracket alone proves little, so a quoted key must also occur near the start; "{
    // x: 1 }" goes on to the later rules.
    if (startsWithAny(t, {u"{", u"["}) && hasQuotedKey(firstCharacters(t, 500)))
        return is("json", "JSON snippet");
    if (startsWith(t, u"<?xml"))
        return is("xml", "XML snippet");
    // The prefixes are ASCII, so the first characters decide.
    if (startsWithAny(firstCharacters(t, 20).toString().toLower(), {u"<!doctype html", u"<html"}))
        return is("html", "HTML snippet");
    const Signals& s = scan.get();
    // Comes after the HTML test, because a page starting with "<html" would usually satisfy this
    // one too.
    if (startsWith(t, u"<") && s.closingTag && s.greaterThan)
        return is("xml", "XML snippet");
    if (startsWithAny(t, {u"#!/", u"#! /"}))
        return is("sh", "Shell script");
    if (s.useStd)
        return is("rust", "Rust snippet");
    if (s.cppMarker)
        return is("cpp", "C++ snippet");
    if (s.usingNamespaceStd)
        return is("cpp", "C++ snippet");
    // Java files can open with "package " as well, so a Go keyword or import group has to back it
    // up.
    if (startsWith(t, u"package ") && (s.func || s.importParen))
        return is("go", "Go snippet");
    // "func main()" is valid in Swift too. ":=" speaks for Go, and a " -> " return arrow speaks
    // against it.
    if ((s.funcMain && s.colonEquals && !s.arrow) || s.fmtPrint)
        return is("go", "Go snippet");
    if (s.fnMain || (s.fn && s.arrow && !s.func))
        return is("rust", "Rust snippet");
    if (s.rustMarker || (s.impl && s.fn))
        return is("rust", "Rust snippet");
    // Go's rules have already had their turn, so a "func " with a brace or arrow is taken as Swift
    // here.
    if (s.swiftImport || (s.func && (s.arrow || s.openBrace)))
        return is("swift", "Swift snippet");
    if ((startsWith(t, u"def ") && s.colon) || (startsWith(t, u"from ") && s.spacedImport) ||
        (startsWith(t, u"import ") && (s.lineDefOrFrom || s.spacedImport)))
        return is("python", "Python snippet");
    // "let " and "const " also occur in prose, so a brace or semicolon is required: "let me know"
    // is not matched.
    if ((s.openBrace || s.semicolon) && s.scriptMarker)
        return is("javascript", "JavaScript snippet");
    if (startsWith(t, u"#include"))
        return is("c", "C snippet");
    if (s.javaMarker)
        return is("java", "Java snippet");
    // Upper-casing the opening lets "select * from t" match as well.
    if (startsWithAny(firstCharacters(t, 20).toString().toUpper(),
                      {u"SELECT ", u"INSERT ", u"UPDATE ", u"DELETE ", u"CREATE TABLE"}))
        return is("sql", "SQL snippet");
    // Tried last because a word, a colon and a space are the weakest evidence of all.
    if (isYAMLLike(t, s))
        return is("yaml", "YAML snippet");
    return std::nullopt;
}

// Enough brackets, semicolons and operators for code, unless the text also has the sentence
// breaks of prose and only a few symbols.
bool looksLikeGenericCode(QStringView t, const Signals& s) {
    const qsizetype characters = TextCharacters::count(t);
    if (characters < 40)
        return false;
    const double ratio = double(s.symbols) / double(characters);
    return ratio >= 0.08 && !(ratio < 0.12 && s.sentenceBreaks >= 2);
}

} // namespace

std::optional<Detection> detect(const QString& text) {
    const QStringView trimmed = TextCharacters::trimmedAll(text);
    // True for empty text too, and for one character made of several UTF-16 units, which a plain
    // size test would miss.
    const bool oneCharacterAtMost = TextCharacters::lengthOfFirst(trimmed, 1) == trimmed.size();
    if (oneCharacterAtMost || trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~"))
        return std::nullopt;
    // Shared by both calls below, so the text is scanned once at most.
    LazySignals scan(trimmed);
    if (std::optional<Detection> language = sniffLanguage(trimmed, scan))
        return language;
    if (looksLikeGenericCode(trimmed, scan.get()))
        return Detection{QStringLiteral("code"), QStringLiteral("Code snippet")};
    return std::nullopt;
}

} // namespace CodeDetect
