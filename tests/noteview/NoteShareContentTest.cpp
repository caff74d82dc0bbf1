/*
 * Checks the text that leaves the app when a note is shared: the body without front matter, the
 * trimmed Markdown, the plain text and the suggested file name. Three parameterised suites run
 * rows of name, input and expected output through NoteShareContent, and single tests cover what a
 * row can't express. Where a function takes a note, a small helper wraps the input in one. The
 * last fixture swaps the time zone of the whole process, because an untitled note is named after
 * local time.
 */
#include "noteview/NoteShareContent.h"
#include "support/QtPrinting.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The title is never blank here, so a test about names has to put its own title over it.
Note withBody(const QString& body) {
    Note note;
    note.filename = QStringLiteral("Shared.md");
    note.title = QStringLiteral("Shared");
    note.content = body;
    return note;
}

// The pointers refer to string literals, which live as long as the program, so rows can be copied
// freely. fromUtf16 gets no length and reads up to the terminating null, so a row can't carry a
// null character inside its text.
struct TextRow {
    const char* name;
    const char16_t* input;
    const char16_t* output;
};

// GoogleTest finds this through the namespace of TextRow, so it has to stay beside the type.
// Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const TextRow& row, std::ostream* os) {
    *os << row.name;
}

// ---- Front matter ----

class StripFrontmatter : public ::testing::TestWithParam<TextRow> {};

TEST_P(StripFrontmatter, RemovesOnlyALeadingClosedBlock) {
    EXPECT_EQ(NoteShareContent::stripFrontmatter(QString::fromUtf16(GetParam().input)),
              QString::fromUtf16(GetParam().output));
}

// The closing line may have blanks around its dashes, and the first such line ends the block even
// if more follow. At least one line must stand between the two: "---\na: 1\n---" becomes empty,
// while "---\n---" comes back untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripFrontmatter,
    ::testing::Values(
        TextRow{"a block before the body", u"---\ntitle: x\n---\nBody", u"Body"},
        TextRow{"line feeds with carriage returns", u"---\r\ntitle: x\r\n---\r\nBody", u"Body"},
        TextRow{"a closing line with spaces and tabs", u"---\na: 1\n \t---\t \nBody\nmore",
                u"Body\nmore"},
        TextRow{"the first closing line ends it", u"---\na\n---\nb\n---\nc", u"b\n---\nc"},
        TextRow{"nothing after the block", u"---\na: 1\n---", u""},
        TextRow{"no closing line", u"---\na: 1\nb", u"---\na: 1\nb"},
        TextRow{"a space after the opening dashes", u"--- \nx", u"--- \nx"},
        TextRow{"dashes later in the text", u"Body\n---\n", u"Body\n---\n"},
        TextRow{"too few lines", u"---\n---", u"---\n---"}, TextRow{"empty", u"", u""}));

// ---- What a share hands on ----

TEST(NoteShareMarkdown, IsTheBodyTrimmedWithARuleAtItsTopKept) {
    // Trimming takes the indentation of the first text line too, so "  # Plan" comes out as "#
    // Plan".
    EXPECT_EQ(NoteShareContent::markdownText(withBody(u"\n\n  # Plan\n- a\n \t\n"_qs)),
              u"# Plan\n- a"_qs);
    // The store keeps the front matter apart: a body opening with a rule is the user's text.
    const QString sections = QStringLiteral("---\nSection A\n---\nSection B");
    // Passing this body through stripFrontmatter would leave only "Section B" and lose the first
    // section.
    EXPECT_EQ(NoteShareContent::markdownText(withBody(sections)), sections);
    EXPECT_EQ(NoteShareContent::markdownText(withBody(u"---\ntext\n---"_qs)), u"---\ntext\n---"_qs);
    // The no-break space counts as white space as well. QString() compares equal to any empty
    // string, so this doesn't tell null from empty.
    EXPECT_EQ(NoteShareContent::markdownText(withBody(u" \n\t\u00a0\n"_qs)), QString());
}

// ---- Plain text ----

class PlainText : public ::testing::TestWithParam<TextRow> {};

TEST_P(PlainText, DropsTheMarksOfEachLine) {
    EXPECT_EQ(NoteShareContent::plainText(withBody(QString::fromUtf16(GetParam().input))),
              QString::fromUtf16(GetParam().output));
}

