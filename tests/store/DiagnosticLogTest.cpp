/*
 * Checks the in-memory diagnostic log: the format of a line, the limit of 500 lines, messages that
 * contain a newline, and appends from several threads at once. The tests append through the one
 * shared log and read it back as a snapshot, a single text split at newlines. Lines from earlier
 * tests may still be in it, so checks use the newest lines, a tag, or enough new lines to push the
 * old ones out.
 */
#include "store/DiagnosticLog.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <clocale>
#include <thread>
#include <vector>

namespace {

// The log is process-wide: each test looks only at the lines it appended, by a unique tag.
QStringList linesTagged(const QString& tag) {
    // Keeps the log's order, which the thread test depends on.
    QStringList out;
    for (const QString& line : DiagnosticLog::shared().snapshot().split(QLatin1Char('\n')))
        if (line.contains(tag))
            out << line;
    return out;
}

// Echo is off only while a test runs; the setting belongs to the shared log and would otherwise
// stay off for later tests.
class DiagnosticLogTest : public ::testing::Test {
protected:
    void SetUp() override { DiagnosticLog::shared().setEchoEnabled(false); }
    void TearDown() override { DiagnosticLog::shared().setEchoEnabled(true); }
};

TEST_F(DiagnosticLogTest, LineFormatUsesAsciiDigitsWhateverTheLocale) {
    // Both locale settings apply to the whole process and are put back at the end. The checks in
    // between are EXPECTs, so a failure doesn't leave before that happens.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    std::setlocale(LC_ALL, "ar_EG.UTF-8");
    EXPECT_EQ(DiagnosticLog::formatLine(0, QStringLiteral("app"), QStringLiteral("hi")),
              "[00:00:00.000] [app] hi");
    // The argument is milliseconds since midnight: 23 h 59 min 58 s is 86398 s, and with 7 ms that
    // makes 86398007. The 7 must be padded to 007.
    EXPECT_EQ(DiagnosticLog::formatLine(((23 * 60 + 59) * 60 + 58) * 1000 + 7,
                                        QStringLiteral("vault"), QStringLiteral("x")),
              "[23:59:58.007] [vault] x");
    // An empty category keeps its brackets, so the message stays in the same field.
    EXPECT_EQ(DiagnosticLog::formatLine(1000, QString(), QStringLiteral("m")),
              "[00:00:01.000] [] m");
    DiagnosticLog::shared().append(QStringLiteral("format check"), QStringLiteral("probe"));
    const QString last = DiagnosticLog::shared().snapshot().split(QLatin1Char('\n')).last();
    // [0-9] matches ASCII digits alone, so Arabic digits in the time would fail here.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(
                        "^\\[[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\\] \\[probe\\] format check$"))
                    .match(last)
                    .hasMatch())
        << last.toStdString();
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(before);
}

// 501 appends are enough to push out whatever earlier tests left, and one more than fits, so
// keep-1 is dropped and keep-2 comes first.
TEST_F(DiagnosticLogTest, KeepsTheLastFiveHundredLines) {
    for (int i = 1; i <= 501; ++i)
        DiagnosticLog::shared().append(QStringLiteral("keep-%1").arg(i), QStringLiteral("probe"));
    QStringList lines = DiagnosticLog::shared().snapshot().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 500);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("keep-2")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("keep-501")));

    // Another 499 lines bring the count to 1000, of which 501 to 1000 remain. The limit has to
    // hold on continued appending, not just the first time it is passed.
    for (int i = 502; i <= 1000; ++i)
        DiagnosticLog::shared().append(QStringLiteral("keep-%1").arg(i), QStringLiteral("probe"));
    lines = DiagnosticLog::shared().snapshot().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 500);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("keep-501")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("keep-1000")));
}

// The newline is kept as it is, so splitting the snapshot gives two lines and only the first has
// the time and category. Code that reads the log line by line must expect such lines without a
// prefix.
TEST_F(DiagnosticLogTest, AMultiLineMessageStaysOneEntry) {
    DiagnosticLog::shared().append(QStringLiteral("first\nsecond"), QStringLiteral("probe"));
    const QStringList lines = DiagnosticLog::shared().snapshot().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.last(), "second");
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(QStringLiteral("[probe] first")));
}

TEST_F(DiagnosticLogTest, AppendsFromManyThreadsLoseNothing) {
    // 8 times 50 is 400 lines, below the limit of 500, so a missing line can't be put down to
    // trimming.
    constexpr int threads = 8;
    constexpr int perThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, because the loop goes on changing t while the
        // worker runs.
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                DiagnosticLog::shared().append(QStringLiteral("thread-%1-%2").arg(t).arg(i),
                                               QStringLiteral("mt"));
        });
    }
    for (auto& w : workers)
        w.join();
    const QStringList lines = linesTagged(QStringLiteral("[mt] thread-"));
    EXPECT_EQ(lines.size(), threads * perThread);
    // Each thread's lines keep their own order.
    for (int t = 0; t < threads; ++t) {
        // Threads may interleave freely, so the lines of one thread are picked out and must count
        // up 0, 1, 2 and so on to 49, without a gap or a swap.
        int next = 0;
        for (const QString& line : lines) {
            if (line.contains(QStringLiteral("thread-%1-").arg(t))) {
                EXPECT_TRUE(line.endsWith(QStringLiteral("thread-%1-%2").arg(t).arg(next)));
                ++next;
            }
        }
        EXPECT_EQ(next, perThread);
    }
}

} // namespace
