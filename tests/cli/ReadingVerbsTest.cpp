/*
 * Runs the reading commands `list`, `search`, `show` and `screens` against a temporary vault and
 * checks their output, exit codes and error records. Tests fill the vault with files, call the
 * tool in process through the fixture's helpers, and then read the JSON result or the JSON error.
 * Tables of rows cover filters, the ways a word is resolved to a note, and the order in which
 * missing needs are reported. The last part repeats commands with a sink for the output and
 * compares the bytes with the collected form.
 */
#include "CLITestSupport.h"

#include "store/AppSettings.h"

namespace {

// Must stay in sorted order, because it is compared with QJsonObject::keys(), which returns the
// keys sorted. A new record field has to be added here in its sorted place.
const QStringList recordKeysWithoutBody{"allSpaces", "collapsed", "color",    "created", "file",
                                        "frame",     "id",        "modified", "opacity", "open",
                                        "pinned",    "reminder",  "title"};

// ---- Records

class NoteRecordTest : public CLIVaultTest {};

// Compares the output byte for byte, so key order, number format, escaping and the closing line
// break are all fixed by this test. Parsing the JSON first would hide changes in any of them.
TEST_F(NoteRecordTest, ShowWritesTheWholeRecordWithBody) {
    addFile("Shop.md",
            "---\ntitle: \"Shop / \\\"errands\\\"\"\ncreated: 2026-09-20T18:40:11Z\n"
            "position_x: 100.0\nposition_y: 500.0\nsize_width: 280.0\nsize_height: 200.0\n"
            "pinned: true\nopen: true\ncollapsed: false\ncolor: blue\nopacity: 0.3333\n"
            "reminder: 2026-10-01T09:00:00Z\n---\n\n# Shop\nMilk \xc3\xa9\n",
            utc("2026-09-21T10:00:00.900Z"));
    const CLIOutput output = run({"show", "Shop"});
    ASSERT_EQ(output.exitCode, 0) << output.standardError.toStdString();
    // The frame's top is 900 - (500 + 200) = 200, and the opacity 0.3333 is written as 0.33. The
    // accented letter stays as its two UTF-8 bytes instead of an escape, and the blank line after
    // the front matter is not part of the body. allSpaces is not set in the file, so its value
    // here is the default.
    const QByteArray expected =
        "{\"allSpaces\":true,\"body\":\"# Shop\\nMilk \xc3\xa9\\n\",\"collapsed\":false,"
        "\"color\":\"blue\",\"created\":\"2026-09-20T18:40:11Z\",\"file\":\"" +
        pathOf("Shop.md").toUtf8() +
        "\",\"frame\":{\"height\":200,\"top\":200,\"width\":280,\"x\":100},\"id\":\"Shop\","
        "\"modified\":\"2026-09-21T10:00:00Z\",\"opacity\":0.33,\"open\":true,\"pinned\":true,"
        "\"reminder\":\"2026-10-01T09:00:00Z\",\"title\":\"Shop / \\\"errands\\\"\"}\n";
    EXPECT_EQ(output.standardOutput.toStdString(), expected.toStdString());
    EXPECT_TRUE(output.standardError.isEmpty());
}

TEST_F(NoteRecordTest, AbsentFrameAndReminderAreNullAndListHasNoBody) {
    // One note has a size without a position and the other a position without a size, so both ways
    // of having half a frame are covered.
    addNote("Half.md", "Half", "text\n", utc("2026-09-20T12:00:00Z"),
            "size_width: 300.0\nsize_height: 200.0\n");
    addNote("Other half.md", "Other half", "text\n", utc("2026-09-20T11:00:00Z"),
            "position_x: 3.0\nposition_y: 4.0\n");
    const QJsonArray records = result(run({"list"})).array();
    ASSERT_EQ(records.size(), 2);
    for (const QJsonValue& v : records) {
        const QJsonObject note = v.toObject();
        // Absent values are written as null and their keys stay, so the set of keys is the same
        // for each note.
        EXPECT_EQ(note.keys(), recordKeysWithoutBody);
        EXPECT_TRUE(note.value("frame").isNull());
        EXPECT_TRUE(note.value("reminder").isNull());
    }
}

TEST_F(NoteRecordTest, IdDropsOnlyTheLastExtension) {
    // The name has a dot of its own: cutting at the first dot would give "v1" and cutting at the
    // last gives "v1.2 plan".
    addNote("v1.2 plan.md", "Plan");
    const QJsonObject note = result(run({"show", "v1.2 plan"})).object();
    EXPECT_EQ(note.value("id").toString(), "v1.2 plan");
    EXPECT_EQ(note.value("file").toString(), pathOf("v1.2 plan.md"));
}

TEST_F(NoteRecordTest, AWindowAboveAndLeftOfTheMainDisplayHasNegativeCoordinates) {
    addNote("Away.md", "Away", "", utc("2026-09-20T12:00:00Z"),
            "position_x: -300.0\nposition_y: 950.0\nsize_width: 280.0\nsize_height: 200.0\n");
    const QJsonObject frame = result(run({"show", "Away"})).object().value("frame").toObject();
    EXPECT_EQ(frame.value("x").toDouble(), -300);
    // The stored y is the lower edge counted upwards, so the upper edge lies at 1150, which is 250
    // above a display 900 high, and top is -250.
    EXPECT_EQ(frame.value("top").toDouble(), 900 - (950 + 200));
}

TEST_F(NoteRecordTest, ModifiedIsTheFileTimeFlooredToTheSecond) {
    // One millisecond before midnight: rounding to the nearest second would move the time to the
    // next day.
    addNote("Late.md", "Late", "", utc("2026-09-20T23:59:59.999Z"));
    EXPECT_EQ(result(run({"show", "Late"})).object().value("modified").toString(),
              "2026-09-20T23:59:59Z");
}

// ---- list

class ListTest : public CLIVaultTest {};

TEST_F(ListTest, AnEmptyVaultGivesAnEmptyArray) {
    const CLIOutput output = run({"list"});
    EXPECT_EQ(output.exitCode, 0);
    EXPECT_EQ(output.standardOutput, "[]\n");
    EXPECT_TRUE(output.standardError.isEmpty());
}

// Each file but the first breaks one condition: a leading dot, an upper-case extension, another
// extension, a sub-folder, or bytes that are not UTF-8. The unreadable file is left out without
// failing the whole listing.
TEST_F(ListTest, OnlyVisibleMdFilesDirectlyInsideAreNotes) {
    addNote("Note.md", "Note");
    addNote(".hidden.md", "Hidden");
    addNote("Upper.MD", "Upper");
    addNote("plain.txt", "Text");
    addNote("sub/Inner.md", "Inner");
    addFile("Broken.md", "---\ntitle: \"Broken\"\n---\n\n\xff\xfe not UTF-8\n");
    EXPECT_EQ(ids(result(run({"list"})).array()), QStringList{"Note"});
}

TEST_F(ListTest, NewestFirstWithTiesInFileNameOrder) {
    // The tied notes are added as b and then a, so the order of creation cannot pass for the order
    // of file names.
    addNote("b.md", "B", "", utc("2026-09-20T12:00:00Z"));
    addNote("a.md", "A", "", utc("2026-09-20T12:00:00Z"));
    addNote("c.md", "C", "", utc("2026-09-21T12:00:00Z"));
    addNote("d.md", "D", "", utc("2026-09-19T12:00:00Z"));
    EXPECT_EQ(ids(result(run({"list"})).array()), (QStringList{"c", "a", "b", "d"}));
}

struct FilterRow {
    const char* name;
    QStringList options;
    QStringList ids;
};

void PrintTo(const FilterRow& row, std::ostream* os) {
    *os << row.name;
}

// Takes the parameter through WithParamInterface because ListTest already derives from the test
// base class; TestWithParam would bring in that base a second time.
class ListFilter : public ListTest, public ::testing::WithParamInterface<FilterRow> {};

TEST_P(ListFilter, KeepsWhatTheOptionsAskFor) {
    // The times fall by one second from note to note, so the expected ids stand in the order in
    // which the notes are added here. The last note sets neither open nor color and shows the
    // defaults, closed and yellow.
    addNote("open blue.md", "1", "", utc("2026-09-20T12:00:04Z"), "open: true\ncolor: blue\n");
    addNote("closed blue.md", "2", "", utc("2026-09-20T12:00:03Z"), "color: blue\n");
    addNote("open pink.md", "3", "", utc("2026-09-20T12:00:02Z"), "open: true\ncolor: pink\n");
    addNote("closed yellow.md", "4", "", utc("2026-09-20T12:00:01Z"));
    EXPECT_EQ(ids(result(run(QStringList{"list"} + GetParam().options)).array()), GetParam().ids);
}

// A false value for the open option means no filter at all, not a request for closed notes. Given
// together, the two options must both hold: of two blue notes and two open ones, only "open blue"
// is left.
INSTANTIATE_TEST_SUITE_P(
    Rows, ListFilter,
    ::testing::Values(
        FilterRow{"all", {}, {"open blue", "closed blue", "open pink", "closed yellow"}},
        FilterRow{"open_only", {"--open"}, {"open blue", "open pink"}},
        FilterRow{"no_open_filters_nothing",
                  {"--no-open"},
                  {"open blue", "closed blue", "open pink", "closed yellow"}},
        FilterRow{"open_false_filters_nothing",
                  {"--open=false"},
                  {"open blue", "closed blue", "open pink", "closed yellow"}},
        FilterRow{"one_colour", {"--color", "blue"}, {"open blue", "closed blue"}},
        FilterRow{"open_and_colour", {"--open", "--color", "blue"}, {"open blue"}},
        FilterRow{"default_colour_of_a_plain_file", {"--color", "yellow"}, {"closed yellow"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, AColourNameMustBeWrittenAsInFiles) {
    addNote("a.md", "A");
    // The names are case-sensitive, and an empty value is an unknown colour rather than a missing
    // filter.
    for (const char* value : {"Blue", ""}) {
        const QJsonObject record = error(run({"list", "--color", value}), 1);
        EXPECT_EQ(record.value("error").toString(),
                  QStringLiteral("unknown color \"%1\"; one of yellow, pink, blue, green, purple, "
                                 "orange, white, black")
                      .arg(QString::fromLatin1(value)));
    }
    // "--color" as the last word holds the empty value.
    EXPECT_EQ(error(run({"list", "--vault", vaultPath(), "--color"}, false), 1)
                  .value("error")
                  .toString()
                  .left(16),
              "unknown color \"\"");
}

// ---- search

class SearchTest : public CLIVaultTest {};

TEST_F(SearchTest, TitleLineAndAtMostFiveBodyLines) {
    addNote("Milk.md", "Milk run",
            "milk one\nnone\nMILK two\nmilk three\nmilk four\nmilk five\nmilk six\nmilk seven\n");
    const QJsonArray hits = result(run({"search", "Milk"})).array();
    ASSERT_EQ(hits.size(), 1);
    const QJsonObject hit = hits[0].toObject();
    EXPECT_EQ(hit.keys(), (QStringList{"matches", "note"}));
    EXPECT_EQ(hit.value("note").toObject().keys(), recordKeysWithoutBody);
    const QJsonArray matches = hit.value("matches").toArray();
    const QJsonArray expected = QJsonDocument::fromJson(R"([
        {"line":0,"text":"Milk run"},{"line":1,"text":"milk one"},{"line":3,"text":"MILK two"},
        {"line":4,"text":"milk three"},{"line":5,"text":"milk four"},
        {"line":6,"text":"milk five"}])")
                                    .array();
    EXPECT_EQ(matches, expected);
}

TEST_F(SearchTest, CarriageReturnsStayAndAccentsMatchInEitherForm) {
    // The first line holds the accented letter as one code point, the third as a letter plus a
    // combining accent, and the query is in upper case. The title has no match, so the array
    // starts with a body line.
    addNote("Cafe.md", "Notes", "Caf\xc3\xa9 au lait\r\nplain\r\ncafe\xcc\x81 noir\r\n");
    const QJsonArray matches =
        result(run({"search", "CAF\xc3\x89"})).array()[0].toObject().value("matches").toArray();
    ASSERT_EQ(matches.size(), 2);
    // The text comes back as stored, with its carriage return and its own accent form, not in the
    // folded form used for comparing.
    EXPECT_EQ(matches[0].toObject().value("text").toString(),
              QString::fromUtf8("Caf\xc3\xa9 au lait\r"));
    EXPECT_EQ(matches[1].toObject().value("line").toInt(), 3);
    EXPECT_EQ(matches[1].toObject().value("text").toString(),
              QString::fromUtf8("cafe\xcc\x81 noir\r"));
}

TEST_F(SearchTest, OnlyTheFirstWordIsTheQueryAndNotesWithoutMatchesAreLeftOut) {
    addNote("a.md", "A", "red apple\n", utc("2026-09-20T12:00:01Z"));
    addNote("b.md", "B", "green apple\n", utc("2026-09-20T12:00:02Z"));
    addNote("c.md", "C", "pear\n", utc("2026-09-20T12:00:03Z"));
    // If the second word counted too, the pear note would be among the hits. The two that remain
    // come newest first, b before a.
    QJsonArray hits = result(run({"search", "apple", "pear"})).array();
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].toObject().value("note").toObject().value("id").toString(), "b");
    EXPECT_EQ(hits[1].toObject().value("note").toObject().value("id").toString(), "a");
    // A query with a space has to arrive as one word, and it is then searched as one piece of
    // text, so "green apple" does not match.
    hits = result(run({"search", "red apple"})).array();
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].toObject().value("note").toObject().value("id").toString(), "a");
    // No hits is a success with an empty array, not an error.
    EXPECT_EQ(result(run({"search", "plum"})).array().size(), 0);
}

