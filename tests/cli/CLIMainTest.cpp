/*
 * Checks the command line's outer layer: when the program acts as a command line tool, how its
 * help is styled, and which stream and exit code a run ends with. Runs go through CLIMain::runWith
 * with a context built in the test, so the terminal flag, the environment and the displays are set
 * here and not taken from the machine. Output is compared byte for byte, which means a change to
 * the help text or to an error message has to be matched by the sizes, digests and literals below.
 */
#include "cli/CLIMain.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Starts from an empty environment, so a TERM or NO_COLOR set in the shell that runs the tests
// cannot change a result. If a name is given twice, the last value stays.
QProcessEnvironment environmentOf(std::initializer_list<std::pair<const char*, const char*>> vars) {
    QProcessEnvironment env;
    for (const auto& [name, value] : vars)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return env;
}

// toHex writes lowercase digits, so the expected digests must be lowercase too.
QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// ---- Mode test

struct ModeRow {
    // The first argument is the program's own path, as in argv.
    const char* name;
    QStringList arguments;
    QProcessEnvironment environment;
    bool commandLine;
};

// Shows the row's name in test output; the other row types below have the same overload for the
// same reason.
void PrintTo(const ModeRow& row, std::ostream* os) {
    *os << row.name;
}

class ModeChoice : public ::testing::TestWithParam<ModeRow> {};

TEST_P(ModeChoice, SelectsTheCommandLineByNameOrVariable) {
    EXPECT_EQ(CLIMain::shouldRun(GetParam().arguments, GetParam().environment),
              GetParam().commandLine);
}

// Either condition is enough: a last path component of exactly "pinwhistle", or the variable set
// to exactly "1". That is why "0" does not switch off a matching name, and why the variable works
// with an empty argument list. A matching folder name does not count.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModeChoice,
    ::testing::Values(
        ModeRow{"link_named_pinwhistle", {"/usr/bin/pinwhistle", "list"}, {}, true},
        ModeRow{"bare_name_pinwhistle", {"pinwhistle"}, {}, true},
        ModeRow{"app_name", {"/usr/bin/Pinwhistle"}, {}, false},
        ModeRow{"name_compared_case_sensitively", {"/opt/PINWHISTLE"}, {}, false},
        ModeRow{
            "directory_named_pinwhistle_is_not_the_name", {"/pinwhistle/Pinwhistle"}, {}, false},
        ModeRow{"variable_one",
                {"/usr/bin/Pinwhistle"},
                environmentOf({{"PINWHISTLE_CLI", "1"}}),
                true},
        ModeRow{
            "variable_one_without_arguments", {}, environmentOf({{"PINWHISTLE_CLI", "1"}}), true},
        ModeRow{"variable_true_is_not_one",
                {"/usr/bin/Pinwhistle"},
                environmentOf({{"PINWHISTLE_CLI", "true"}}),
                false},
        ModeRow{"variable_zero_and_the_name_still_selects",
                {"/usr/bin/pinwhistle"},
                environmentOf({{"PINWHISTLE_CLI", "0"}}),
                true},
        ModeRow{"no_arguments", {}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Help text and styling

TEST(HelpText, IsTheFortyThreeLinesByteForByte) {
    // 42 line breaks with none at the end make 43 lines. The final newline is added when the help
    // is written, so the constant must not carry one.
    const QByteArray text = CLIMain::usage.toUtf8();
    EXPECT_EQ(text.size(), 1978);
    EXPECT_EQ(text.count('\n'), 42);
    EXPECT_FALSE(text.endsWith('\n'));
    // The digest catches edits that keep the size and line count, such as two swapped letters.
    EXPECT_EQ(sha256(text), "f1871f501af6d85ab5044ec318e9d020ca8a9a3385941b51160b1ea6ab5dec1b");
    // Printable ASCII only, so one byte is one column and the aligned columns hold on any
    // terminal. Bytes from 0x80 up fail whether char is signed or not.
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f));
}

TEST(HelpText, StylingBoldsTheSevenHeadingsAndElevenVerbsOnly) {
    const QString styled = CLIMain::styledUsage();
    // Seven headings and eleven verbs make 18 bold starts, and each needs its own reset or the
    // bold would run on into the following text.
    EXPECT_EQ(styled.count(QStringLiteral("\x1b[1m")), 18);
    EXPECT_EQ(styled.count(QStringLiteral("\x1b[0m")), 18);
    // The digest includes the newline that follows the help on output.
    EXPECT_EQ(sha256(styled.toUtf8() + '\n'),
              "87abc30eb3df58f81be99cb23cbd0f5baa670f4d97f4a850c7d8052aa7b30787");
    // Styling must not add or remove lines. This is an ASSERT because the checks below index into
    // the list.
    const QStringList lines = styled.split('\n');
    ASSERT_EQ(lines.size(), 43);
    // Indexes count from zero, so this is the twentieth line. A heading is bold over its whole
    // length.
    EXPECT_EQ(lines[19], QStringLiteral("\x1b[1mWINDOWS (the app must be running)\x1b[0m"));
    // Only the verb is inside the codes; the padding after it is unchanged, so the descriptions
    // still line up on screen.
    EXPECT_EQ(lines[3], QStringLiteral("  \x1b[1mscreens\x1b[0m                     displays; "
                                       "`visible` leaves out the menu bar and Dock"));
    // "set," with its comma is no verb word; continuation lines and entries stay plain.
    EXPECT_EQ(lines[33], CLIMain::usage.split('\n')[33]);
    EXPECT_EQ(lines[0], CLIMain::usage.split('\n')[0]);
    EXPECT_EQ(lines[7], CLIMain::usage.split('\n')[7]);
    EXPECT_EQ(lines[25], CLIMain::usage.split('\n')[25]);
}