// A fence vanishes with its line, but a rule leaves an empty line behind. One list mark is dropped
// before the rest is judged: "- ---" turns into a rule and so into an empty line, while "- - -"
// only shrinks to "- -". The indentation row starts with "first" because trimming the body would
// eat the tab if the item came first.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainText,
    ::testing::Values(
        TextRow{"the mixed fixture",
                u"1) first\n# Title\n- [x] done\n> quote\n***\n**bold** and [link](x.md)",
                u"first\nTitle\ndone\nquote\n\nbold and link"},
        TextRow{"a backtick fence keeps its lines and loses its fences",
                u"before\n```swift\n# not a heading\n  **kept**\n```\nafter",
                u"before\n# not a heading\n  **kept**\nafter"},
        TextRow{"a tilde fence too", u"~~~\n- [ ] raw\n~~~\n- [ ] task", u"- [ ] raw\ntask"},
        TextRow{"an indented fence", u"  ```\n> in\n  ```", u"> in"},
        TextRow{"deep headings keep their marks", u"#### Deep\n### Three\n## Two",
                u"#### Deep\nThree\nTwo"},
        TextRow{"underscores and strikethrough stay", u"__under__ and ~~gone~~ _it_",
                u"__under__ and ~~gone~~ _it_"},
        TextRow{"emphasis of each kind", u"***all*** **bold** *it* `code` a*b",
                u"all bold it code a*b"},
        TextRow{"indentation is kept before the text", u"first\n\t- item\n    2. second",
                u"first\n\titem\n    second"},
        TextRow{"task marks of both cases", u"- [ ] open\n- [X] shut", u"open\nshut"},
        TextRow{"list marks", u"* star\n+ plus\n- dash", u"star\nplus\ndash"},
        TextRow{"numbers of more than three digits stay", u"1234. far\n12. near",
                u"1234. far\nnear"},
        TextRow{"rules of each kind", u"---\n___\n- ---\n--\n- - -", u"\n\n\n--\n- -"},
        TextRow{"a rule at the top of the body is a rule", u"---\nSection A\n---\nSection B",
                u"\nSection A\n\nSection B"},
        TextRow{"links keep their text", u"see [the list](https://example.org) [x]",
                u"see the list [x]"},
        TextRow{"the body is trimmed first", u"\n\n  # Title  \n\n", u"Title"}));

// ---- Suggested file names ----

class SuggestedFilename : public ::testing::TestWithParam<TextRow> {};

TEST_P(SuggestedFilename, SanitisesTheTitle) {
    Note note = withBody(QString());
    note.title = QString::fromUtf16(GetParam().input);
    // Each row has a title that isn't blank, so the current time never shows in a result. Even "."
    // gives "Untitled.md" and not a dated name.
    EXPECT_EQ(NoteShareContent::suggestedFilename(note, QDateTime::currentDateTime()),
              QString::fromUtf16(GetParam().output));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestedFilename,
    ::testing::Values(TextRow{"forbidden characters become dashes", u"a/b: c?", u"a-b- c-.md"},
                      TextRow{"every forbidden character", u"1/2\\3:4?5*6<7>8|9\"0",
                              u"1-2-3-4-5-6-7-8-9-0.md"},
                      TextRow{"one leading dot goes", u".hidden", u"hidden.md"},
                      TextRow{"only one of two dots", u"..twice", u".twice.md"},
                      TextRow{"spaces around are trimmed", u"  Plan \t", u"Plan.md"},
                      TextRow{"nothing left but a dot", u".", u"Untitled.md"},
                      TextRow{"inner dots stay", u"v1.2 notes", u"v1.2 notes.md"}));

TEST(SuggestedFilenameLength, KeepsEightyCharactersAndNeverSplitsOne) {
    Note note = withBody(QString());
    note.title = QString(100, u'x');
    // The limit covers the title alone: 80 characters and then ".md", 83 in all. A null date will
    // do, since the title is used.
    EXPECT_EQ(NoteShareContent::suggestedFilename(note, QDateTime()), QString(80, u'x') + ".md");
    // A cut that lands on a space trims it.
    note.title = QString(79, u'y') + QStringLiteral(" tail");
    EXPECT_EQ(NoteShareContent::suggestedFilename(note, QDateTime()), QString(79, u'y') + ".md");
    // Characters as a reader counts them: a pair of surrogates and a combining accent are one
    // each.
    const QString face = QStringLiteral("\U0001F600");
    // Both samples take two UTF-16 units but read as one character.
    const QString accented = QStringLiteral("e\u0301");
    QString emoji;
    for (int i = 0; i < 90; ++i)
        emoji += i % 2 ? face : accented;
    note.title = emoji;
    const QString name = NoteShareContent::suggestedFilename(note, QDateTime());
    // 90 characters alternate between the two kinds, so the first 80 are 40 of each, or 160 units.
    // A limit counted in units would have kept only 40 characters.
    EXPECT_EQ(name, emoji.left(40 * face.size() + 40 * accented.size()) + ".md");
}

// The date of an untitled note's name is the local time of the given moment.
class UntitledNoteName : public ::testing::Test {
protected:
    void SetUp() override {
        // Whether the variable existed is kept apart from its value, because an unset TZ means the
        // system's zone and an empty one means UTC.
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        qputenv("TZ", "Asia/Tokyo");
        // Makes the C library read the changed variable again.
        tzset();
    }
    // The environment belongs to the process, so a zone left behind would leak into tests that run
    // later.
    void TearDown() override {
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

TEST_F(UntitledNoteName, IsNoteWithTheLocalDateAndMinute) {
    Note note = withBody(u"# ignored"_qs);
    // Tokyo is nine hours ahead of UTC with no daylight saving, so 05:05:59 becomes 14:05. The 59
    // seconds show that the minute is cut, not rounded up.
    const QDateTime moment(QDate(2025, 3, 1), QTime(5, 5, 59), QTimeZone::utc());
    for (const QString& title : {QString(), QStringLiteral(" \n\t ")}) {
        note.title = title;
        EXPECT_EQ(NoteShareContent::suggestedFilename(note, moment),
                  u"Note 2025-03-01 14-05.md"_qs);
    }
}

} // namespace
