/*
 * Checks how a new note gets its title and body from the time, a palette entry or plain text, and
 * which developer harness the environment variables select. The note tests are plain calls with a
 * fixed time. The harness tests change the environment of the process, so each does so through a
 * scoped object that restores it.
 */
#include "shell/NoteCreation.h"
#include "shell/DeveloperHarness.h"

#include "shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// The 42 seconds are there to be dropped, and the single-digit hour to be padded to 09.
const QDateTime morning(QDate(2026, 3, 14), QTime(9, 5, 42));

TEST(NoteCreation, AnEmptyNoteIsTitledWithTheMinute) {
    EXPECT_EQ(NoteCreation::emptyNoteTitle(morning), "2026-03-14 09.05");
}

TEST(NoteCreation, APaletteTitleIsTrimmedAndNeverEmpty) {
    EXPECT_EQ(NoteCreation::paletteTitle(QStringLiteral("  Plan \t\n")), "Plan");
    EXPECT_EQ(NoteCreation::paletteTitle(QString::fromUtf8("\u00a0Plan\u2028")), "Plan")
        << "Unicode blanks and line separators too";
    EXPECT_EQ(NoteCreation::paletteTitle(QStringLiteral(" \n\t ")), std::nullopt);
    // The heading body ends with a newline, so text can follow on its own line.
    EXPECT_EQ(NoteCreation::headingBody(QStringLiteral("Plan")), "# Plan\n");
}

TEST(NoteCreation, TextBecomesATitledTidiedBody) {
    const auto made = NoteCreation::fromText(QStringLiteral("Shopping\n\n\n* milk  \n"), morning);
    // Must hold before the result is dereferenced below. The first line gives the title and also
    // stays in the body; two blank lines shrink to one, the "*" bullet becomes "-" and the
    // trailing spaces go.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, "Shopping");
    EXPECT_EQ(made->body, "Shopping\n\n- milk\n");
    EXPECT_FALSE(NoteCreation::fromText(QStringLiteral(" \n\r\n\t"), morning));
    EXPECT_FALSE(NoteCreation::fromText(QString(), morning));
}

// Sets environment variables while it lives, putting back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::vector<std::pair<const char*, const char*>> variables) {
        // All four switches are cleared first, so one set in the shell that runs the tests cannot
        // decide a case. The flag is saved beside the value because an unset variable and an empty
        // one both read as empty.
        for (const char* name : names) {
            m_saved.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
            qunsetenv(name);
        }
        for (const auto& [name, value] : variables)
            qputenv(name, value);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value, set] : m_saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    // Only these names are saved and restored. A case that sets another variable would leave it
    // behind for later tests, so a new switch has to be added here too.
    static constexpr const char* names[] = {"PINWHISTLE_PALETTE_STRESS", "PINWHISTLE_BROWSE_PROBE",
                                            "PINWHISTLE_SCROLL_PROBE", "PINWHISTLE_WINDOW_STRESS"};

private:
    std::vector<std::tuple<const char*, QByteArray, bool>> m_saved;
};

struct HarnessCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
    DeveloperHarness::Kind kind;
};

class DeveloperHarnessSwitches : public testing::TestWithParam<HarnessCase> {};

TEST_P(DeveloperHarnessSwitches, TheFirstSwitchThatIsExactlyOneRuns) {
    // Needs a name: an unnamed temporary would restore the old environment before the next line
    // reads it.
    const ScopedEnvironment environment(GetParam().variables);
    EXPECT_EQ(DeveloperHarness::first(DeveloperHarness::fromEnvironment()), GetParam().kind);
}

using Kind = DeveloperHarness::Kind;
// Only the exact text "1" turns a switch on. In the rows with two switches on, the expected winner
// is set last, so the result cannot come from taking the first one set. In the final row "yes"
// leaves palette stress off, and window stress gets its turn.
INSTANTIATE_TEST_SUITE_P(
    Table, DeveloperHarnessSwitches,
    testing::Values(
        HarnessCase{"none", {}, Kind::none},
        HarnessCase{"window_stress", {{"PINWHISTLE_WINDOW_STRESS", "1"}}, Kind::windowStress},
        HarnessCase{"true_is_not_on", {{"PINWHISTLE_WINDOW_STRESS", "true"}}, Kind::none},
        HarnessCase{
            "one_with_a_space_is_not_on", {{"PINWHISTLE_PALETTE_STRESS", "1 "}}, Kind::none},
        HarnessCase{"zero_is_off", {{"PINWHISTLE_SCROLL_PROBE", "0"}}, Kind::none},
        HarnessCase{"palette_stress_first",
                    {{"PINWHISTLE_WINDOW_STRESS", "1"}, {"PINWHISTLE_PALETTE_STRESS", "1"}},
                    Kind::paletteStress},
        HarnessCase{"browse_before_scroll",
                    {{"PINWHISTLE_SCROLL_PROBE", "1"}, {"PINWHISTLE_BROWSE_PROBE", "1"}},
                    Kind::browseProbe},
        HarnessCase{"scroll_before_window_stress",
                    {{"PINWHISTLE_WINDOW_STRESS", "1"}, {"PINWHISTLE_SCROLL_PROBE", "1"}},
                    Kind::scrollProbe},
        HarnessCase{"an_off_switch_lets_the_next_run",
                    {{"PINWHISTLE_PALETTE_STRESS", "yes"}, {"PINWHISTLE_WINDOW_STRESS", "1"}},
                    Kind::windowStress}),
    [](const testing::TestParamInfo<HarnessCase>& info) { return std::string(info.param.name); });

} // namespace
