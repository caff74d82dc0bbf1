/*
 * Checks the window stress run: its environment switch, the text of its phase lines, and whole
 * runs over a temporary notes folder. A run test writes its notes first, then openStore loads
 * them, begin marks the current end of the shared log, and runToEnd moves a manual clock until the
 * exit callback delivers a code. Phase times therefore come from the test's own clock, which is
 * why exact milliseconds can be expected.
 */
#include "WindowsTestSupport.h"

#include "windows/WindowStress.h"

namespace {

using namespace std::chrono_literals;

// ---- The switch and the lines ----

struct SwitchRow {
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores,
    // so a value such as " 1" could not serve.
    const char* name;
    const char* value; // none: unset
    bool enabled;
};

class StressSwitch : public ::testing::TestWithParam<SwitchRow> {
protected:
    // The environment belongs to the whole process, so a value left behind would reach later
    // tests.
    void TearDown() override { qunsetenv("PINWHISTLE_WINDOW_STRESS"); }
};

TEST_P(StressSwitch, OnlyExactlyOneSwitchesItOn) {
    const SwitchRow& row = GetParam();
    if (row.value)
        qputenv("PINWHISTLE_WINDOW_STRESS", row.value);
    else
        qunsetenv("PINWHISTLE_WINDOW_STRESS");
    EXPECT_EQ(WindowStress::isEnabled(), row.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StressSwitch,
    ::testing::Values(SwitchRow{"one", "1", true}, SwitchRow{"unset", nullptr, false},
                      SwitchRow{"empty", "", false}, SwitchRow{"trueWord", "true", false},
                      SwitchRow{"yes", "yes", false}, SwitchRow{"spaceBefore", " 1", false},
                      SwitchRow{"spaceAfter", "1 ", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineRow {
    const char* name;
    const char* phase;
    double seconds;
    double megabytes;
    const char* line;
};

class PhaseLines : public ::testing::TestWithParam<LineRow> {};

TEST_P(PhaseLines, FollowTheFormat) {
    const LineRow& row = GetParam();
    EXPECT_EQ(WindowStress::phaseLine(QString::fromUtf8(row.phase), row.seconds, row.megabytes)
                  .toStdString(),
              std::string(row.line));
}

// Time is printed in whole milliseconds and memory in whole megabytes: 0.0124 s as 12, 61.4 as 61.
// The budget of one second is inclusive, so 1.0 passes and 1.001 is marked. A memory figure of -1
// is printed as it is.
INSTANTIATE_TEST_SUITE_P(
    Rows, PhaseLines,
    ::testing::Values(LineRow{"padded", "tidyUp", 0.0124, 61.4,
                              "tidyUp                 12 ms   rss    61 MB"},
                      LineRow{"exactlyTheBudget", "restore blocking", 1.0, 88,
                              "restore blocking     1000 ms   rss    88 MB"},
                      LineRow{"over", "restore blocking", 1.001, 88,
                              "restore blocking     1001 ms   rss    88 MB   OVER BUDGET"},
                      // 19 characters, 20 bytes: longer than the field, so nothing is added.
                      LineRow{"wide", "connectedPanels ×20", 0.0004, 90.4,
                              "connectedPanels ×20      0 ms   rss    90 MB"},
                      LineRow{"noMemoryFigure", "tidyUp", 0.5, -1,
                              "tidyUp                500 ms   rss    -1 MB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StressMemory, TheResidentSizeIsRead) {
    // The bounds are wide because the figure depends on the machine; they still catch a negative
    // result or one given in bytes.
    const double megabytes = WindowStress::residentMegabytes();
    EXPECT_GT(megabytes, 1);
    EXPECT_LT(megabytes, 100000);
}

// ---- A run ----

class WindowStressRun : public WindowsFixture {
protected:
    // The run's lines, without their time and category.
    QStringList stressLines() const {
        // The log is shared by the process, so the first m_linesBefore matches are dropped as
        // older output. The 10 below is the length of the tag with its trailing space.
        QStringList lines;
        for (const QString& line : DiagnosticLog::shared().snapshot().split(u'\n')) {
            const qsizetype at = line.indexOf(QStringLiteral("[wstress] "));
            if (at >= 0)
                lines << line.mid(at + 10);
        }
        return lines.mid(m_linesBefore);
    }
    void begin() {
        // stressLines skips m_linesBefore lines itself, so the count has to start from 0.
        // Otherwise a second call, with 7 lines counted and 7 more written, would store 7 instead
        // of 14.
        m_linesBefore = 0;
        m_linesBefore = int(stressLines().size());
    }
    // Runs the clock until the run has ended (bounded).
    std::optional<int> runToEnd(WindowStress::Options options) {
        std::optional<int> exitCode;
        options.clock = &clock;
        options.exit = [&exitCode](int code) { exitCode = code; };
        WindowStress::run(*manager, *store, std::move(options));
        // 200 steps of 50 ms allow 10 seconds on the manual clock. A run that has not ended by
        // then gives an empty result, which fails the comparison with an exit code instead of
        // hanging.
        for (int step = 0; step < 200 && !exitCode; ++step)
            advance(50ms);
        return exitCode;
    }

private:
    int m_linesBefore = 0;
};

// The tidied N0 goes from 300 by 300 to 280 by 200 and sits 10 points from the left and top of the
// visible area: 875 - 10 - 200 = 665.
TEST_F(WindowStressRun, RestoresTimesAndTidiesThenEndsWithinBudget) {
    for (int i = 0; i < 3; ++i)
        writeNote(QStringLiteral("N%1.md").arg(i),
                  frameLines(100 + 300 * i, 100, 300, 300) + "open: true\n");
    writeNote(QStringLiteral("Closed.md"), frameLines(100, 500, 300, 300));
    openStore();
    begin();
    EXPECT_EQ(runToEnd({}), 0);
    const QStringList lines = stressLines();
    // Stops the test on a wrong count, since the indexes below rely on it.
    ASSERT_EQ(lines.size(), 7) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("window stress: 4 notes in vault, 3 marked open"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("restore blocking        0 ms   rss ")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("restore complete    ")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("   (3 windows)")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("window stress: 3 panels live, rss ")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("connectedPanels ×20      0 ms")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("tidyUp                  0 ms")));
    EXPECT_EQ(lines[6], QStringLiteral("window stress: done → within budget"));
    // The tidy up reached the files.
    EXPECT_EQ(frameOf(onDisk(QStringLiteral("N0.md"))), QRectF(10, 665, 280, 200));
}

TEST_F(WindowStressRun, APhaseOverItsBudgetIsMarkedAndEndsWithTwo) {
    writeNote(QStringLiteral("N.md"), frameLines(100, 100, 300, 300) + "open: true\n");
    openStore();
    begin();
    WindowStress::Options options;
    // Moving the clock from inside the phase makes tidyUp last 1001 ms, one past the budget,
    // without any real waiting.
    options.phaseHook = [this](const QString& phase) {
        if (phase == QStringLiteral("tidyUp"))
            clock.advance(1001ms);
    };
    EXPECT_EQ(runToEnd(std::move(options)), 2);
    const QStringList lines = stressLines();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("tidyUp               1001 ms")));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("   OVER BUDGET")));
    // The mark stays with the phase that was late, while the closing line and the exit code speak
    // for the whole run.
    EXPECT_FALSE(lines[4].endsWith(QStringLiteral("OVER BUDGET")));
    EXPECT_EQ(lines[6], QStringLiteral("window stress: done → OVER BUDGET"));
}

// With no window to wait for, the wait is over at the first 50 ms step runToEnd takes. The
// remaining phases still run, so the line count is unchanged.
TEST_F(WindowStressRun, AVaultWithoutOpenNotesStopsWaitingAtOnce) {
    writeNote(QStringLiteral("Closed.md"), frameLines(100, 500, 300, 300));
    openStore();
    begin();
    EXPECT_EQ(runToEnd({}), 0);
    const QStringList lines = stressLines();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("restore complete        50 ms")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("(0 windows)")));
}

} // namespace
