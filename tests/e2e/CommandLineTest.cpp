/*
 * Checks what the command line prints, on which stream and with which exit code, when it runs on
 * pipes, on a terminal, with no display and under other names. Most runs go through QProcess with
 * a copy of the test home's environment that a test can alter; styled help needs a real terminal,
 * so those runs fork onto a pseudo-terminal instead. Help texts are compared by hash, and the list
 * and screens answers partly byte for byte. Tests that need a display skip themselves, because the
 * others must also run without one.
 */
#include "support/AppProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

namespace {

// SHA-256 of the 43-line help text followed by one line feed, plain and styled.
constexpr const char* plainHelpHash =
    "be52a12ffcf305c884fbfb6cd9f962ba0d7d7ac9efc9de5ee8ec377e017c85f5";
constexpr const char* styledHelpHash =
    "87abc30eb3df58f81be99cb23cbd0f5baa670f4d97f4a850c7d8052aa7b30787";

// Gives lower-case hex, the form in which the expected hashes are written.
QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

class CommandLineTest : public ::testing::Test {
protected:
    // Runs `program` to its end with this home's environment changed by `change`.
    AppProcess::Result run(const QString& program, const QStringList& arguments,
                           const std::function<void(QProcessEnvironment&)>& change = {}) const {
        QProcessEnvironment env = app.environment();
        // An empty function counts as false, so callers that change nothing can leave the argument
        // out.
        if (change)
            change(env);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(app.rootPath());
        process.start(program, arguments);
        AppProcess::Result result;
        // A program that does not start yields a default result, without any output read.
        if (!process.waitForStarted(5000))
            return result;
        // Closing the input lets a program that reads standard input see its end instead of
        // waiting until the time limit.
        process.closeWriteChannel();
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(2000);
        }
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        // An exit code means nothing after a crash or a kill, so both are reported as -1.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

    // Both variables go, so that neither an X nor a Wayland session can be found through the
    // environment.
    static void withoutDisplay(QProcessEnvironment& env) {
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    // Runs the command line on a pseudo-terminal (output post-processing off, so that line
    // feeds arrive as written) and returns everything it printed.
    QByteArray runOnTerminal(const std::vector<std::pair<QString, QString>>& set,
                             const QStringList& unset, int* exitCode) const {
        // Names are removed before values are set, so a name found in both lists ends up set.
        QProcessEnvironment env = app.environment();
        for (const QString& name : unset)
            env.remove(name);
        for (const auto& [name, value] : set)
            env.insert(name, value);
        // This vector owns the bytes that envp points into. It is filled completely before the
        // pointers are taken and must stay unchanged until the child has called execve.
        std::vector<QByteArray> entries;
        for (const QString& entry : env.toStringList())
            entries.push_back(entry.toLocal8Bit());
        std::vector<char*> envp;
        for (QByteArray& e : entries)
            envp.push_back(e.data());
        // execve finds the end of the list by this null pointer.
        envp.push_back(nullptr);
        // Prepared before the fork, so that the child has nothing left to allocate before execve.
        QByteArray program = QFile::encodeName(AppProcess::cliPath());
        // The child gets a program name and no arguments, which asks for the help text.
        char name[] = "pinwhistle";
        char* argv[] = {name, nullptr};

        termios raw{};
        cfmakeraw(&raw);
        int master = -1;
        // The call returns in both processes: 0 in the child, whose standard streams are now the
        // terminal, and the child's id in the parent.
        const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
        if (pid == 0) {
            execve(program.constData(), argv, envp.data());
            // Reached only when execve fails. _exit skips the exit handlers and stream buffers
            // copied from the test process, and 127 then shows up as the exit code.
            _exit(127);
        }
        QByteArray output;
        // When the fork fails, exitCode keeps the value the caller gave it.
        if (pid < 0)
            return output;
        char buffer[4096];
        // The output is drained before the child is waited for, since a child blocked on a full
        // terminal buffer would never end.
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break; // EIO once the child has closed the terminal
            output.append(buffer, n);
        }
        int status = 0;
        // Collects the child so that no zombie stays behind; a death by signal is reported as -1.
        waitpid(pid, &status, 0);
        ::close(master);
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return output;
    }

    AppProcess app;
};

TEST_F(CommandLineTest, HelpOnAPipeIsThePlainTextByteForByte) {
    // No words at all, the help verb and --help after another verb must all give the same bytes.
    for (const QStringList& words :
         {QStringList{}, QStringList{"help"}, QStringList{"list", "--help"}}) {
        const AppProcess::Result help = app.runCli(words);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.size(), 1979);
        EXPECT_EQ(sha256(help.out), plainHelpHash);
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    }
}