TEST_F(SearchTest, FiltersApplyBeforeMatching) {
    // Both notes contain the query, so the filter alone decides which one is returned.
    addNote("a.md", "A", "apple\n", utc("2026-09-20T12:00:01Z"), "open: true\n");
    addNote("b.md", "B", "apple\n", utc("2026-09-20T12:00:02Z"), "color: pink\n");
    EXPECT_EQ(result(run({"search", "apple", "--open"})).array().size(), 1);
    EXPECT_EQ(result(run({"search", "apple", "--color", "pink"}))
                  .array()[0]
                  .toObject()
                  .value("note")
                  .toObject()
                  .value("id")
                  .toString(),
              "b");
}

// ---- Resolving a note word

struct ResolveRow {
    // In word and idOrMessage, "@outside" is replaced at run time, since the name of the file
    // beside the vault depends on the temporary folder and is not known when the rows are written.
    const char* name;
    QString word;
    int code;
    QString idOrMessage;    // the id shown, or the error message
    QStringList candidates; // for code 3
};

void PrintTo(const ResolveRow& row, std::ostream* os) {
    *os << row.name;
}

// Each row gets a fresh vault with two titles that share a beginning, one unreadable file, and
// notes that must not be reachable: hidden, in a sub-folder, and next to the vault. The outside
// file is real, so "no note matches" proves that the path was refused and not just that nothing
// was there.
class Resolve : public CLIVaultTest, public ::testing::WithParamInterface<ResolveRow> {
protected:
    void SetUp() override {
        addNote("Groceries.md", "Groceries");
        addNote("Grocery run.md", "Grocery run");
        addNote("Plan.md", "Trip plan");
        addNote("sub/Inner.md", "Inside");
        addNote(".secret.md", "Secret");
        addFile("Broken.md", "---\ntitle: \"Broken\"\n---\n\n\xff\n");
        // The folder above the vault is shared with other temporary folders, so the file name
        // includes the vault's own name to keep it from colliding.
        QDir outside(vaultPath());
        outside.cdUp();
        m_outsideName = QStringLiteral("outside-%1").arg(QFileInfo(vaultPath()).fileName());
        QFile file(outside.filePath(m_outsideName + ".md"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("---\ntitle: \"Far away\"\n---\n\nbody\n");
        // Remembered only once the file is open. The QFile closes when this method ends, which
        // writes the text out before the test body runs.
        m_outsidePath = file.fileName();
    }
    // The file lies outside the vault folder, so removing the vault would leave it behind.
    void TearDown() override { QFile::remove(m_outsidePath); }

    QString m_outsideName;
    QString m_outsidePath;
};

TEST_P(Resolve, FindsOneNoteByFileNameOrUniqueTitlePart) {
    const ResolveRow& row = GetParam();
    QString word = row.word;
    // The same replacement is made in the expected message below, because the error repeats the
    // word as it was given.
    word.replace("@outside", m_outsideName);
    const CLIOutput output = run({"show", word});
    if (row.code == 0) {
        EXPECT_EQ(result(output).object().value("id").toString(), row.idOrMessage);
        // A found note has no error record, so the checks below apply only to the failing rows.
        return;
    }
    const QJsonObject record = error(output, row.code);
    QString message = row.idOrMessage;
    message.replace("@outside", m_outsideName);
    EXPECT_EQ(record.value("error").toString(), message);
    if (row.code == 3) {
        // The candidates are compared as an ordered list, so their order is part of what is
        // checked.
        QStringList candidates;
        for (const QJsonValue& v : record.value("candidates").toArray())
            candidates << v.toString();
        EXPECT_EQ(candidates, row.candidates);
    } else {
        EXPECT_FALSE(record.contains("candidates"));
    }
}

// Exit code 0 is a note found, 1 a usage error or an unreadable file, 2 no match and 3 several
// matches. An exact file name is tried before titles, and when that file is unreadable the search
// ends there instead of going on to titles. The empty word has to be caught early, since an empty
// text is part of every title.
INSTANTIATE_TEST_SUITE_P(
    Rows, Resolve,
    ::testing::Values(
        ResolveRow{"file_name", "Groceries", 0, "Groceries", {}},
        ResolveRow{"file_name_with_extension", "Groceries.md", 0, "Groceries", {}},
        ResolveRow{"unique_title_part_any_case", "TRIP", 0, "Plan", {}},
        ResolveRow{"file_name_wins_over_titles", "Plan", 0, "Plan", {}},
        ResolveRow{"ambiguous_title_part",
                   "groc",
                   3,
                   "\"groc\" matches 2 notes",
                   {"Groceries", "Grocery run"}},
        ResolveRow{"no_match", "nothing", 2, "no note matches \"nothing\"", {}},
        ResolveRow{"a_file_that_is_not_utf8_is_named_and_never_left_for_the_titles",
                   "Broken",
                   1,
                   "Broken.md cannot be read as a note: it is not valid UTF-8 text",
                   {}},
        ResolveRow{"a_path_into_a_sub_folder_reaches_no_file",
                   "sub/Inner",
                   2,
                   "no note matches \"sub/Inner\"",
                   {}},
        ResolveRow{"a_path_out_of_the_vault_reaches_no_file",
                   "../@outside",
                   2,
                   "no note matches \"../@outside\"",
                   {}},
        ResolveRow{"an_absolute_path_reaches_no_file",
                   "/etc/hostname",
                   2,
                   "no note matches \"/etc/hostname\"",
                   {}},
        ResolveRow{"a_hidden_file_is_no_note", ".secret", 2, "no note matches \".secret\"", {}},
        ResolveRow{"an_empty_word_is_a_usage_error", "", 1, "show <note>", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Vault location

class VaultLocation : public CLIVaultTest {};

TEST_F(VaultLocation, TheOptionWinsAndAnEmptyOptionFallsBackToTheSetting) {
    addNote("Here.md", "Here");
    QTemporaryDir other;
    // The setting points to an empty folder, so finding "Here" shows that the option won, and
    // finding nothing shows that the setting was used.
    AppSettings::setValue(SettingsKey::vaultPath, other.path());
    EXPECT_EQ(ids(result(run({"list", "--vault", vaultPath()}, false)).array()),
              QStringList{"Here"});
    EXPECT_EQ(result(run({"list", "--vault", ""}, false)).array().size(), 0);
    // With the setting back on the filled vault, an empty option in either spelling and no option
    // at all must give the same list.
    AppSettings::setValue(SettingsKey::vaultPath, vaultPath());
    EXPECT_EQ(ids(result(run({"list", "--vault="}, false)).array()), QStringList{"Here"});
    EXPECT_EQ(ids(result(run({"list"}, false)).array()), QStringList{"Here"});
}

TEST_F(VaultLocation, NoVaultAnywhere) {
    EXPECT_EQ(error(run({"list"}, false), 4).value("error").toString(),
              "no vault: pass --vault <dir> or choose one in Pinwhistle");
    // The display is missing here as well, yet the vault is what gets reported: `show` needs it
    // first.
    EXPECT_EQ(error(run({"show", "x"}, false, false), 4).value("error").toString(),
              "no vault: pass --vault <dir> or choose one in Pinwhistle");
}

TEST_F(VaultLocation, APlainFileOrAMissingPathIsNoDirectory) {
    // A real note file is used as the vault path, so the error comes from its being a file and not
    // from its being absent.
    addNote("file.md", "F");
    EXPECT_EQ(
        error(run({"list", "--vault", pathOf("file.md")}, false), 4).value("error").toString(),
        "vault is not a directory: " + pathOf("file.md"));
    EXPECT_EQ(
        error(run({"list", "--vault", pathOf("missing")}, false), 4).value("error").toString(),
        "vault is not a directory: " + pathOf("missing"));
}

// The shell leaves a tilde alone in some spellings, such as --vault=~/Notes in many shells, so the
// tool expands it itself. The stored setting is taken literally, and "~/Notes" is then no
// directory.
TEST_F(VaultLocation, TildeIsExpandedInTheOptionOnly) {
    const QString home = TestEnvironment::homePath();
    QDir(home).mkpath("Notes");
    QFile file(home + "/Notes/Home.md");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Home\n");
    // Closing writes the buffered text to disk before the run reads the folder. The file has no
    // front matter and still counts as a note.
    file.close();
    EXPECT_EQ(ids(result(run({"list", "--vault", "~/Notes"}, false)).array()), QStringList{"Home"});
    AppSettings::setValue(SettingsKey::vaultPath, "~/Notes");
    EXPECT_EQ(error(run({"list"}, false), 4).value("error").toString(),
              "vault is not a directory: ~/Notes");
    // The home folder is not part of the vault, so it is emptied by hand and made again for
    // whichever test uses it next.
    QDir(home).removeRecursively();
    QDir().mkpath(home);
}

// ---- The order in which needs are checked

struct NeedRow {
    const char* name;
    QStringList words;
    // The two flags say whether the run is given a vault and a display. When both are false, the
    // message shows which one is asked for first.
    bool vault;
    bool display;
    int code;
    const char* message;
};

void PrintTo(const NeedRow& row, std::ostream* os) {
    *os << row.name;
}

// Only one error is reported per run, so a row that lacks several things at once reveals the order
// of the checks. `list` and `search` ask for the display before the vault; `show` asks for the
// vault, then the note, and the display last.
class NeedOrder : public CLIVaultTest, public ::testing::WithParamInterface<NeedRow> {};

TEST_P(NeedOrder, ReportsTheFirstMissingNeed) {
    // With this note in place, `show Here` resolves when a vault is given, which leaves the
    // display as the only thing missing.
    addNote("Here.md", "Here");
    const NeedRow& row = GetParam();
    const QJsonObject record = error(run(row.words, row.vault, row.display), row.code);
    EXPECT_EQ(record.value("error").toString(), QString::fromUtf8(row.message));
}

// Shared by several rows, and declared before the table that uses them. They are plain pointers to
// literals, so they are set before any code builds the rows.
const char* const noDisplay = "no display: geometry needs a logged-in session";
const char* const noVault = "no vault: pass --vault <dir> or choose one in Pinwhistle";

// The colour "red" is not a known one, but without a vault the row expects code 4, so the value is
// checked after the vault. An option that the command does not have is reported even before its
// missing note word.
INSTANTIATE_TEST_SUITE_P(
    Rows, NeedOrder,
    ::testing::Values(
        NeedRow{"screens_needs_a_display", {"screens"}, false, false, 1, noDisplay},
        NeedRow{"list_display_before_vault", {"list"}, false, false, 1, noDisplay},
        NeedRow{"list_vault_after_display", {"list"}, false, true, 4, noVault},
        NeedRow{"list_colour_after_the_vault", {"list", "--color", "red"}, false, true, 4, noVault},
        NeedRow{"show_word_first", {"show"}, false, false, 1, "show <note>"},
        NeedRow{"show_vault_before_display", {"show", "Here"}, false, false, 4, noVault},
        NeedRow{"show_missing_note_without_display",
                {"show", "missing"},
                true,
                false,
                2,
                "no note matches \"missing\""},
        NeedRow{"show_display_after_resolving", {"show", "Here"}, true, false, 1, noDisplay},
        NeedRow{"search_query_first", {"search"}, false, false, 1, "search <query>"},
        NeedRow{"search_empty_query", {"search", ""}, true, true, 1, "search <query>"},
        NeedRow{"search_display_before_vault", {"search", "x"}, false, false, 1, noDisplay},
        NeedRow{"unknown_option_before_everything",
                {"show", "--color", "x"},
                false,
                false,
                1,
                "show: unknown option --color (see pinwhistle --help)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Streaming

class StreamedOutputTest : public CLIVaultTest {
protected:
    // The run with its result written through a sink as it is made, the way a real run writes
    // standard output.
    CLIOutput runStreamed(QStringList words) {
        // The vault goes in as ordinary words at the end, after the options of the command under
        // test.
        words << QStringLiteral("--vault") << vaultPath();
        CLIContext context;
        // The screen has to agree with the one used for collected runs, because frames are
        // computed from its height and the two outputs are compared byte for byte.
        context.screens = [] {
            return std::vector<ScreenGeometry::Screen>{
                {QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)}};
        };
        QByteArray streamed;
        context.resultSink = [&](const char* data, std::size_t size) {
            // The size is passed on, since a chunk is a pointer and a length and need not end in a
            // zero byte.
            streamed.append(data, qsizetype(size));
            return true;
        };
        CLIOutput output = CLIMain::runWith(words, context);
        // With a sink in place the result must not be collected a second time. The streamed bytes
        // are then put in the same field, so callers can compare both kinds of run alike.
        EXPECT_TRUE(output.standardOutput.isEmpty());
        output.standardOutput = streamed;
        return output;
    }
};

// Streamed or collected, `list` and `search` write the same bytes: newest first, ties in
// file-name order, the filters applied, unreadable files left out.
TEST_F(StreamedOutputTest, ListAndSearchWriteTheSameDocumentWhenStreamed) {
    // The remainders 3, 5, 2 and 17 mix colour, text, open state and time independently. With 300
    // notes on 17 different seconds, each second is shared by 17 or 18 notes, so the tie order
    // matters throughout. Numbers are padded to three digits to make file-name order equal to
    // number order.
    for (int i = 0; i < 300; ++i) {
        const QString colour = i % 3 == 0 ? "blue" : "yellow";
        addNote(QStringLiteral("n%1.md").arg(i, 3, 10, QChar(u'0')),
                QStringLiteral("Note %1").arg(i),
                i % 5 == 0 ? "# Note\nmarmalade\n" : "# Note\nbread\n",
                utc("2026-09-20T12:00:00Z").addSecs(i % 17),
                QStringLiteral("color: %1\nopen: %2\nposition_x: 1.0\nposition_y: 2.0\n"
                               "size_width: 300.0\nsize_height: 200.0\n")
                    .arg(colour, i % 2 ? "true" : "false"));
    }
    // Not valid UTF-8, so it must be missing from both forms of the output; the count of 300 below
    // confirms that it is left out.
    addFile("broken.md", "\xff\xfe");
    // Includes a search without hits, where the streamed document must still be a complete empty
    // array, and `show`, which writes one record instead of an array.
    for (const QStringList& words :
         {QStringList{"list"}, QStringList{"list", "--pretty"}, QStringList{"list", "--open"},
          QStringList{"list", "--color", "blue", "--pretty"}, QStringList{"search", "marmalade"},
          QStringList{"search", "MARMALADE", "--open", "--pretty"},
          QStringList{"search", "nothing at all"}, QStringList{"show", "n007"}}) {
        const CLIOutput collected = run(words);
        const CLIOutput streamed = runStreamed(words);
        EXPECT_EQ(streamed.exitCode, collected.exitCode) << words.join(' ').toStdString();
        EXPECT_EQ(streamed.standardOutput, collected.standardOutput)
            << words.join(' ').toStdString();
    }
    const QJsonArray listed = result(run({"list"})).array();
    ASSERT_EQ(listed.size(), 300);
    // The largest remainder of 17 is 16, so the newest notes are 16 seconds past noon.
    EXPECT_EQ(listed[0].toObject().value("modified").toString(), "2026-09-20T12:00:16Z");
    // Errors are no stream: an unknown colour still comes after the listing, on its own.
    const CLIOutput unknown = runStreamed({"list", "--color", "teal"});
    EXPECT_EQ(unknown.exitCode, 1);
    // This field now holds what the sink received, so not even an opening bracket may have been
    // sent before the error was found.
    EXPECT_TRUE(unknown.standardOutput.isEmpty());
}

} // namespace
