/*
 * Pins down the JSON text that JSONValue produces, in compact and indented form. Table rows fix
 * exact bytes for small values, and the later tests compare different routes to one document: a
 * stored array, an array generated by index, one with gaps, and output passed to a sink in pieces.
 * The routes must agree byte for byte. Encoding gives an optional, so a number that is not finite
 * shows up as an empty result, and tests that expect success dereference it directly.
 */
#include "cli/JSONValue.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

struct EncodingRow {
    const char* name;
    JSONValue value;
    const char* compact;
};

void PrintTo(const EncodingRow& row, std::ostream* os) {
    *os << row.name;
}

class JSONEncoding : public ::testing::TestWithParam<EncodingRow> {};

TEST_P(JSONEncoding, WritesTheCompactForm) {
    const std::optional<QByteArray> bytes = GetParam().value.encoded();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->toStdString(), GetParam().compact);
}

// Keys sort by byte, so Z (0x5A) comes before allSpaces (0x61), whatever order they were given in.
// The large integer is 2^53 + 1, which a double cannot hold: passing it through one would print
// 9007199254740992.
INSTANTIATE_TEST_SUITE_P(
    Rows, JSONEncoding,
    ::testing::Values(
        EncodingRow{"keys_in_byte_order",
                    JSONValue::Object{{"title", 1}, {"allSpaces", 2}, {"body", 3}, {"Z", 4}},
                    R"({"Z":4,"allSpaces":2,"body":3,"title":1})"},
        EncodingRow{"nested_keys_sorted_too",
                    JSONValue::Array{JSONValue::Object{{"b", true}, {"a", nullptr}}},
                    R"([{"a":null,"b":true}])"},
        EncodingRow{"slash_unescaped", QStringLiteral("/v/Shop.md"), R"("/v/Shop.md")"},
        EncodingRow{"quote_and_backslash_escaped", QStringLiteral("a\"b\\c"), R"("a\"b\\c")"},
        EncodingRow{"line_feed_and_controls_escaped", QStringLiteral("a\nb\r\t\x01\x1f"),
                    R"("a\nb\r\t\u0001\u001f")"},
        EncodingRow{"accents_and_emoji_raw_utf8", QStringLiteral("Caf\u00e9 \U0001F600 \u2028"),
                    "\"Caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x80\xa8\""},
        EncodingRow{"whole_double_without_fraction", 280.0, "280"},
        EncodingRow{"shortest_round_trip_double", 0.85, "0.85"}, EncodingRow{"one", 1.0, "1"},
        EncodingRow{"negative_double", -12.5, "-12.5"},
        EncodingRow{"tiny_double", 0.00001, "1e-05"}, EncodingRow{"integer", 42, "42"},
        EncodingRow{"large_integer", 9007199254740993LL, "9007199254740993"},
        EncodingRow{"empty_array", JSONValue::Array{}, "[]"},
        EncodingRow{"empty_object", JSONValue::Object{}, "{}"},
        EncodingRow{"null", JSONValue(), "null"}),
    [](const auto& info) { return std::string(info.param.name); });

// JSON has no spelling for NaN or the infinities, so encoding yields no bytes at all rather than
// null or a partial document.
TEST(JSONValueTest, ANumberThatIsNotFiniteCannotBeWritten) {
    for (const double d :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(JSONValue(d).encoded());
        // The bad number sits two levels down with good members on both sides, so the failure must
        // travel up and must not be lost when z is written after it.
        const JSONValue nested = JSONValue::Object{
            {"a", 1}, {"frame", JSONValue::Object{{"x", d}}}, {"z", QStringLiteral("late")}};
        EXPECT_FALSE(nested.encoded());
        EXPECT_FALSE(nested.encoded(JSONValue::Style::indented));
    }
}

// The comparison is exact on purpose, since a shortest text is only right if it parses to the
// identical double. The values include 5e-324, the smallest positive double, and 1.0 / 3, which
// has no finite decimal form.
TEST(JSONValueTest, EveryShortestNumberReadsBackAsTheSameDouble) {
    for (const double d : {0.1, 1.0 / 3, 2.0 / 3 * 1e300, 5e-324, 1e21, 123456.789, -0.15}) {
        const std::string text = JSONValue::numberText(d);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, d) << text;
    }
}

