/*
 * Checks how VaultManager turns titles into file names for new notes, copies and renames. A title
 * is first reduced to a base that can stand in a file name; a free name is then searched by asking
 * an IsTaken predicate about one candidate after another. The sanitizing rows need no disk, while
 * the folder tests create real entries in a temporary directory and ask about those. The last test
 * replaces the predicate to record which names it is asked about.
 */
#include "store/VaultManager.h"

#include "NoteModelTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct SanitizeRow {
    const char* name;
    QString title;
    QString base;
};

void PrintTo(const SanitizeRow& row, std::ostream* os) {
    *os << row.name;
}

class SanitizeFilenameTest : public ::testing::TestWithParam<SanitizeRow> {};

TEST_P(SanitizeFilenameTest, GivesTheBase) {
    const SanitizeRow& row = GetParam();
    const QString base = VaultManager::sanitizeFilename(row.title);
    EXPECT_EQ(base, row.base);
    // The budget is counted in UTF-8 bytes, not in characters.
    EXPECT_LE(base.toUtf8().size(), 185);
}

QString repeated(const QString& unit, int count) {
    return unit.repeated(count);
}

// Three emoji of 4 bytes each, held together by two joiners of 3 bytes. They show as one character
// and must not be cut apart.
const QString emoji = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // 18 bytes

// The order of the steps shows in the results. Control characters become spaces before white space
// is trimmed, and dashes are trimmed after that, which is why "- Plan -" keeps its inner spaces.
// The cut stops at the first character that doesn't fit: 92 é make 184 bytes and a 93rd would make
// 186. Both trims then run once more: in the last row the cut leaves " - - " after the letters,
// which becomes " - -" and then " - ".
INSTANTIATE_TEST_SUITE_P(
    Titles, SanitizeFilenameTest,
    ::testing::Values(
        SanitizeRow{"ColonAndSlash", QStringLiteral("Meeting: 10/12"),
                    QStringLiteral("Meeting- 10-12")},
        SanitizeRow{"FullStops", QStringLiteral("a.b.c"), QStringLiteral("a-b-c")},
        SanitizeRow{"DashesTrimmedAfterReplacing", QStringLiteral("...Notes..."),
                    QStringLiteral("Notes")},
        SanitizeRow{"EveryReplacedCharacter", QStringLiteral("x/:\\?*\"<>|.y"),
                    QStringLiteral("x----------y")},
        SanitizeRow{"SpacesInsideDashesSurvive", QStringLiteral("- Plan -"),
                    QStringLiteral(" Plan ")},
        SanitizeRow{"WhiteSpaceTrimmedFirst", QStringLiteral(" \t\n Plan \u2028"),
                    QStringLiteral("Plan")},
        SanitizeRow{"ControlCharactersAndLineBreaksBecomeSpaces",
                    QStringLiteral("a\nb\rc\u0085d\u2028e\u2029f\tg") + QChar(0) +
                        QStringLiteral("h\u007f"),
                    QStringLiteral("a b c d e f g h")},
        SanitizeRow{"OnlyReplacedCharacters", QStringLiteral("///"), QString()},
        SanitizeRow{"ReplacedDashesAndSpaces", QStringLiteral(" -?- "), QString()},
        SanitizeRow{"Empty", QString(), QString()},
        SanitizeRow{"OtherCharactersKept", QStringLiteral("Été #1 (draft) 😀"),
                    QStringLiteral("Été #1 (draft) 😀")},
        SanitizeRow{"AsciiAtTheBudget", repeated(QStringLiteral("a"), 185),
                    repeated(QStringLiteral("a"), 185)},
        SanitizeRow{"AsciiOverTheBudget", repeated(QStringLiteral("b"), 200),
                    repeated(QStringLiteral("b"), 185)},
        SanitizeRow{"TwoByteCharacters", repeated(QStringLiteral("é"), 100),
                    repeated(QStringLiteral("é"), 92)},
        SanitizeRow{"EmojiCrossingTheBudgetDroppedWhole",
                    repeated(QStringLiteral("a"), 180) + emoji + QStringLiteral("bbbb"),
                    repeated(QStringLiteral("a"), 180)},
        SanitizeRow{"LaterShorterCharacterDoesNotFill",
                    repeated(QStringLiteral("a"), 184) + QStringLiteral("é") + QStringLiteral("a"),
                    repeated(QStringLiteral("a"), 184)},
        SanitizeRow{"CombiningMarksStayWithTheirBase",
                    repeated(QStringLiteral("a"), 183) + QStringLiteral("e\u0301"),
                    repeated(QStringLiteral("a"), 183)},
        SanitizeRow{"CutEndTrimmedAgain",
                    repeated(QStringLiteral("a"), 182) + QStringLiteral("-- zzzz"),
                    repeated(QStringLiteral("a"), 182)},
        SanitizeRow{"EachTrimRunsOnceAfterTheCut",
                    repeated(QStringLiteral("a"), 180) + QStringLiteral(" - - x"),
                    repeated(QStringLiteral("a"), 180) + QStringLiteral(" - ")}),
    [](const auto& info) { return std::string(info.param.name); });

