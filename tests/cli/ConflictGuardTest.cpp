/*
 * Checks how CLIMutations::ensureUnchanged weighs the stamp a caller expects against the one a
 * note has now. A table row pairs an expected text with the kind of failure it must bring, or with
 * none, and one test body runs the rows against the same current stamp. A call that succeeds ends
 * the body early, while a failure goes on to have its kind, its missing current value and its
 * exact message compared.
 */
#include "cli/CLIConflictGuard.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

const QString actual = QStringLiteral("2026-09-20T18:40:11Z");

struct GuardCase {
    const char* name;
    // Holding nullopt means that no stamp was given, which is a different input from an empty
    // text.
    std::optional<const char*> expected;
    std::optional<CLIError::Kind> failure;
};

void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << c.name;
}

class Stamps : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Stamps, LetTheSameTextThroughOnly) {
    const GuardCase& c = GetParam();
    const std::optional<QString> expected =
        c.expected ? std::optional(QString::fromUtf8(*c.expected)) : std::nullopt;
    const std::optional<CLIError> failed = CLIMutations::ensureUnchanged(expected, actual);
    // This has to be an ASSERT, because the lines below dereference both optionals.
    ASSERT_EQ(failed.has_value(), c.failure.has_value());
    if (!failed)
        return;
    EXPECT_EQ(failed->kind, *c.failure);
    EXPECT_FALSE(failed->current);
    if (failed->kind == CLIError::Kind::conflict)
        EXPECT_EQ(failed->message, QStringLiteral("note changed since %1 (now %2); nothing was "
                                                  "written")
                                       .arg(*expected, actual));
    else
        EXPECT_EQ(failed->message,
                  QStringLiteral("--if-unchanged expects the `modified` stamp from `show`, e.g. "
                                 "2026-09-20T18:40:11Z"));
}

// Stamps are compared as text, not as moments: 18:40:11+00:00 names the same instant as 18:40:11Z
// and still conflicts.
INSTANTIATE_TEST_SUITE_P(
    CLIMutations, Stamps,
    ::testing::Values(GuardCase{"absentIsNoGuard", std::nullopt, std::nullopt},
                      GuardCase{"emptyIsNoGuard", "", std::nullopt},
                      GuardCase{"sameStamp", "2026-09-20T18:40:11Z", std::nullopt},
                      GuardCase{"laterStamp", "2026-09-20T18:40:12Z", CLIError::Kind::conflict},
                      GuardCase{"sameInstantWithAnOffset", "2026-09-20T18:40:11+00:00",
                                CLIError::Kind::conflict},
                      GuardCase{"aWord", "yesterday", CLIError::Kind::usage},
                      GuardCase{"dateWithoutTime", "2026-09-20", CLIError::Kind::usage},
                      GuardCase{"noZone", "2026-09-20T18:40:11", CLIError::Kind::usage},
                      GuardCase{"noForm", "false", CLIError::Kind::usage}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