struct StyleRow {
    const char* name;
    bool isTerminal;
    QProcessEnvironment environment;
    bool styled;
};

void PrintTo(const StyleRow& row, std::ostream* os) {
    *os << row.name;
}

class HelpStyling : public ::testing::TestWithParam<StyleRow> {};

// Three things turn styling off: output that is no terminal, a NO_COLOR that is not empty, and a
// TERM of exactly "dumb". A missing TERM does not.
TEST_P(HelpStyling, OnlyOnATerminalThatAllowsIt) {
    EXPECT_EQ(CLIMain::shouldStyleHelp(GetParam().isTerminal, GetParam().environment),
              GetParam().styled);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HelpStyling,
    ::testing::Values(
        StyleRow{"pipe", false, environmentOf({{"TERM", "xterm"}}), false},
        StyleRow{"terminal", true, environmentOf({{"TERM", "xterm"}}), true},
        StyleRow{"terminal_without_term", true, {}, true},
        StyleRow{"no_color_set", true, environmentOf({{"NO_COLOR", "1"}}), false},
        StyleRow{"no_color_empty_still_styles", true, environmentOf({{"NO_COLOR", ""}}), true},
        StyleRow{"term_dumb", true, environmentOf({{"TERM", "dumb"}}), false},
        StyleRow{"term_dumber_is_not_dumb", true, environmentOf({{"TERM", "dumber"}}), true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- One run: help, errors and the streams they go to

class RunTest : public ::testing::Test {
protected:
    // Runs the words against a context with no displays, so a screens command that gets past its
    // option check ends in the "no display" error. TERM is one that allows styling, which leaves
    // the terminal flag alone to decide it.
    CLIOutput run(const QStringList& words, bool terminal = false) {
        CLIContext context;
        context.stdoutIsTerminal = terminal;
        context.environment = environmentOf({{"TERM", "xterm"}});
        context.screens = [] { return std::vector<ScreenGeometry::Screen>{}; };
        return CLIMain::runWith(words, context);
    }
    // The expected help of a run whose output is not a terminal.
    const QByteArray plainHelp = CLIMain::usage.toUtf8() + '\n';
};

struct RunRow {
    const char* name;
    QStringList words;
    int exitCode;
    const char* standardError; // nullptr: plain help on standard output
};

void PrintTo(const RunRow& row, std::ostream* os) {
    *os << row.name;
}

// TEST_P needs both a fixture and a parameter source; this joins run() and plainHelp with the
// rows.
class RunRows : public RunTest, public ::testing::WithParamInterface<RunRow> {};

// Exactly one stream may be filled: help on standard output, or a one-line JSON error on standard
// error.
TEST_P(RunRows, WritesOneDocumentToTheRightStream) {
    const RunRow& row = GetParam();
    const CLIOutput output = run(row.words);
    EXPECT_EQ(output.exitCode, row.exitCode);
    if (!row.standardError) {
        EXPECT_EQ(output.standardOutput, plainHelp);
        EXPECT_TRUE(output.standardError.isEmpty());
    } else {
        EXPECT_TRUE(output.standardOutput.isEmpty());
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(output.standardError.toStdString(), std::string(row.standardError) + "\n");
    }
}

// The rows fix an order of checks: help first, then unknown options, then what the verb needs. So
// "screens --open" complains about the option although there is no display either. Of several
// unknown options the smallest name is reported: --color comes before --open, though it was typed
// later. The raw strings need the j delimiter because the messages contain a closing bracket
// followed by a quote, which would end a plain raw string early.
INSTANTIATE_TEST_SUITE_P(
    Rows, RunRows,
    ::testing::Values(
        RunRow{"no_words_is_help", {}, 0, nullptr},
        RunRow{"only_options_is_help", {"--pretty"}, 0, nullptr},
        RunRow{"help_verb_with_words", {"help", "list"}, 0, nullptr},
        RunRow{"help_option_after_a_verb_beats_its_unknown_options",
               {"show", "--open", "--help"},
               0,
               nullptr},
        RunRow{"help_option_after_an_unknown_verb", {"frobnicate", "--help"}, 0, nullptr},
        RunRow{"help_true_with_equals", {"list", "--help=true"}, 0, nullptr},
        RunRow{"option_value_swallows_the_verb", {"--vault", "list"}, 0, nullptr},
        RunRow{"bare_double_dash_swallows_the_verb", {"--", "list"}, 0, nullptr},
        RunRow{"help_with_another_value_is_not_help",
               {"screens", "--help=1"},
               1,
               R"j({"code":1,"error":"no display: geometry needs a logged-in session"})j"},
        RunRow{"no_help_is_not_help",
               {"screens", "--no-help"},
               1,
               R"j({"code":1,"error":"no display: geometry needs a logged-in session"})j"},
        RunRow{"smallest_unknown_option_reported",
               {"show", "x", "--open", "--color", "c"},
               1,
               R"j({"code":1,"error":"show: unknown option --color (see pinwhistle --help)"})j"},
        RunRow{"no_form_reported_under_its_name",
               {"list", "--no-frob"},
               1,
               R"j({"code":1,"error":"list: unknown option --frob (see pinwhistle --help)"})j"},
        RunRow{"empty_name_after_equals",
               {"list", "--=x"},
               1,
               R"j({"code":1,"error":"list: unknown option -- (see pinwhistle --help)"})j"},
        RunRow{"bare_double_dash_after_a_verb",
               {"list", "--"},
               1,
               R"j({"code":1,"error":"list: unknown option -- (see pinwhistle --help)"})j"},
        RunRow{
            "another_verbs_option",
            {"new", "--title", "T", "--if-unchanged", "x"},
            1,
            R"j({"code":1,"error":"new: unknown option --if-unchanged (see pinwhistle --help)"})j"},
        RunRow{"unknown_option_before_any_need",
               {"screens", "--open"},
               1,
               R"j({"code":1,"error":"screens: unknown option --open (see pinwhistle --help)"})j"},
        RunRow{"pretty_never_indents_an_error",
               {"screens", "--pretty"},
               1,
               R"j({"code":1,"error":"no display: geometry needs a logged-in session"})j"}),
    [](const auto& info) { return std::string(info.param.name); });

// The words are the same as in the no_words_is_help row; only the terminal flag differs.
TEST_F(RunTest, HelpIsStyledOnATerminal) {
    const CLIOutput output = run({}, true);
    EXPECT_EQ(output.exitCode, 0);
    EXPECT_EQ(output.standardOutput, CLIMain::styledUsage().toUtf8() + '\n');
}

// Verbs are case-sensitive, so "List" is unknown. The unknown --frob is not mentioned, since
// without a known verb there is no option list to check against.
TEST_F(RunTest, AnUnknownVerbCarriesThePlainHelpWithoutAnOptionCheck) {
    // The help inside the error has to stay plain on a terminal too, as escape codes would end up
    // in the JSON text.
    for (const bool terminal : {false, true}) {
        const CLIOutput output = run({"List", "--frob"}, terminal);
        EXPECT_EQ(output.exitCode, 1);
        EXPECT_TRUE(output.standardOutput.isEmpty());
        ASSERT_TRUE(output.standardError.endsWith("}\n"));
        // The help's 42 line breaks must be escaped inside the JSON string, so that the record
        // stays on one line.
        EXPECT_EQ(output.standardError.count('\n'), 1);
        const QJsonObject record = QJsonDocument::fromJson(output.standardError).object();
        EXPECT_EQ(record.value("code").toInt(), 1);
        EXPECT_EQ(record.value("error").toString(),
                  QStringLiteral("unknown command: List\n") + CLIMain::usage);
        // QJsonObject returns its keys sorted, so this also proves that no further field is
        // present.
        EXPECT_EQ(record.keys(), (QStringList{"code", "error"}));
    }
}

// Builds its own context because run() offers no displays.
TEST_F(RunTest, ScreensGivesTheDisplayListIndentedOnlyWithPretty) {
    CLIContext context;
    context.screens = [] {
        // A 25-point bar at the top: the visible area starts at 25 and is 900 - 25 = 875 high.
        return std::vector<ScreenGeometry::Screen>{
            {QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}};
    };
    const CLIOutput compact = CLIMain::runWith({"screens"}, context);
    EXPECT_EQ(compact.exitCode, 0);
    EXPECT_TRUE(compact.standardError.isEmpty());
    // Keys come out in alphabetical order. The newline needs an ordinary literal, as a raw string
    // would keep the backslash and the n as two characters.
    EXPECT_EQ(compact.standardOutput.toStdString(),
              R"([{"frame":{"height":900,"top":0,"width":1440,"x":0},"index":0,"main":true,)"
              R"j("visible":{"height":875,"top":25,"width":1440,"x":0}}])j"
              "\n");
    const CLIOutput pretty = CLIMain::runWith({"screens", "--pretty"}, context);
    EXPECT_EQ(pretty.exitCode, 0);
    EXPECT_TRUE(pretty.standardOutput.startsWith("[\n  {\n"));
    EXPECT_TRUE(pretty.standardOutput.endsWith("]\n"));
    // Parsing both outputs shows that --pretty changes white space only, not the data.
    EXPECT_EQ(QJsonDocument::fromJson(pretty.standardOutput),
              QJsonDocument::fromJson(compact.standardOutput));
}

} // namespace