TEST(JSONValueTest, IndentedFormPutsEachMemberOnItsOwnLineAndParsesAsTheSame) {
    const JSONValue value = JSONValue::Object{
        {"b", JSONValue::Array{1, 2}}, {"a", JSONValue::Object{{"c", QStringLiteral("x/y")}}}};
    const QByteArray pretty = *value.encoded(JSONValue::Style::indented);
    EXPECT_EQ(pretty.toStdString(), "{\n  \"a\" : {\n    \"c\" : \"x/y\"\n  },\n  \"b\" : [\n"
                                    "    1,\n    2\n  ]\n}");
    // Parsing both forms removes the layout, so this compares content only; the check above covers
    // the spacing.
    EXPECT_EQ(QJsonDocument::fromJson(pretty), QJsonDocument::fromJson(*value.encoded()));
}

TEST(JSONValueTest, ALongListIsTheSameDocumentAsItsElementsJoined) {
    JSONValue::Array list;
    QByteArray joined = "[";
    QByteArray joinedIndented = "[";
    for (int i = 0; i < 1000; ++i) {
        const JSONValue element = JSONValue::Object{{"i", i}, {"t", QString("n\"%1").arg(i)}};
        if (i > 0) {
            joined += ',';
            joinedIndented += ',';
        }
        joined += *element.encoded();
        QByteArray indented = *element.encoded(JSONValue::Style::indented);
        // An element encoded alone starts at column zero, so its inner lines need two more spaces
        // inside the array: a member indented by 2 ends up at 4. Line feeds within texts are
        // escaped, so the replacement touches layout only.
        indented.replace("\n", "\n  ");
        joinedIndented += "\n  " + indented;
        list.push_back(element);
    }
    joined += ']';
    joinedIndented += "\n]";
    // The list is captured by reference and each call builds a new value, so the change made to
    // the list further down reaches the next generated() as well.
    const auto generated = [&list] {
        return JSONValue::generated(list.size(), [&list](std::size_t i) { return list[i]; });
    };
    for (const JSONValue& value : {JSONValue(list), generated()}) {
        EXPECT_EQ(*value.encoded(), joined);
        EXPECT_EQ(*value.encoded(JSONValue::Style::indented), joinedIndented);
    }

    // The bad element lies deep in the list, after 777 good ones, so an encoder that checks only
    // the start would miss it.
    list[777] = JSONValue::Object{{"x", std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_FALSE(JSONValue(list).encoded());
    EXPECT_FALSE(generated().encoded());
}

TEST(JSONValueTest, AGeneratedArrayIsWrittenAsTheArrayOfItsElements) {
    const JSONValue::Array elements{1, QStringLiteral("two"), JSONValue::Object{{"b", 3}}};
    const auto within = [](JSONValue array) -> JSONValue {
        return JSONValue::Object{
            {"z", true}, {"list", std::move(array)}, {"empty", JSONValue::Array{}}};
    };
    // The callback reads elements by reference, so that array must outlive the generated value.
    // Placing it between other members also tests the nested indentation and the commas around it.
    const JSONValue generated = within(
        JSONValue::generated(elements.size(), [&elements](std::size_t i) { return elements[i]; }));
    for (const JSONValue::Style style : {JSONValue::Style::compact, JSONValue::Style::indented})
        EXPECT_EQ(*generated.encoded(style), *within(elements).encoded(style));
    // With a count of zero the callback's element must not appear, although it would return 1 for
    // any index.
    EXPECT_EQ(*JSONValue::generated(0, [](std::size_t) { return JSONValue(1); }).encoded(), "[]");
}

// The document as a sink receives it, piece by piece.
std::optional<QByteArray> streamed(const JSONValue& value, JSONValue::Style style) {
    QByteArray bytes;
    // Pieces may already have been appended when encodeTo reports failure, so they are dropped and
    // the caller gets nullopt instead of a cut-off document.
    if (!value.encodeTo(style, [&](const char* data, std::size_t size) {
            bytes.append(data, qsizetype(size));
            return true;
        }))
        return std::nullopt;
    return bytes;
}

// Indexes that give no element leave no trace: the same document as the array of the others,
// whether written whole or streamed, short or over many slices.
TEST(JSONValueTest, AGeneratedArrayWithGapsIsTheArrayOfTheElementsThereAre) {
    for (const std::size_t count :
         {std::size_t(0), std::size_t(3), std::size_t(64), std::size_t(65), std::size_t(1000)}) {
        for (const int pattern : {0, 1, 2, 3}) {
            // 0: none missing; 1: every third; 2: all but one in the middle; 3: all missing.
            const auto present = [&](std::size_t i) {
                // For a count of 3, pattern 1 keeps indexes 1 and 2, so the first element written
                // is not index 0 and must not get a leading comma. Pattern 2 keeps only index 1.
                // Pattern 3 matches no term and leaves an empty array.
                return pattern == 0 || (pattern == 1 && i % 3 != 0) ||
                       (pattern == 2 && i == count / 2);
            };
            JSONValue::Array kept;
            for (std::size_t i = 0; i < count; ++i) {
                if (present(i))
                    kept.push_back(JSONValue::Object{{"i", int(i)}, {"t", QString("n/%1").arg(i)}});
            }
            // This must build the same element for an index as the loop above, or the comparison
            // would fail for reasons unrelated to gaps.
            const JSONValue generated =
                JSONValue::generatedSome(count, [&](std::size_t i) -> std::optional<JSONValue> {
                    if (!present(i))
                        return std::nullopt;
                    return JSONValue::Object{{"i", int(i)}, {"t", QString("n/%1").arg(i)}};
                });
            for (const JSONValue::Style style :
                 {JSONValue::Style::compact, JSONValue::Style::indented}) {
                const QByteArray expected = *JSONValue(kept).encoded(style);
                EXPECT_EQ(*generated.encoded(style), expected) << count << " " << pattern;
                // The optional is compared without dereferencing it, so a failed stream counts as
                // a mismatch.
                EXPECT_EQ(streamed(generated, style), expected) << count << " " << pattern;
            }
        }
    }
}

TEST(JSONValueTest, AStreamedDocumentStopsAtANumberThatIsNotFinite) {
    // Every index yields an element here, and only number 300 of 500 is infinite, so good output
    // comes before the failure.
    const JSONValue broken =
        JSONValue::generatedSome(500, [](std::size_t i) -> std::optional<JSONValue> {
            return JSONValue(i == 300 ? std::numeric_limits<double>::infinity() : double(i));
        });
    EXPECT_FALSE(streamed(broken, JSONValue::Style::compact));
    EXPECT_FALSE(broken.encoded());
    // A long text passes on in pieces and arrives whole, pairs of surrogates and escapes kept.
    QString body = QStringLiteral("xyz"); // so that a pair meets the end of a piece
    // Both chunks are 4 UTF-16 units long and the text starts with 3, so the pair added at i = 1
    // fills units 7 and 8. A cut at unit 8, or at a later multiple of 4 where a pair was added,
    // splits a pair.
    for (int i = 0; body.size() < 100000; ++i)
        body += i % 3 ? QStringLiteral("\U0001F600\"\n") : QStringLiteral("ab\u00e9/");
    const JSONValue record = JSONValue::Object{{"body", body}, {"z", 1}};
    const std::optional<QByteArray> long_ = streamed(record, JSONValue::Style::compact);
    ASSERT_TRUE(long_);
    // Reading the text back proves that nothing was lost, which comparing the two encodings alone
    // would not show if both made the same mistake.
    EXPECT_EQ(QJsonDocument::fromJson(*long_).object().value("body").toString(), body);
    EXPECT_EQ(long_, record.encoded());
    EXPECT_EQ(streamed(record, JSONValue::Style::indented),
              record.encoded(JSONValue::Style::indented));
    const JSONValue plain = JSONValue::Object{{"a", 1}};
    EXPECT_EQ(streamed(plain, JSONValue::Style::compact), QByteArray("{\"a\":1}"));
    // A sink that refuses a piece ends the writing.
    EXPECT_FALSE(
        plain.encodeTo(JSONValue::Style::compact, [](const char*, std::size_t) { return false; }));
}

} // namespace