// The rules against a real folder: a name is taken when anything is at its path.
class NoteFileRulesTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no rule is tried against a
    // folder that doesn't exist.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // ASSERT needs a function that returns void, and it leaves only this helper; the calling test
    // carries on.
    void touch(const QString& name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    VaultManager::IsTaken taken() const { return VaultManager::takenIn(folder.path()); }

    QTemporaryDir folder;
};

TEST_F(NoteFileRulesTest, NewNoteTakesTheFirstFreeNumber) {
    EXPECT_EQ(VaultManager::newNoteFilename(QStringLiteral("Plan"), taken()).filename, "Plan.md");
    touch(QStringLiteral("Plan.md"));
    touch(QStringLiteral("Plan-1.md"));
    touch(QStringLiteral("Plan-3.md"));
    // The first gap is used, not the number after the highest. The number goes into the file name
    // only, and the title stays as typed.
    const auto name = VaultManager::newNoteFilename(QStringLiteral("Plan"), taken());
    EXPECT_EQ(name.filename, "Plan-2.md");
    EXPECT_EQ(name.title, "Plan");
}

TEST_F(NoteFileRulesTest, NewNoteWithoutABaseIsUntitled) {
    // A space between replaced characters would survive as the base " - ".
    EXPECT_EQ(VaultManager::sanitizeFilename(QStringLiteral("??? / ...")), " - ");
    // Once the outer spaces are gone, each remaining character turns into a dash and the dashes
    // are trimmed, so the base is empty. The title then becomes Untitled along with the file name.
    const auto first = VaultManager::newNoteFilename(QStringLiteral("  ?*//... "), taken());
    EXPECT_EQ(first.filename, "Untitled.md");
    EXPECT_EQ(first.title, "Untitled");
    touch(QStringLiteral("Untitled.md"));
    EXPECT_EQ(VaultManager::newNoteFilename(QString(), taken()).filename, "Untitled-1.md");
}

TEST_F(NoteFileRulesTest, NewNoteKeepsATitleWithALetterEvenWithoutABase) {
    // Not reachable through sanitizing alone (letters survive it), so the title rule is
    // checked with a title of letters only.
    EXPECT_EQ(VaultManager::newNoteFilename(QStringLiteral("Été"), taken()).title, "Été");
    EXPECT_EQ(VaultManager::newNoteFilename(QStringLiteral("- 😀 -"), taken()).title, "- 😀 -");
    // The dashes go from the file name but the spaces inside them remain, while the title keeps
    // both.
    EXPECT_EQ(VaultManager::newNoteFilename(QStringLiteral("- 😀 -"), taken()).filename, " 😀 .md");
}

TEST_F(NoteFileRulesTest, DanglingLinkCountsAsTaken) {
    // QFile::exists follows links and says false for a link whose target is missing, so a plain
    // existence check would offer this name as free.
    ASSERT_EQ(::symlink("/nonexistent/target", folder.filePath("Plan.md").toLocal8Bit()), 0);
    EXPECT_EQ(VaultManager::newNoteFilename(QStringLiteral("Plan"), taken()).filename, "Plan-1.md");
    // A folder blocks the name as well, although it is no note.
    QDir(folder.path()).mkdir(QStringLiteral("Trip.md"));
    EXPECT_EQ(VaultManager::newNoteFilename(QStringLiteral("Trip"), taken()).filename, "Trip-1.md");
}