TEST_F(CommandLineTest, TheNamePinwhistleOrTheVariableOneSelectsTheCommandLine) {
    QTemporaryDir elsewhere;
    const QString link = QDir(elsewhere.path()).filePath("pinwhistle");
    // The link points to the app's executable, so the name it is started by is all that selects
    // the command line here.
    ASSERT_TRUE(QFile::link(AppProcess::executablePath(), link));
    EXPECT_EQ(sha256(run(link, {}).out), plainHelpHash);

    // Here the executable keeps its own name and the variable does the selecting.
    const AppProcess::Result byVariable =
        run(AppProcess::executablePath(), {"help"},
            [](QProcessEnvironment& env) { env.insert("PINWHISTLE_CLI", "1"); });
    EXPECT_EQ(byVariable.exitCode, 0);
    EXPECT_EQ(sha256(byVariable.out), plainHelpHash);
}

TEST_F(CommandLineTest, TheAppNameWithAnotherVariableValueStartsTheApp) {
    if (!AppProcess::hasDisplay())
        GTEST_SKIP() << "the app needs an X display (scripts/test provides one)";
    QProcessEnvironment env = app.environment();
    // Only the value differs from the run above that printed help: "true" is not "1", so the word
    // help must not bring up the command line.
    env.insert("PINWHISTLE_CLI", "true");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(app.rootPath());
    process.start(AppProcess::executablePath(), {"help"});
    ASSERT_TRUE(process.waitForStarted(5000));
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Collects output until the startup line appears, at most about ten seconds, and stops early
    // if the process ends.
    while (!out.contains("[app] Pinwhistle starting up") && timer.elapsed() < 10000 &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    EXPECT_TRUE(out.contains("[app] Pinwhistle starting up")) << out.toStdString();
    EXPECT_FALSE(out.contains("pinwhistle: sticky notes from the command line"));
    // The app does not end by itself, so it is asked to quit and killed if it is still there after
    // five seconds.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

// One terminal environment: the variables to set, those to remove, and whether the help must come
// out styled.
struct TerminalRow {
    const char* name;
    std::vector<std::pair<QString, QString>> set;
    QStringList unset;
    bool styled;
};

void PrintTo(const TerminalRow& row, std::ostream* os) {
    *os << row.name;
}

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TerminalHelp : public CommandLineTest, public ::testing::WithParamInterface<TerminalRow> {};

TEST_P(TerminalHelp, IsStyledOnlyWhereTheTerminalAllowsIt) {
    // Starts at -1 so that a failed fork fails the check below.
    int exitCode = -1;
    const QByteArray output = runOnTerminal(GetParam().set, GetParam().unset, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(sha256(output), GetParam().styled ? styledHelpHash : plainHelpHash)
        << output.toStdString();
    // Looks for the escape character directly, which tells a styling mistake from a mere change of
    // wording.
    EXPECT_EQ(output.contains('\x1b'), GetParam().styled);
}

// The rows that expect NO_COLOR to be absent remove it, since it could be inherited from the
// surroundings. A value of "1" turns styling off, while an empty value counts as not set.
INSTANTIATE_TEST_SUITE_P(
    Rows, TerminalHelp,
    ::testing::Values(
        TerminalRow{"plain_terminal", {{"TERM", "xterm"}}, {"NO_COLOR"}, true},
        TerminalRow{"no_color_set", {{"TERM", "xterm"}, {"NO_COLOR", "1"}}, {}, false},
        TerminalRow{"no_color_empty_still_styles", {{"TERM", "xterm"}, {"NO_COLOR", ""}}, {}, true},
        TerminalRow{"dumb_terminal", {{"TERM", "dumb"}}, {"NO_COLOR"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLineTest, ResultsGoToStandardOutputAndErrorsToStandardErrorEachWithOneLineFeed) {
    QFile note(QDir(app.vaultPath()).filePath("Shop.md"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("---\ntitle: \"Shop\"\ncreated: 2026-09-20T18:40:11Z\n---\n\n# Shop\n");
    note.close();

    // Verbs are matched with their case, so List is unknown although list exists.
    const AppProcess::Result unknown = app.runCli({"List", "--pretty"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.startsWith("{\"code\":1,\"error\":\"unknown command: List\\n"));
    EXPECT_TRUE(unknown.err.endsWith("\"}\n"));
    // The line break inside the message is escaped in the JSON, so the closing line feed is the
    // only real one, even with --pretty.
    EXPECT_EQ(unknown.err.count('\n'), 1);

    // An unknown note gives code 2 even without a display, whereas the existing Shop below gets as
    // far as the display and gives code 1.
    const AppProcess::Result missing =
        run(AppProcess::cliPath(), {"show", "missing"}, withoutDisplay);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "{\"code\":2,\"error\":\"no note matches \\\"missing\\\"\"}\n");
    EXPECT_TRUE(missing.out.isEmpty());

    for (const QStringList& words :
         {QStringList{"screens"}, QStringList{"list"}, QStringList{"show", "Shop"}}) {
        const AppProcess::Result noDisplay = run(AppProcess::cliPath(), words, withoutDisplay);
        EXPECT_EQ(noDisplay.exitCode, 1) << words.join(' ').toStdString();
        EXPECT_EQ(noDisplay.err,
                  "{\"code\":1,\"error\":\"no display: geometry needs a logged-in session\"}\n");
        EXPECT_TRUE(noDisplay.out.isEmpty());
    }
    // Here the variable is set but names a display that cannot be reached, which must be reported
    // like a missing one.
    const AppProcess::Result broken =
        run(AppProcess::cliPath(), {"list"}, [](auto& env) { env.insert("DISPLAY", ":4711"); });
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.err.contains("no display"));
}

TEST_F(CommandLineTest, ListReadsTheVaultOfTheAppsSetting) {
    if (!AppProcess::hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test provides one)";
    const QString path = QDir(app.vaultPath()).filePath("Shop.md");
    QFile note(path);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("---\ntitle: \"Shop\"\ncreated: 2026-09-20T18:40:11Z\nopen: true\ncolor: pink\n"
               "opacity: 0.5\n---\n\n# Shop\nmilk\n");
    // Flushed before the time is set, because buffered bytes written afterwards would move the
    // modification time again.
    ASSERT_TRUE(note.flush());
    ASSERT_TRUE(note.setFileTime(QDateTime::fromString("2026-09-21T10:00:00Z", Qt::ISODate),
                                 QFileDevice::FileModificationTime));
    note.close();

    const AppProcess::Result list = app.runCli({"list"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // The whole line is compared, so the order of the keys counts too. The file gives no
    // allSpaces, collapsed or pinned, which are reported as true, false and false, and no
    // position, which makes frame null.
    EXPECT_EQ(list.out.toStdString(),
              "[{\"allSpaces\":true,\"collapsed\":false,\"color\":\"pink\","
              "\"created\":\"2026-09-20T18:40:11Z\",\"file\":\"" +
                  path.toStdString() +
                  "\",\"frame\":null,\"id\":\"Shop\",\"modified\":\"2026-09-21T10:00:00Z\","
                  "\"opacity\":0.5,\"open\":true,\"pinned\":false,\"reminder\":null,"
                  "\"title\":\"Shop\"}]\n");
    EXPECT_TRUE(list.err.isEmpty());

    // The note holds "milk" in lower case, so finding it with MILK shows that the search ignores
    // case.
    const AppProcess::Result search = app.runCli({"search", "MILK", "--pretty"});
    ASSERT_EQ(search.exitCode, 0);
    const QJsonArray hits = QJsonDocument::fromJson(search.out).array();
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].toObject().value("matches").toArray()[0].toObject().value("text"), "milk");
    // The compact form ends in a single line feed, so more than ten show that --pretty spread the
    // answer over lines.
    EXPECT_GT(search.out.count('\n'), 10);
}

TEST_F(CommandLineTest, ScreensReadsTheDisplaysOfTheXSession) {
    if (!AppProcess::hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test provides one)";
    // Asks a separate program for the size of the display, so the expected numbers do not come
    // from the code under test.
    QProcess xdpyinfo;
    xdpyinfo.start("xdpyinfo", {});
    ASSERT_TRUE(xdpyinfo.waitForFinished(10000));
    const QRegularExpressionMatch size =
        QRegularExpression(R"(dimensions:\s+(\d+)x(\d+) pixels)")
            .match(QString::fromLocal8Bit(xdpyinfo.readAllStandardOutput()));
    ASSERT_TRUE(size.hasMatch());

    const AppProcess::Result screens = app.runCli({"screens"});
    ASSERT_EQ(screens.exitCode, 0) << screens.err.toStdString();
    const QJsonArray list = QJsonDocument::fromJson(screens.out).array();
    ASSERT_GE(list.size(), 1);
    const QJsonObject main = list[0].toObject();
    EXPECT_EQ(main.keys(), (QStringList{"frame", "index", "main", "visible"}));
    EXPECT_EQ(main.value("index").toInt(), 0);
    EXPECT_TRUE(main.value("main").toBool());
    const QJsonObject frame = main.value("frame").toObject();
    EXPECT_EQ(frame.value("x").toDouble(), 0);
    EXPECT_EQ(frame.value("top").toDouble(), 0);
    // The dimensions cover the whole X screen, so they equal a single frame only when there is one
    // monitor.
    if (list.size() == 1) {
        EXPECT_EQ(frame.value("width").toDouble(), size.captured(1).toDouble());
        EXPECT_EQ(frame.value("height").toDouble(), size.captured(2).toDouble());
    }
    // Under the test session (Xvfb 1440x900, openbox without panels) the whole screen is usable.
    if (size.captured(0).contains("1440x900") && list.size() == 1) {
        EXPECT_EQ(screens.out,
                  "[{\"frame\":{\"height\":900,\"top\":0,\"width\":1440,\"x\":0},\"index\":0,"
                  "\"main\":true,\"visible\":{\"height\":900,\"top\":0,\"width\":1440,\"x\":0}}]"
                  "\n");
    }
}

} // namespace
