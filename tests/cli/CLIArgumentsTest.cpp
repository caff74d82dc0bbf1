/*
 * Pins down how command line words are split into a verb, positionals and named options. Each
 * table row feeds its words, together with the real list of boolean flags, to the parser and
 * compares all three results whole. That flag list decides whether an option leaves the next word
 * alone or takes it as its value, so a change to it can shift words between the results. A
 * separate test covers reading a stored option value back as a boolean.
 */
#include "cli/CLIArguments.h"
#include "cli/CLICommands.h"

#include <gtest/gtest.h>

namespace {

// One input with its full expected result. The command is nullopt when no word is left over to be
// the verb, which differs from an empty verb.
struct GrammarRow {
    const char* name;
    QStringList words;
    std::optional<QString> command;
    QStringList positional;
    std::map<QString, QString> options;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// GrammarRow. Failures then show the row's name instead of its raw bytes.
void PrintTo(const GrammarRow& row, std::ostream* os) {
    *os << row.name;
}

class Grammar : public ::testing::TestWithParam<GrammarRow> {};

// The option maps are compared as a whole, so an unexpected extra option fails a row just as a
// missing one does.
TEST_P(Grammar, ParsesWordsIntoVerbPositionalsAndOptions) {
    const GrammarRow& row = GetParam();
    const CLIArguments parsed(row.words, CLICommands::booleanFlags());
    EXPECT_EQ(parsed.command, row.command);
    EXPECT_EQ(parsed.positional, row.positional);
    EXPECT_EQ(parsed.options, row.options);
}

using O = std::map<QString, QString>;

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores. In the last row --pretty and --open are booleans and leave "search" and "milk"
// alone, while --color takes "pink"; "search" is then the first free word and so the verb. In the
// --no-open=yes row the equals sign is handled first, so the name keeps its "no-" prefix.
INSTANTIATE_TEST_SUITE_P(
    Rows, Grammar,
    ::testing::Values(
        GrammarRow{"nothing", {}, std::nullopt, {}, {}},
        GrammarRow{"verb_and_positionals", {"show", "a", "b"}, "show", {"a", "b"}, {}},
        GrammarRow{"equals_keeps_everything_after_the_first",
                   {"list", "--vault=a=b"},
                   "list",
                   {},
                   O{{"vault", "a=b"}}},
        GrammarRow{"equals_with_nothing_after_is_empty",
                   {"list", "--color="},
                   "list",
                   {},
                   O{{"color", ""}}},
        GrammarRow{"body_starting_with_equals_has_the_empty_name",
                   {"list", "--=x"},
                   "list",
                   {},
                   O{{"", "x"}}},
        GrammarRow{"no_form_on_a_boolean", {"set", "--no-pin"}, "set", {}, O{{"pin", "false"}}},
        GrammarRow{"no_form_on_a_value_option_stores_false",
                   {"set", "n", "--no-title"},
                   "set",
                   {"n"},
                   O{{"title", "false"}}},
        GrammarRow{
            "no_form_on_an_unknown_name", {"list", "--no-such"}, "list", {}, O{{"such", "false"}}},
        GrammarRow{"equals_wins_over_the_no_form",
                   {"list", "--no-open=yes"},
                   "list",
                   {},
                   O{{"no-open", "yes"}}},
        GrammarRow{"boolean_takes_no_word",
                   {"set", "--pin", "false"},
                   "set",
                   {"false"},
                   O{{"pin", "true"}}},
        GrammarRow{"value_option_takes_the_next_word",
                   {"new", "--title", "Shop"},
                   "new",
                   {},
                   O{{"title", "Shop"}}},
        GrammarRow{"value_option_last_is_empty", {"list", "--color"}, "list", {}, O{{"color", ""}}},
        GrammarRow{"value_option_before_an_option_is_empty",
                   {"set", "n", "--if-unchanged", "--color", "blue"},
                   "set",
                   {"n"},
                   O{{"if-unchanged", ""}, {"color", "blue"}}},
        GrammarRow{"single_dash_values_are_taken",
                   {"new", "--at", "-12,40", "--body", "-"},
                   "new",
                   {},
                   O{{"at", "-12,40"}, {"body", "-"}}},
        GrammarRow{"option_before_the_verb_takes_the_verb_word",
                   {"--vault", "list"},
                   std::nullopt,
                   {},
                   O{{"vault", "list"}}},
        GrammarRow{"bare_double_dash_takes_the_next_word",
                   {"--", "list"},
                   std::nullopt,
                   {},
                   O{{"", "list"}}},
        GrammarRow{"bare_double_dash_after_a_verb", {"list", "--"}, "list", {}, O{{"", ""}}},
        GrammarRow{"single_dash_words_are_plain", {"-", "-x"}, "-", {"-x"}, {}},
        GrammarRow{"repeated_option_keeps_the_last",
                   {"list", "--color", "red", "--color=blue"},
                   "list",
                   {},
                   O{{"color", "blue"}}},
        GrammarRow{"options_anywhere",
                   {"--pretty", "search", "--open", "milk", "--color", "pink", "extra"},
                   "search",
                   {"milk", "extra"},
                   O{{"pretty", "true"}, {"open", "true"}, {"color", "pink"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CLIArgumentsTest, BooleanReadingIsExactlyTrueOrFalse) {
    // One option for each case: bare, an explicit false, and two values that other programs often
    // accept as true.
    const CLIArguments parsed({"list", "--open", "--pin=false", "--pretty=yes", "--help=1"},
                              CLICommands::booleanFlags());
    // A bare boolean is stored as "true", so it reads the same as --open=true.
    EXPECT_EQ(parsed.boolean("open"), true);
    EXPECT_EQ(parsed.boolean("pin"), false);
    // A value that is neither word gives the same nullopt as an absent option, so a caller that
    // must tell them apart has to look in the options map.
    EXPECT_EQ(parsed.boolean("pretty"), std::nullopt);
    EXPECT_EQ(parsed.boolean("help"), std::nullopt);
    EXPECT_EQ(parsed.boolean("absent"), std::nullopt);
}

} // namespace
