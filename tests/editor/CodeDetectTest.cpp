/*
 * Feeds short texts to the language detector and compares the tag and title it returns with fixed
 * expectations. A table drives most cases through one parameterised test, where an empty tag
 * stands for no detection. Separate tests pin the titles and the fallback tag "code", which
 * depends on length, on the share of symbols and on sentence breaks. The texts there are padded to
 * exact sizes, so a change to their wording moves the ratio being tested.
 */
#include "editor/CodeDetect.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct DetectRow {
    const char* name;
    QString text;
    QString tag; // empty: no detection
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is reported by its
// name instead of a dump of its bytes.
void PrintTo(const DetectRow& row, std::ostream* os) {
    *os << row.name;
}

class CodeDetectTest : public ::testing::TestWithParam<DetectRow> {};

TEST_P(CodeDetectTest, FindsTheLanguage) {
    const auto detection = CodeDetect::detect(GetParam().text);
    // A missing detection is turned into a null QString, which compares equal to the empty tag of
    // the row, so both outcomes go through one comparison.
    EXPECT_EQ(detection ? detection->tag : QString(), GetParam().tag);
}

const QString prose40 = QStringLiteral("This is a plain sentence that goes on and on");

// Several rows pin which rule wins: a Go function with := becomes swift as soon as the text also
// holds an arrow, and a heading that mentions std:: is cpp. In the late key row the 600 spaces put
// the key at index 601, too far in to count as JSON.
INSTANTIATE_TEST_SUITE_P(
    Rules, CodeDetectTest,
    ::testing::Values(
        DetectRow{"one_character", "{", ""}, DetectRow{"empty", "  \n ", ""},
        DetectRow{"already_fenced", "```swift\nfunc a() {}\n```", ""},
        DetectRow{"tilde_fenced", "~~~\nlet mut x = 1;\n~~~", ""},
        DetectRow{"json_object", "{\n  \"name\": 1\n}", "json"},
        DetectRow{"json_array", "[{\"a\" : 2}]", "json"},
        DetectRow{"json_key_after_500_characters", "{" + QString(600, u' ') + "\"late\": 1}", ""},
        DetectRow{"xml_declaration", "<?xml version=\"1.0\"?><a/>", "xml"},
        DetectRow{"html_doctype_any_case", "<!DOCTYPE HTML><p>x</p>", "html"},
        DetectRow{"html_tag", "<html><body>", "html"},
        DetectRow{"xml_by_closing_tag", "<note><to>x</to></note>", "xml"},
        DetectRow{"shebang", "#!/bin/sh\necho hi", "sh"},
        DetectRow{"shebang_with_space", "#! /usr/bin/env bash\nls", "sh"},
        DetectRow{"shebang_after_a_comment_line", "# tool\n#!/bin/sh\necho hi", ""},
        DetectRow{"rust_use_std", "use std::io;", "rust"},
        DetectRow{"cpp_std", "std::vector<int> v;", "cpp"},
        DetectRow{"cpp_using_namespace", "using namespace std\nint main", "cpp"},
        DetectRow{"go_package", "package main\n\nfunc main() {}", "go"},
        DetectRow{"go_short_assignment", "func main() {\n  x := 1\n}", "go"},
        DetectRow{"go_with_arrow_falls_to_swift", "func main() {\n  x := 1 -> 2\n}", "swift"},
        DetectRow{"go_fmt", "fmt.Println(\"hi\")", "go"},
        DetectRow{"rust_fn_arrow_without_func", "fn add(a: i32) -> i32 { a }", "rust"},
        DetectRow{"swift_func_arrow", "func add(a: Int) -> Int { a }", "swift"},
        DetectRow{"rust_let_mut", "let mut x = 5", "rust"},
        DetectRow{"rust_impl_fn", "impl Foo { fn bar() }", "rust"},
        DetectRow{"impl_beside_a_word_like_fn_is_not_rust", "impl fm x fu y", ""},
        DetectRow{"swift_import", "import SwiftUI\nstruct A {}", "swift"},
        DetectRow{"python_def", "def f(x):\n    return x", "python"},
        DetectRow{"python_from_import", "from os import path", "python"},
        DetectRow{"python_import_then_def", "import os\ndef f(): pass", "python"},
        DetectRow{"javascript_const", "const a = 1;", "javascript"},
        DetectRow{"prose_with_let_and_semicolon", "we should let them know; thanks", "javascript"},
        DetectRow{"c_include", "#include <stdio.h>\nint main(void)", "c"},
        DetectRow{"java_class", "public class A extends B", "java"},
        DetectRow{"sql_any_case", "select * from notes", "sql"},
        DetectRow{"sql_create_table", "CREATE TABLE t (id int)", "sql"},
        DetectRow{"yaml", "name: pinwhistle\nversion: 1", "yaml"},
        DetectRow{"yaml_with_brace_is_not_yaml", "name: a\nlist: {b}", ""},
        DetectRow{"yaml_key_without_value", "name:\nvalue", ""},
        DetectRow{"heading_mentioning_std_is_cpp", "# Notes\n\nUse std::move here.", "cpp"},
        DetectRow{"generic_symbols", "x = a[1] + b[2]; y = (c > d) ? e : f; z = g", "code"},
        DetectRow{"short_symbolic_text", "a = (b);", ""}, DetectRow{"prose", prose40, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodeDetectTitleTest, EachTagHasItsTitle) {
    // The extra parentheses around the expected value keep the comma inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(CodeDetect::detect("def f():\n  pass"),
              (CodeDetect::Detection{"python", "Python snippet"}));
    EXPECT_EQ(CodeDetect::detect("#!/bin/sh\nls"), (CodeDetect::Detection{"sh", "Shell script"}));
    EXPECT_EQ(CodeDetect::detect("x = a[1] + b[2]; y = (c > d) ? e : f; z = g"),
              (CodeDetect::Detection{"code", "Code snippet"}));
}

// 60 characters with 6 symbols: a ratio of 0.10.
QString sixtyCharacters(int sentenceBreaks) {
    QString text = QStringLiteral("(a) (b) [c]");
    // Each pass adds five characters to the first eleven, so two breaks give 21 and leave 39 for
    // padding. Nine breaks (56 characters) are the most that still fit in 60.
    for (int i = 0; i < sentenceBreaks; ++i)
        text += QStringLiteral(" Ok. ");
    text += QString(60 - text.size(), u'x');
    return text;
}

TEST(CodeDetectGenericTest, ProseWithSomeBracketsIsNotCode) {
    ASSERT_EQ(sixtyCharacters(2).size(), 60);
    // Length and symbol ratio are the same in all three calls; the second sentence break alone
    // turns the answer from code to prose.
    EXPECT_EQ(CodeDetect::detect(sixtyCharacters(2)), std::nullopt);
    EXPECT_EQ(CodeDetect::detect(sixtyCharacters(1))->tag, QStringLiteral("code"));
    EXPECT_EQ(CodeDetect::detect(sixtyCharacters(0))->tag, QStringLiteral("code"));
}

// Three sentence breaks would make the text prose at a ratio of 0.10, but at 0.133 they no longer
// count.
TEST(CodeDetectGenericTest, ManySymbolsAreCodeWhateverTheSentences) {
    // 8 symbols in 60 characters: 0.133.
    QString text = QStringLiteral("(a) (b) [c] <d> Ok. Ok. Ok.");
    text += QString(60 - text.size(), u'x');
    EXPECT_EQ(CodeDetect::detect(text)->tag, QStringLiteral("code"));
}

TEST(CodeDetectGenericTest, CharactersAreCountedAsGraphemes) {
    // 39 characters made of 78 UTF-16 units: too short for code.
    QString text = QStringLiteral("(){};");
    // Each emoji is one grapheme of two units. The loop runs 34 times, from 5 units to 73, which
    // gives 5 + 34 = 39 graphemes.
    while (text.size() < 5 + 2 * 34)
        text += QString::fromUtf16(u"\U0001F600");
    EXPECT_EQ(CodeDetect::detect(text), std::nullopt);
    // The added letter is the 40th grapheme and brings no symbol, so length is what changes the
    // result.
    EXPECT_EQ(CodeDetect::detect(text + QStringLiteral("x"))->tag, QStringLiteral("code"));
}

} // namespace
