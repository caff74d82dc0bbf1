/*
 * Checks the header that keeps a note's metadata at the top of its Markdown text: the writer, the
 * reader, and the two in turn. Sample notes go through serialize, which gives the header alone;
 * the body is appended before the bytes are compared with golden files or read back. Reader rows
 * state what differs from a default Metadata and go through parse as well as VaultManager::note,
 * which also yields the body and the unknown lines. The locale test changes process-wide state, so
 * it holds a guard that puts the old locale back. The last tests call scan and
 * strippingLeadingNewlines directly.
 */
#include "store/FrontMatter.h"
#include "store/VaultManager.h"

#include "NoteModelTestSupport.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

namespace {

using FrontMatter::Metadata;

// The explicit UTC spec matters: without it QDateTime would take the fields as local time and the
// expected values would shift with the machine's time zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// The flags are set opposite to what the reader assumes when a line is absent, so a lost flag line
// shows up as a difference. The title needs both kinds of escape, and the size pairs a number at
// the accepted limit with a very small one.
Note everyLineNote() {
    return Note::make({
        .filename = QStringLiteral("Plan.md"),
        .title = QStringLiteral("Say \"hi\" \\ there"),
        .content = QStringLiteral("# Plan\n\n- [ ] pack\n"),
        .createdAt = utc(2026, 3, 1, 9, 30),
        .position = NotePoint{412, -35.5},
        .size = NoteSize{100000, 0.00001},
        .isPinned = true,
        .isOpen = true,
        .isCollapsed = true,
        .color = NoteColor::orange,
        .opacity = 0.85,
        .showOnAllSpaces = false,
        .reminderDate = utc(2026, 3, 5, 8, 0),
    });
}

// Position, size and reminder stay unset, so there are no lines to write for them. Colour and
// opacity differ from the reader's defaults of yellow and 0.85. Tests use this as a base and
// change the field they are about.
Note minimalNote() {
    return Note::make({
        .filename = QStringLiteral("Ideas.md"),
        .title = QStringLiteral("Ideas"),
        .content = QStringLiteral("body"),
        .createdAt = utc(2026, 1, 2, 3, 4, 5),
        .color = NoteColor::white,
        .opacity = 1.0,
    });
}

// Two of these must not reach the file: the line of spaces, and " --- ", which the reader would
// take for the closing delimiter since it accepts spaces around the dashes. The other three are
// kept with their own spacing and order.
const QStringList everyLineExtras{QStringLiteral("tags: a, b"), QStringLiteral("  loose line"),
                                  QStringLiteral("   "), QStringLiteral(" --- "),
                                  QStringLiteral("zeta: last")};

// A file that can't be opened gives empty bytes. They parse as a text without a header, so the
// position and size checks made on the result fail.
QByteArray goldenBytes(const char* name) {
    QFile file(QStringLiteral(PW_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void checkGolden(const char* name, const QByteArray& actual) {
    TestFiles::checkGolden(QStringLiteral(PW_TEST_DATA_DIR), QString::fromLatin1(name), actual);
}

// The header already ends with its closing delimiter and a blank line, so the content is joined on
// with no separator of its own.
QByteArray fileBytes(const Note& note, const QStringList& extras) {
    return (FrontMatter::serialize(note, extras) + note.content).toUtf8();
}

// Writer

TEST(FrontMatterSerialize, EveryOptionalLineMatchesTheGoldenBytes) {
    checkGolden("every-line.md", fileBytes(everyLineNote(), everyLineExtras));
}

TEST(FrontMatterSerialize, MinimalNoteMatchesTheGoldenBytes) {
    checkGolden("minimal.md", fileBytes(minimalNote(), {}));
}

// Restores the process locale when a test changed it.
class ProcessLocale {
public:
    // A null name asks for the current locale without changing it. The answer points to storage
    // that a later setlocale call may overwrite, so it is copied into a string here.
    ProcessLocale()
        : m_saved(std::setlocale(LC_ALL, nullptr)) {}
    ~ProcessLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    // False means the name is unknown to the system, in which case the locale stays as it was and
    // another spelling can be tried.
    bool set(const char* name) { return std::setlocale(LC_ALL, name) != nullptr; }

private:
    std::string m_saved;
};

TEST(FrontMatterSerialize, SameBytesInAGermanLocale) {
    ProcessLocale locale;
    if (!locale.set("de_DE.UTF-8") && !locale.set("de_DE.utf8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup makes it)";
    // Proves that the locale has taken effect on number formatting. If printf still wrote "0.85",
    // the comparisons below would pass without testing anything.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 0.85);
    ASSERT_STREQ(probe, "0,85") << "the locale should write a decimal comma";
    checkGolden("every-line.md", fileBytes(everyLineNote(), everyLineExtras));
    checkGolden("minimal.md", fileBytes(minimalNote(), {}));
    // Reading must ignore the locale too: a reader that expected a decimal comma would not get
    // -35.5 back from the file.
    const Metadata m = FrontMatter::parse(QString::fromUtf8(goldenBytes("every-line.md")));
    EXPECT_EQ(m.opacity, 0.85);
    EXPECT_EQ(m.position, (NotePoint{412, -35.5}));
    EXPECT_EQ(m.size, (NoteSize{100000, 0.00001}));
}

TEST(FrontMatterSerialize, ExtraLinesFollowTheKnownKeysAndBlankOnesAreLeftOut) {
    // The minimal note puts the opacity line last among the known keys, so the expected ending
    // shows where the extra lines start.
    const QString text = FrontMatter::serialize(minimalNote(), everyLineExtras);
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("opacity: 1.00\ntags: a, b\n  loose line\nzeta: last\n---\n\n")))
        << text.toStdString();
}

TEST(FrontMatterSerialize, FramesBeyondTheLimitAreNotWritten) {
    Note note = minimalNote();
    // Just past the limit of 100000 on one axis. The other coordinate is valid, yet neither line
    // may be written, because the reader needs both to make a position.
    note.position = NotePoint{100000.5, 0};
    note.size = NoteSize{std::numeric_limits<double>::infinity(), 10};
    const QString text = FrontMatter::serialize(note);
    EXPECT_FALSE(text.contains(u"position_")) << text.toStdString();
    EXPECT_FALSE(text.contains(u"size_")) << text.toStdString();
    // The limit itself is still allowed, on the negative side too, and whole numbers are written
    // with one decimal.
    note.position = NotePoint{-100000, 0};
    EXPECT_TRUE(FrontMatter::serialize(note).contains(
        QStringLiteral("position_x: -100000.0\nposition_y: 0.0\n")));
}

TEST(FrontMatterSerialize, CreationTimeIsWrittenInUtcWholeSeconds) {
    Note note = minimalNote();
    // 10:30 at an offset of 3600 seconds is 09:30 UTC. The 999 milliseconds are cut off; rounding
    // would give 09:30:01.
    note.createdAt = QDateTime(QDate(2026, 3, 1), QTime(10, 30, 0, 999), Qt::OffsetFromUTC, 3600);
    EXPECT_TRUE(FrontMatter::serialize(note).contains(u"\ncreated: 2026-03-01T09:30:00Z\n"));
}

// Line breaks in a title would end the header line early: "a\n---\nb" would close the header
// and spill the rest of it into the body.
TEST(FrontMatterSerialize, LineBreaksInATitleAreWrittenAsSpaces) {
    Note note = minimalNote();
    // Each line break character becomes one space, so the pair \r\n leaves two of them between b
    // and c.
    note.title = QStringLiteral("a\n---\nb\r\nc\u0085d\u2028e\u2029f");
    const QString text = FrontMatter::serialize(note);
    EXPECT_TRUE(text.startsWith(QStringLiteral("---\ntitle: \"a --- b  c d e f\"\ncreated: ")))
        << text.toStdString();
    // Reading the text back shows that the header still closes where it should: the colour after
    // the title is found, the body is intact and nothing has landed among the unknown lines.
    const auto parsed = VaultManager::note(text + note.content, note.filename, {});
    EXPECT_EQ(parsed.note.title, "a --- b  c d e f");
    EXPECT_EQ(parsed.note.color, NoteColor::white);
    EXPECT_EQ(parsed.note.content, "body");
    EXPECT_TRUE(parsed.extraLines.isEmpty());
}

// Reader: one row per file text.
struct ParseRow {
    const char* name;
    const char* text;
    // Null when the text should read as plain defaults, either because nothing is set or because
    // what is set gets refused.
    std::function<void(Metadata&)> expect; // applied to the defaults
    const char* body;                      // the note's content as the reader gives it
};

// GoogleTest calls this to describe the parameter of a failing test; without it the message would
// show the raw bytes of the struct.
void PrintTo(const ParseRow& row, std::ostream* os) {
    *os << row.name;
}

class FrontMatterParseTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(FrontMatterParseTest, ReadsValuesAndBody) {
    const ParseRow& row = GetParam();
    const QString text = QString::fromUtf8(row.text);
    // Starting from the defaults means a row also checks that the fields it doesn't mention were
    // left alone.
    Metadata expected;
    if (row.expect)
        row.expect(expected);
    const Metadata actual = FrontMatter::parse(text);
    EXPECT_EQ(actual.title, expected.title);
    EXPECT_EQ(actual.position, expected.position);
    EXPECT_EQ(actual.size, expected.size);
    EXPECT_EQ(actual.isPinned, expected.isPinned);
    EXPECT_EQ(actual.isOpen, expected.isOpen);
    EXPECT_EQ(actual.isCollapsed, expected.isCollapsed);
    EXPECT_EQ(actual.color, expected.color);
    EXPECT_EQ(actual.opacity, expected.opacity);
    EXPECT_EQ(actual.showOnAllSpaces, expected.showOnAllSpaces);
    EXPECT_EQ(actual.reminderDate, expected.reminderDate);
    EXPECT_EQ(actual.createdDate, expected.createdDate);
    EXPECT_EQ(actual.extraLines, expected.extraLines);
    // The comparisons above tell which field is wrong; this one goes through Metadata's own
    // operator, which has to agree with them.
    EXPECT_TRUE(actual == expected);
    // The body isn't part of Metadata, so it is checked through the call that builds a whole note
    // from the same text.
    const auto parsed = VaultManager::note(text, QStringLiteral("/v/n.md"), {});
    EXPECT_EQ(parsed.note.content, QString::fromUtf8(row.body));
    EXPECT_EQ(parsed.extraLines, expected.extraLines);
}

// Rows come in contrasting pairs where a rule has two sides. Opacity is clamped when it is a
// finite number (2 gives 1.0, 0.1 gives 0.15) but falls back to the default for text, NaN or
// infinity. In the colour row "Blue" replaces the earlier pink with the default, so a bad later
// value does not leave the earlier one standing. The names become test name suffixes, so they must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, FrontMatterParseTest,
    ::testing::Values(
        ParseRow{"NoHeaderIsAllBodyWithDefaults", "# Trip\n\nbody", nullptr, "# Trip\n\nbody"},
        ParseRow{"UnclosedHeaderIsAllBody", "---\ntitle: \"x\"\nbody", nullptr,
                 "---\ntitle: \"x\"\nbody"},
        ParseRow{"OpeningLineAloneIsAllBody", "---", nullptr, "---"},
        ParseRow{"NoHeaderKeepsLeadingLineBreaks", "\n\nbody", nullptr, "\n\nbody"},
        ParseRow{"DelimitersMayCarrySpaces", " --- \ncolor: blue\n---\t\nbody",
                 [](Metadata& m) { m.color = NoteColor::blue; }, "body"},
        ParseRow{"CrLfFile",
                 "---\r\ntitle: \"Win\"\r\ncolor: green\r\npinned: true\r\n---\r\n\r\nline "
                 "1\r\nline 2\r\n",
                 [](Metadata& m) {
                     // No \r may stay on a header value, or "green" and "true" would not be
                     // recognised. The body loses its leading blank line but keeps its own \r\n
                     // endings.
                     m.title = QStringLiteral("Win");
                     m.color = NoteColor::green;
                     m.isPinned = true;
                 },
                 "line 1\r\nline 2\r\n"},
        ParseRow{"ByteOrderMarkIsIgnored", "\xEF\xBB\xBF---\ntitle: \"B\"\n---\n\nbody",
                 [](Metadata& m) { m.title = QStringLiteral("B"); }, "body"},
        ParseRow{"ByteOrderMarkIsIgnoredWithoutHeader", "\xEF\xBB\xBF# Trip", nullptr, "# Trip"},
        ParseRow{"ExtraLinesKeptVerbatimInOrder",
                 "---\ntags: a, b\ncolor: pink\n  no colon here\n\n   \nzeta : 1\n---\n",
                 [](Metadata& m) {
                     m.color = NoteColor::pink;
                     // The empty line and the line of spaces are dropped. The others keep their
                     // exact text, including the indentation and the space before the colon in
                     // "zeta : 1".
                     m.extraLines = {QStringLiteral("tags: a, b"),
                                     QStringLiteral("  no colon here"), QStringLiteral("zeta : 1")};
                 },
                 ""},
        ParseRow{"KeysAreCaseSensitive", "---\nTitle: \"x\"\nColor: blue\n---\n",
                 [](Metadata& m) {
                     // A key in the wrong case counts as unknown: its line is preserved for the
                     // next write, and the title and colour keep their defaults.
                     m.extraLines = {QStringLiteral("Title: \"x\""), QStringLiteral("Color: blue")};
                 },
                 ""},
        ParseRow{"KeyAndValueTrimmed", "---\n  color :\tgreen  \n---\n",
                 [](Metadata& m) { m.color = NoteColor::green; }, ""},
        ParseRow{"LeadingLineBreaksDroppedLeadingSpacesKept",
                 "---\n---\n\n\r\n\u2028\u0085  indented\n", nullptr, "  indented\n"},
        ParseRow{"BodyOfLineBreaksOnlyIsEmpty", "---\n---\n\n\n\n", nullptr, ""},
        ParseRow{"TitleQuotesAndBackslashesUnescaped",
                 "---\ntitle: \"a \\\"b\\\" \\\\ c\\\\\"\n---\n",
                 [](Metadata& m) { m.title = QStringLiteral("a \"b\" \\ c\\"); }, ""},
        ParseRow{"UnquotedTitleKeepsItsColons", "---\ntitle: Plan: v2\n---\n",
                 [](Metadata& m) { m.title = QStringLiteral("Plan: v2"); }, ""},
        ParseRow{"EmptyTitleIsAbsent", "---\ntitle: \"\"\n---\n# Heading", nullptr, "# Heading"},
        ParseRow{"LoneQuoteTitleKept", "---\ntitle: \"\n---\n",
                 [](Metadata& m) { m.title = QStringLiteral("\""); }, ""},
        ParseRow{"PositionAtTheLimitAccepted",
                 "---\nposition_x: 100000\nposition_y: -100000\nsize_width: 280.5\n"
                 "size_height: +1e2\n---\n",
                 [](Metadata& m) {
                     // The limit is inclusive on both sides, and a number may carry a plus sign
                     // and an exponent: +1e2 reads as 100.
                     m.position = NotePoint{100000, -100000};
                     m.size = NoteSize{280.5, 100};
                 },
                 ""},
        ParseRow{"PositionBeyondTheLimitRefused", "---\nposition_x: 100000.5\nposition_y: 1\n---\n",
                 nullptr, ""},
        ParseRow{"InfinitePositionRefused", "---\nposition_x: inf\nposition_y: 1\n---\n", nullptr,
                 ""},
        ParseRow{"NaNPositionRefused", "---\nposition_x: 1\nposition_y: nan\n---\n", nullptr, ""},
        ParseRow{"OneCoordinateIsNoPosition", "---\nposition_x: 5\nsize_height: 5\n---\n", nullptr,
                 ""},
        ParseRow{"DecimalCommaRefused", "---\nsize_width: 280,5\nsize_height: 200\n---\n", nullptr,
                 ""},
        ParseRow{"LaterInvalidLineDiscardsEarlierValidOne",
                 "---\nposition_x: 5\nposition_y: 6\nposition_x: abc\n---\n", nullptr, ""},
        ParseRow{"LaterValidLineOverridesEarlierInvalidOne",
                 "---\nposition_x: abc\nposition_y: 6\nposition_x: 5\n---\n",
                 [](Metadata& m) {
                     // The last line of a key decides, valid or not. Here x is first "abc" and
                     // then 5, which gives a position; the row before has 5 and then "abc", which
                     // gives none.
                     m.position = NotePoint{5, 6};
                 },
                 ""},
        ParseRow{"OpacityAboveOneReadsAsOne", "---\nopacity: 2\n---\n",
                 [](Metadata& m) { m.opacity = 1.0; }, ""},
        ParseRow{"OpacityBelowMinimumRaised", "---\nopacity: 0.1\n---\n",
                 [](Metadata& m) { m.opacity = 0.15; }, ""},
        ParseRow{"OpacityTextReadsAsDefault", "---\nopacity: abc\n---\n", nullptr, ""},
        ParseRow{"OpacityNaNReadsAsDefault", "---\nopacity: nan\n---\n", nullptr, ""},
        ParseRow{"OpacityInfinityReadsAsDefault", "---\nopacity: -inf\n---\n", nullptr, ""},
        ParseRow{"OpacityInRange", "---\nopacity: 0.5\n---\n", [](Metadata& m) { m.opacity = 0.5; },
                 ""},
        ParseRow{"AllSpacesUpperCaseFalse", "---\nallSpaces: FALSE\n---\n",
                 [](Metadata& m) { m.showOnAllSpaces = false; }, ""},
        ParseRow{"AllSpacesNoIsTrue", "---\nallSpaces: no\n---\n", nullptr, ""},
        ParseRow{"FlagsUpperCaseTrue", "---\npinned: TRUE\nopen: True\ncollapsed: yes\n---\n",
                 [](Metadata& m) {
                     // "true" is matched in any case, but "yes" is not a true value, so collapsed
                     // stays false. For allSpaces it is the other way round: "no" leaves it true
                     // and "FALSE" turns it off.
                     m.isPinned = true;
                     m.isOpen = true;
                 },
                 ""},
        ParseRow{"CapitalisedColourIsYellow", "---\ncolor: pink\ncolor: Blue\n---\n", nullptr, ""},
        ParseRow{"ColourName", "---\ncolor: purple\n---\n",
                 [](Metadata& m) { m.color = NoteColor::purple; }, ""},
        ParseRow{"Dates",
                 "---\ncreated: 2026-03-01T09:30:00Z\nreminder: 2026-03-05T09:00:00+01:00\n---\n",
                 [](Metadata& m) {
                     m.createdDate = utc(2026, 3, 1, 9, 30);
                     // 09:00 at +01:00 is the same instant as 08:00 UTC.
                     m.reminderDate = utc(2026, 3, 5, 8, 0);
                 },
                 ""},
        ParseRow{"UnreadableDatesAreAbsent",
                 "---\ncreated: 2026-03-01 09:30\nreminder: tomorrow\n---\n", nullptr, ""},
        ParseRow{"LaterLineOverrides",
                 "---\npinned: true\npinned: false\ntitle: a\ntitle: b\n---\n",
                 [](Metadata& m) { m.title = QStringLiteral("b"); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Writing and reading back.
struct RoundTripRow {
    const char* name;
    const char* title;
    const char* content;
    const char* contentRead; // the body as it comes back
};

void PrintTo(const RoundTripRow& row, std::ostream* os) {
    *os << row.name;
}

class FrontMatterRoundTripTest : public ::testing::TestWithParam<RoundTripRow> {};

// Builds on the note with the most header lines, so that an odd title or body which disturbed the
// header would show in the fields after it as well.
TEST_P(FrontMatterRoundTripTest, TitleAndBodyComeBack) {
    const RoundTripRow& row = GetParam();
    Note note = everyLineNote();
    note.title = QString::fromUtf8(row.title);
    note.content = QString::fromUtf8(row.content);
    const QString text = FrontMatter::serialize(note, everyLineExtras) + note.content;
    const auto [read, extras] = VaultManager::note(text, note.filename, {});
    EXPECT_EQ(read.title, note.title);
    EXPECT_EQ(read.content, QString::fromUtf8(row.contentRead));
    // The line of spaces and the " --- " line went in but do not come back, since the writer
    // leaves them out.
    EXPECT_EQ(extras, (QStringList{QStringLiteral("tags: a, b"), QStringLiteral("  loose line"),
                                   QStringLiteral("zeta: last")}));
    // The content is taken from the result because leading line breaks are lost by design; it has
    // been checked against the row already. Whatever else the note's equality covers must match
    // the original.
    Note expected = note;
    expected.content = read.content;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.createdAt, note.createdAt);
}

// Line breaks at the start of a body can't be told from the blank line after the header, so they
// are not restored, while leading spaces are. In the last row the body looks like a header itself:
// the reader stops at the first closing delimiter, so that text stays in the body.
INSTANTIATE_TEST_SUITE_P(
    Notes, FrontMatterRoundTripTest,
    ::testing::Values(RoundTripRow{"PlainTitle", "Plan", "body\n", "body\n"},
                      RoundTripRow{"QuotesInTitle", "\"quoted\" and \"more\"", "x", "x"},
                      RoundTripRow{"BackslashesInTitle", "C:\\dir\\", "x", "x"},
                      RoundTripRow{"BackslashBeforeQuote", "a\\\"b\\\\\"", "x", "x"},
                      RoundTripRow{"TitleOfOneQuote", "\"", "x", "x"},
                      RoundTripRow{"TitleWithColonsAndHashes", "# 10:30 -- ---", "x", "x"},
                      RoundTripRow{"SpacesAroundTitle", "  spaced  ", "x", "x"},
                      RoundTripRow{"BodyLeadingLineBreaksDropped", "Plan", "\n\n\r\ntext", "text"},
                      RoundTripRow{"BodyLeadingSpacesKept", "Plan", "   text\n", "   text\n"},
                      RoundTripRow{"BodyOfLineBreaksOnlyEmpty", "Plan", "\n\n\n", ""},
                      RoundTripRow{"BodyCrLfKept", "Plan", "a\r\nb\r\n", "a\r\nb\r\n"},
                      RoundTripRow{"BodyWithDelimiterLines", "Plan", "---\ntitle: \"fake\"\n---\n",
                                   "---\ntitle: \"fake\"\n---\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every title of up to five characters from {a, \, "} survives a write and a read.
TEST(FrontMatterRoundTrip, EveryMixOfQuotesAndBackslashes) {
    // Three characters: a, a backslash and a double quote.
    const QString alphabet = QStringLiteral("a\\\"");
    QStringList titles{QStringLiteral("a")};
    QStringList layer{QString()};
    for (int length = 1; length <= 5; ++length) {
        // Each pass extends the strings of the previous length by one character, giving 3, 9, 27,
        // 81 and 243 titles, 363 different ones in all. The empty title is not among them, as it
        // reads back as absent.
        QStringList next;
        for (const QString& prefix : layer)
            for (QChar c : alphabet)
                next << prefix + c;
        titles << next;
        layer = next;
    }
    for (const QString& title : titles) {
        Note note = minimalNote();
        note.title = title;
        const Metadata m = FrontMatter::parse(FrontMatter::serialize(note));
        // Stops at the first mismatch, so that one broken escape rule doesn't report hundreds of
        // titles.
        ASSERT_EQ(m.title, title) << title.toStdString();
    }
}

TEST(FrontMatterRoundTrip, CrLfFileIsRewrittenWithLfHeader) {
    const QString crlf = QStringLiteral(
        "---\r\ntitle: \"Win\"\r\ncreated: 2026-03-01T09:30:00Z\r\nkeep: me\r\n---\r\n\r\na\r\nb");
    const auto [note, extras] = VaultManager::note(crlf, QStringLiteral("Win.md"), {});
    const QString rewritten = FrontMatter::serialize(note, extras) + note.content;
    // Keys missing from the old file are now written with their defaults, and the unknown line
    // moves behind them. Position, size and reminder get no line, nor does allSpaces while it is
    // true. Only the header changes its line endings; the \r\n inside the body belongs to the
    // user's text.
    EXPECT_EQ(rewritten, QStringLiteral("---\ntitle: \"Win\"\ncreated: 2026-03-01T09:30:00Z\n"
                                        "pinned: false\nopen: false\ncollapsed: false\n"
                                        "color: yellow\nopacity: 0.85\nkeep: me\n---\n\na\r\nb"));
}

TEST(FrontMatterScan, BlockLinesLoseOneCarriageReturn) {
    // The first \r before \n belongs to the line ending and goes; the other one is part of the
    // line's text and must stay.
    const auto block = FrontMatter::scan(QStringLiteral("---\r\na: b\r\r\n---\nrest"));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->lines, QStringList{QStringLiteral("a: b\r")});
    EXPECT_EQ(block->body, "rest");
    // A block has to open on the first line, so delimiters further down do not count.
    EXPECT_FALSE(FrontMatter::scan(QStringLiteral("x\n---\n---\n")));
}

TEST(FrontMatterStrip, EveryLeadingLineBreakGoesAndNothingElse) {
    EXPECT_EQ(FrontMatter::strippingLeadingNewlines(QStringLiteral("\n\u000B\u000C\r\n\u0085"
                                                                   "\u2028\u2029\tx\n")),
              "\tx\n");
    // A no-break space is white space but not a line break, so it stays.
    EXPECT_EQ(FrontMatter::strippingLeadingNewlines(QStringLiteral("\u00A0x")), "\u00A0x");
    EXPECT_EQ(FrontMatter::strippingLeadingNewlines(QString()), "");
}

} // namespace