TEST_F(NoteFileRulesTest, CopiesCountFromTwo) {
    // The first copy carries no number and the next one is 2, so "copy 1" is not used.
    EXPECT_EQ(VaultManager::copyFilename(QStringLiteral("Plan"), taken()), "Plan - copy.md");
    touch(QStringLiteral("Plan - copy.md"));
    EXPECT_EQ(VaultManager::copyFilename(QStringLiteral("Plan"), taken()), "Plan - copy 2.md");
    touch(QStringLiteral("Plan - copy 2.md"));
    EXPECT_EQ(VaultManager::copyFilename(QStringLiteral("Plan"), taken()), "Plan - copy 3.md");
    EXPECT_EQ(VaultManager::copyFilename(QStringLiteral("///"), taken()), "Untitled - copy.md");
}

// The files in existing are created before the call. The current name need not be among them, as
// the last row shows.
struct RenameRow {
    const char* name;
    std::vector<const char*> existing;
    const char* current;
    QString title;
    std::optional<QString> result; // none: refused
};

void PrintTo(const RenameRow& row, std::ostream* os) {
    *os << row.name;
}

// The parameter comes in through WithParamInterface because the folder fixture already derives
// from Test; TestWithParam would bring in a second Test base.
class RenameRuleTest : public NoteFileRulesTest, public ::testing::WithParamInterface<RenameRow> {};

TEST_P(RenameRuleTest, GivesTheNewNameOrRefuses) {
    const RenameRow& row = GetParam();
    for (const char* name : row.existing)
        touch(QString::fromUtf8(name));
    EXPECT_EQ(VaultManager::renameFilename(QString::fromUtf8(row.current), row.title, taken()),
              row.result);
}

INSTANTIATE_TEST_SUITE_P(
    Renames, RenameRuleTest,
    ::testing::Values(
        RenameRow{"ToAFreeName",
                  {"Plan.md"},
                  "Plan.md",
                  QStringLiteral("Trip"),
                  QStringLiteral("Trip.md")},
        RenameRow{"SameTitleRefused", {"Plan.md"}, "Plan.md", QStringLiteral("Plan"), std::nullopt},
        RenameRow{"EmptyTitleRefused", {"Plan.md"}, "Plan.md", QString(), std::nullopt},
        RenameRow{
            "TitleWithoutBaseRefused", {"Plan.md"}, "Plan.md", QStringLiteral("///"), std::nullopt},
        RenameRow{"TakenNameGetsANumber",
                  {"Plan.md", "Trip.md"},
                  "Plan.md",
                  QStringLiteral("Trip"),
                  QStringLiteral("Trip-1.md")},
        RenameRow{"SearchReachingTheOwnFileRefused",
                  {"Plan.md", "Plan-1.md"},
                  "Plan-1.md",
                  QStringLiteral("Plan"),
                  std::nullopt},
        RenameRow{"SearchPassesOtherNumbers",
                  {"Plan.md", "Plan-1.md", "Plan-2.md", "Plan-4.md"},
                  "Plan-4.md",
                  QStringLiteral("Plan"),
                  QStringLiteral("Plan-3.md")},
        RenameRow{"CaseMattersOnThisFileSystem",
                  {"plan.md"},
                  "plan.md",
                  QStringLiteral("Plan"),
                  QStringLiteral("Plan.md")},
        RenameRow{
            "MissingOwnFileStillRefused", {}, "Plan.md", QStringLiteral("Plan"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteFileRulesPredicate, AskedOnlyForTheCandidates) {
    QStringList asked;
    const VaultManager::IsTaken isTaken = [&asked](const QString& name) {
        asked << name;
        // Says taken for the first two questions and free for the third. The list then proves that
        // candidates are asked about once, in order, as bare names without a folder, and that the
        // search ends at the first free one.
        return asked.size() < 3;
    };
    EXPECT_EQ(VaultManager::newNoteFilename(QStringLiteral("a"), isTaken).filename, "a-2.md");
    EXPECT_EQ(asked, (QStringList{QStringLiteral("a.md"), QStringLiteral("a-1.md"),
                                  QStringLiteral("a-2.md")}));
}

} // namespace
