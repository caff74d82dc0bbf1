#include "editor/CodeDetect.h"

#include "editor/MarkdownRegex.h"
#include "editor/TextCharacters.h"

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

bool containsAny(QStringView text, std::initializer_list<QStringView> parts) {
    for (QStringView part : parts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

QStringView firstCharacters(QStringView text, qsizetype count) {
    return text.first(TextCharacters::lengthOfFirst(text, count));
}

// A quoted key and a colon: "name":
bool hasQuotedKey(QStringView text) {
    static const MarkdownRegex::CachedExpression expression(uR"("[^"\n]+"\s*:)");
    const QRegularExpression* key = expression.get();
    return key && key->match(text).hasMatch();
}

// key: value on the first line, and none of the characters of code anywhere.
bool isYAMLLike(QStringView text) {
    static const MarkdownRegex::CachedExpression expression(uR"(^[A-Za-z_][A-Za-z0-9_-]*:\s+\S)");
    const QRegularExpression* keyValue = expression.get();
    if (!keyValue)
        return false;
    qsizetype end = 0;
    while (end < text.size() && !TextCharacters::isLineBreak(text[end]))
        ++end;
    if (!keyValue->match(text.first(end)).hasMatch())
        return false;
    return !containsAny(text, {u"{", u"}", u";", u"(", u")"});
}

std::optional<Detection> sniffLanguage(QStringView t) {
    const auto is = [](const char* tag, const char* title) {
        return Detection{QString::fromLatin1(tag), QString::fromLatin1(title)};
    };
    if (startsWithAny(t, {u"{", u"["}) && hasQuotedKey(firstCharacters(t, 500)))
        return is("json", "JSON snippet");
    if (startsWith(t, u"<?xml"))
        return is("xml", "XML snippet");
    // The prefixes are ASCII, so the first characters decide.
    if (startsWithAny(firstCharacters(t, 20).toString().toLower(), {u"<!doctype html", u"<html"}))
        return is("html", "HTML snippet");
    if (startsWith(t, u"<") && t.contains(u"</") && t.contains(u">"))
        return is("xml", "XML snippet");
    if (startsWithAny(t, {u"#!/", u"#! /"}))
        return is("sh", "Shell script");
    if (t.contains(u"use std::"))
        return is("rust", "Rust snippet");
    if (containsAny(t,
                    {u"#include <iostream>", u"#include <vector>", u"#include <string>", u"std::"}))
        return is("cpp", "C++ snippet");
    if (t.contains(u"using namespace std"))
        return is("cpp", "C++ snippet");
    if (startsWith(t, u"package ") && containsAny(t, {u"func ", u"import ("}))
        return is("go", "Go snippet");
    if ((t.contains(u"func main()") && t.contains(u":=") && !t.contains(u" -> ")) ||
        containsAny(t, {u"fmt.Println", u"fmt.Printf", u"fmt.Sprintf"}))
        return is("go", "Go snippet");
    if (t.contains(u"fn main()") ||
        (t.contains(u"fn ") && t.contains(u" -> ") && !t.contains(u"func ")))
        return is("rust", "Rust snippet");
    if (containsAny(t, {u"println!(", u"eprintln!(", u"let mut "}) ||
        (t.contains(u"impl ") && t.contains(u"fn ")))
        return is("rust", "Rust snippet");
    if (containsAny(t,
                    {u"import Foundation", u"import SwiftUI", u"import UIKit", u"import AppKit"}) ||
        (t.contains(u"func ") && (t.contains(u" -> ") || t.contains(u"{"))))
        return is("swift", "Swift snippet");
    if ((startsWith(t, u"def ") && t.contains(u":")) ||
        (startsWith(t, u"from ") && t.contains(u" import ")) ||
        (startsWith(t, u"import ") && containsAny(t, {u"\ndef ", u"\nfrom ", u" import "})))
        return is("python", "Python snippet");
    if (containsAny(t, {u"{", u";"}) &&
        containsAny(t, {u"function ", u"const ", u"let ", u"var ", u"=> {", u"() =>"}))
        return is("javascript", "JavaScript snippet");
    if (startsWith(t, u"#include"))
        return is("c", "C snippet");
    if (containsAny(t, {u"public class ", u"public static ", u"private class "}))
        return is("java", "Java snippet");
    if (startsWithAny(firstCharacters(t, 20).toString().toUpper(),
                      {u"SELECT ", u"INSERT ", u"UPDATE ", u"DELETE ", u"CREATE TABLE"}))
        return is("sql", "SQL snippet");
    if (isYAMLLike(t))
        return is("yaml", "YAML snippet");
    return std::nullopt;
}

// Enough brackets, semicolons and operators for code, unless the text also has the sentence
// breaks of prose and only a few symbols.
bool looksLikeGenericCode(QStringView t) {
    const qsizetype characters = TextCharacters::count(t);
    if (characters < 40)
        return false;
    qsizetype symbols = 0;
    qsizetype sentenceBreaks = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        switch (t[i].unicode()) {
        case u'{':
        case u'}':
        case u'(':
        case u')':
        case u';':
        case u'=':
        case u'[':
        case u']':
        case u'<':
        case u'>':
            if (TextCharacters::isBoundary(t, i + 1))
                ++symbols;
            break;
        case u'.':
            if (i + 1 < t.size() && t[i + 1] == u' ' && TextCharacters::isBoundary(t, i + 2))
                ++sentenceBreaks;
            break;
        default:
            break;
        }
    }
    const double ratio = double(symbols) / double(characters);
    return ratio >= 0.08 && !(ratio < 0.12 && sentenceBreaks >= 2);
}

} // namespace

std::optional<Detection> detect(const QString& text) {
    const QStringView trimmed = TextCharacters::trimmedAll(text);
    const bool oneCharacterAtMost = TextCharacters::lengthOfFirst(trimmed, 1) == trimmed.size();
    if (oneCharacterAtMost || trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~"))
        return std::nullopt;
    if (std::optional<Detection> language = sniffLanguage(trimmed))
        return language;
    if (looksLikeGenericCode(trimmed))
        return Detection{QStringLiteral("code"), QStringLiteral("Code snippet")};
    return std::nullopt;
}

} // namespace CodeDetect
