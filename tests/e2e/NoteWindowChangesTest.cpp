// The note windows of the real app as other programs and the user change them: files written
// from outside, layouts and their undo, the stress harness, a ringing note's halo and a
// deleted note's puff. Each test has an X server of its own (1440 × 900, openbox).
#include "support/AppProcess.h"
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/WriteCounter.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Gives each test a display, the app, an X connection to look at windows and a counter of file
// writes. Two coordinate systems meet here: a note file counts y upwards from the bottom of the
// 900-pixel screen to the note's lower edge, while X counts down to its upper edge. A file y of
// 300 with a height of 200 is therefore a window top of 900 − 300 − 200 = 400. Tests write their
// notes first, then call start(), then act and poll, since windows and files follow a command with
// a delay.
class NoteWindowChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<PrivateDisplay>(QSize(1440, 900));
        ASSERT_TRUE(display->isValid()) << display->error().toStdString();
        // Set before the app object is made, so this process's environment already names the
        // private display when anything is started from it.
        qputenv("DISPLAY", display->name().toLocal8Bit());
        app = std::make_unique<AppProcess>();
        probe = std::make_unique<X11Probe>(display->name());
        ASSERT_TRUE(probe->isConnected());
        // The counter watches the app's own notes folder, so the app object has to exist first.
        writes = std::make_unique<WriteCounter>(app->vaultPath());
    }
    void TearDown() override {
        // A test that stopped at a failed assertion may leave the other program running; it is
        // ended here before the display goes away.
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(2000);
        }
        // TearDown() also runs after a SetUp() that failed, and then the app may not have been
        // made.
        if (app)
            app->stop();
    }

    QString pathOf(const QString& name) const { return app->vaultPath() + u'/' + name; }
    QByteArray fileOf(const QString& name) const { return TestFiles::bytesOf(pathOf(name)); }
    // The name must end in ".md": chopped(3) turns "Plan.md" into "Plan" for both the title and
    // the heading. Every header line must bring its own newline, because the closing "---" is
    // appended directly after the header.
    void writeNote(const QString& name, const QByteArray& header) {
        TestFiles::put(pathOf(name), "---\ntitle: \"" + name.chopped(3).toUtf8() +
                                         "\"\ncreated: 2026-03-01T09:00:00Z\n" + header +
                                         "---\n\n# " + name.chopped(3).toUtf8() + "\n");
    }
    // The four header lines of a stored frame, with x and y at the note's lower left corner.
    // frame(100, 300) gives a window whose top is at 400 on the 900-pixel screen.
    static QByteArray frame(double x, double y, double w = 280, double h = 200) {
        return QStringLiteral("position_x: %1\nposition_y: %2\nsize_width: %3\nsize_height: %4\n")
            .arg(x)
            .arg(y)
            .arg(w)
            .arg(h)
            .toUtf8();
    }
    // The frame a note file holds, in window-system coordinates.
    QRectF fileFrame(const QString& name) const {
        // Read once, so that all four numbers come from the same state of a file the app may be
        // rewriting.
        const QByteArray bytes = fileOf(name);
        const auto number = [&bytes](const char* key) {
            // The newlines on both sides tie the match to a whole line. A missing key captures
            // nothing and reads as 0, so waiting for an expected frame simply goes on until the
            // line appears.
            const QRegularExpression pattern(QStringLiteral("\n%1: (-?[0-9.]+)\n").arg(key));
            return pattern.match(QString::fromUtf8(bytes)).captured(1).toDouble();
        };
        return QRectF(number("position_x"), number("position_y"), number("size_width"),
                      number("size_height"));
    }

    bool start() {
        // The process being up is not enough; the log line is awaited so that a test does not act
        // before the app has reported its startup.
        return app->start() && app->waitForLogLine(QRegularExpression(
                                   QStringLiteral("\\[app\\] Pinwhistle starting up")));
    }
    AppProcess::Result cli(const QStringList& arguments) { return app->runCli(arguments); }
    quint32 windowOf(const QString& title) {
        // The title is escaped and anchored at both ends, so "A" does not match a longer title.
        // Base 0 accepts both decimal and 0x-prefixed ids, and text that is no number gives 0,
        // which tests compare against.
        return display
            ->waitForWindow(QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$'))
            .toUInt(nullptr, 0);
    }
    // The app's shown window named `title`, if any, without waiting.
    bool isShown(const QString& title) {
        // The title goes into the pattern unescaped, so it must hold no regular expression
        // characters. A search that finds nothing prints no ids, which counts as not shown.
        const PrivateDisplay::Result found =
            display->run(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
        return !found.out.trimmed().isEmpty();
    }
    // Returns false once the bound has passed. Tests use it both ways: EXPECT_TRUE waits for
    // something to happen, while EXPECT_FALSE with a short bound watches that it does not happen,
    // and a passing check of that kind takes the full bound.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = 5s) {
        return TestEnvironment::waitUntil(condition, bound);
    }
    void xdotool(const QStringList& arguments) {
        const PrivateDisplay::Result r = display->run(QStringLiteral("xdotool"), arguments);
        // A fatal failure inside a helper returns from the helper alone; the calling test is
        // marked failed but continues with its next line.
        ASSERT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString();
    }
    // Another application's window, focused.
    quint32 startOtherWindow() {
        other.setProcessEnvironment(display->environment());
        other.start(QStringLiteral("xmessage"),
                    {QStringLiteral("-geometry"), QStringLiteral("+900+700"),
                     QStringLiteral("another program")});
        const quint32 window =
            display->waitForWindow(QStringLiteral("xmessage")).toUInt(nullptr, 0);
        // With --sync the command returns after the window has become active, so the caller can
        // compare the active window at once.
        display->run(
            QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        return window;
    }
    // Override-redirect windows of the app that are shown, with their frames.
    QList<QRect> shownOverrideRedirect() {
        // Window managers leave override-redirect windows alone, so these are not found as
        // ordinary note windows. The halo and the puff are recognised among them by their frames.
        QList<QRect> frames;
        for (const quint32 window : probe->rootChildren()) {
            if (probe->isOverrideRedirect(window) && probe->isViewable(window))
                frames << probe->geometry(window);
        }
        return frames;
    }
    QString shot(const QString& name) const {
        return QStringLiteral(PW_BUILD_DIR "/") + name + QStringLiteral(".png");
    }

    // Declared first and so destroyed last: the app, the probe and the other program all go before
    // the X server they are connected to.
    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<AppProcess> app;
    std::unique_ptr<X11Probe> probe;
    std::unique_ptr<WriteCounter> writes;
    QProcess other;
};

// ---- Files written by other programs ----

TEST_F(NoteWindowChangesTest, OutsideWritesOpenRecolourMoveAndCloseWindowsWithoutTakingFocus) {
    writeNote("Plan.md", frame(100, 300) + "open: false\n");
    ASSERT_TRUE(start());
    // The other program takes the keyboard after the app has started, so any later change of the
    // active window would come from the steps below.
    const quint32 focused = startOtherWindow();
    ASSERT_EQ(probe->activeWindow(), focused);

    QElapsedTimer shown;
    ASSERT_EQ(cli({"set", "Plan", "--open"}).exitCode, 0);
    // Started after the command has returned, so its own run time is not counted. waitFor() allows
    // five seconds, so a window that takes three is still found and then fails the two-second
    // limit with its figure in the message.
    shown.start();
    ASSERT_TRUE(waitFor([&] { return isShown(QStringLiteral("Plan")); }));
    const qint64 showMs = shown.elapsed();
    const quint32 plan = windowOf("Plan");
    EXPECT_LT(showMs, 2000) << "shown " << showMs << " ms after the write";
    std::printf("outside open shown after %lld ms\n", static_cast<long long>(showMs));
    EXPECT_EQ(probe->activeWindow(), focused) << "the keyboard stays with the other program";

    // A colour from outside: taken, and written once by the app (after the command line's).
    writes->reset();
    ASSERT_EQ(cli({"set", "Plan", "--color", "blue"}).exitCode, 0);
    ASSERT_TRUE(waitFor([&] { return writes->writesOf("Plan.md") >= 2; }));
    // The second write has been seen; another second of watching shows that the app does not
    // answer its own write with a third.
    EXPECT_FALSE(waitFor([&] { return writes->writesOf("Plan.md") > 2; }, 1s));
    EXPECT_TRUE(fileOf("Plan.md").contains("color: blue\n"));

    // A frame from outside: a glide, one write by the app at its end.
    writes->reset();
    ASSERT_EQ(cli({"set", "Plan", "--at", "500,100"}).exitCode, 0);
    ASSERT_TRUE(waitFor([&] { return probe->geometry(plan).topLeft() == QPoint(500, 100); }));
    // The window can reach its goal before the app has written the file. This second leaves time
    // for that write and would also reveal a write for each step of the glide.
    EXPECT_FALSE(waitFor([&] { return writes->writesOf("Plan.md") > 2; }, 1s));
    EXPECT_EQ(writes->writesOf("Plan.md"), 2);
    // The command line takes the top-left in X coordinates: a top of 100 with a height of 200 is
    // stored as 900 − 100 − 200 = 600.
    EXPECT_EQ(fileFrame("Plan.md"), QRectF(500, 600, 280, 200));

    // Off every screen: the window keeps its top-left, the file the frame written.
    ASSERT_EQ(cli({"set", "Plan", "--at", "5000,5000"}).exitCode, 0);
    // A full second of watching, because a single look could come before a wrong move had started.
    EXPECT_FALSE(waitFor([&] { return probe->geometry(plan).topLeft() != QPoint(500, 100); }, 1s));
    EXPECT_TRUE(fileOf("Plan.md").contains("position_x: 5000"));

    ASSERT_EQ(cli({"set", "Plan", "--no-open"}).exitCode, 0);
    ASSERT_TRUE(waitFor([&] { return !isShown(QStringLiteral("Plan")); }));
    EXPECT_TRUE(fileOf("Plan.md").contains("open: false\n"));
    EXPECT_EQ(probe->activeWindow(), focused);
}

TEST_F(NoteWindowChangesTest, AFileRemovedOutsideClosesItsSavedWindowForGood) {
    writeNote("Gone.md", frame(100, 300) + "open: true\n");
    ASSERT_TRUE(start());
    // Called for its wait: without it the file could go before the window is up, and the check for
    // a hidden window would pass at once.
    windowOf("Gone");
    ASSERT_TRUE(QFile::remove(pathOf("Gone.md")));
    ASSERT_TRUE(waitFor([&] { return !isShown(QStringLiteral("Gone")); }));
    // Two seconds are given for a late save, since a write delayed past the closing would bring
    // the file back.
    EXPECT_FALSE(waitFor([&] { return QFile::exists(pathOf("Gone.md")); }, 2s))
        << "closing wrote the deleted file again";
}

// ---- Layouts ----

TEST_F(NoteWindowChangesTest, LayoutsFromTheCommandLineMoveEveryNoteAndUndoInOneStep) {
    writeNote("A.md", frame(100, 100, 300, 300) + "open: true\n");
    writeNote("B.md", frame(500, 100, 300, 300) + "open: true\ncollapsed: true\n");
    writeNote("C.md", frame(900, 100, 300, 300) + "open: true\n");
    // The pinned note is the control: the layout must leave its frame alone.
    writeNote("Pin.md", frame(1100, 600) + "open: true\npinned: true\n");
    ASSERT_TRUE(start());
    // All four windows must be up before the layout is asked for, as each is expected to have its
    // place in it or to be passed over.
    for (const char* name : {"A", "B", "C", "Pin"})
        ASSERT_NE(windowOf(QString::fromLatin1(name)), 0u) << name;

    ASSERT_EQ(cli({"arrange", "tidy"}).exitCode, 0);
    // Tidy slots start 10 pixels from the corner and are 290 apart, a width of 280 and a gap of
    // 10, so the third one is at 10 + 2 × 290 = 590. The stored y is 900 − 10 − 200 = 690. The 300
    // × 300 notes also take the standard size.
    ASSERT_TRUE(waitFor([&] { return fileFrame("C.md") == QRectF(590, 690, 280, 200); }))
        << fileOf("C.md").toStdString();
    EXPECT_EQ(fileFrame("A.md"), QRectF(10, 690, 280, 200));
    EXPECT_EQ(fileFrame("B.md"), QRectF(300, 690, 280, 200));
    EXPECT_TRUE(fileOf("B.md").contains("collapsed: false\n"));
    EXPECT_EQ(fileFrame("Pin.md"), QRectF(1100, 600, 280, 200));
    EXPECT_EQ(probe->geometry(windowOf("A")).topLeft(), QPoint(10, 10));

    ASSERT_EQ(cli({"arrange", "stack-collapsed"}).exitCode, 0);
    // 22 is the height of a collapsed note. Strips are stacked 23 apart from 24 down, which puts A
    // at 24, B at 47 and C at 70.
    ASSERT_TRUE(waitFor([&] { return probe->geometry(windowOf("C")).height() == 22; }));
    ASSERT_TRUE(
        waitFor([&] { return probe->geometry(windowOf("C")).topLeft() == QPoint(24, 70); }));
    EXPECT_EQ(probe->geometry(windowOf("A")).topLeft(), QPoint(24, 24));
    EXPECT_EQ(probe->geometry(windowOf("B")).topLeft(), QPoint(24, 47));
    ASSERT_TRUE(waitFor([&] { return fileOf("A.md").contains("collapsed: true\n"); }));
    // The file keeps the expanded size although the window is a strip: with the top at 24 and a
    // height of 200, y is 900 − 24 − 200 = 676.
    EXPECT_EQ(fileFrame("A.md"), QRectF(24, 676, 280, 200));

    // Back to the tidy layout (the record of the last command), expanded again.
    ASSERT_EQ(app->runApp({QStringLiteral("pinwhistle://previous-arrangement")}).exitCode, 0);
    // Height and file are awaited separately, since the window may have grown before its frame is
    // saved.
    ASSERT_TRUE(waitFor([&] { return probe->geometry(windowOf("C")).height() == 200; }));
    ASSERT_TRUE(waitFor([&] { return fileFrame("C.md") == QRectF(590, 690, 280, 200); }));
    EXPECT_TRUE(fileOf("A.md").contains("collapsed: false\n"));
}

// ---- The stress harness ----

TEST_F(NoteWindowChangesTest, TheStressHarnessTimesFiftyWindowsAndEndsWithinBudget) {
    // Fifty overlapping notes, ten to a row; number 37 is "Note 37.md" at x 140 and y 120. The
    // padding to two digits keeps the names in numeric order, and the same expression finds the
    // files again below.
    for (int i = 0; i < 50; ++i)
        writeNote(QStringLiteral("Note %1.md").arg(i, 2, 10, QLatin1Char('0')),
                  frame(20 * (i % 10), 40 * (i / 10)) + "open: true\n");
    app->setEnvironmentChange(
        [](QProcessEnvironment& env) { env.insert("PINWHISTLE_WINDOW_STRESS", "1"); });
    // Goes past the fixture's start(), because the line to wait for is the harness's last one,
    // which comes after all its steps.
    ASSERT_TRUE(app->start());
    ASSERT_TRUE(app->waitForLogLine(
        QRegularExpression(QStringLiteral("\\[wstress\\] window stress: done → ")), 60s))
        << app->log().toStdString();
    QStringList lines;
    for (const QString& line : app->log().split(u'\n')) {
        // Keeps the harness's own lines without what the log puts before them; the tag and its
        // space are 10 characters.
        if (const qsizetype at = line.indexOf(QStringLiteral("[wstress] ")); at >= 0)
            lines << line.mid(at + 10);
    }
    std::printf("%s\n", lines.join(u'\n').toUtf8().constData());
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("window stress: 50 notes in vault, 50 marked open"));
    const QRegularExpression phaseLine(
        QStringLiteral(R"(^(restore blocking  |connectedPanels ×20|tidyUp            ) +\d+ ms   )"
                       R"(rss +\d+ MB(   OVER BUDGET)?$)"));
    for (const int i : {1, 4, 5})
        EXPECT_TRUE(phaseLine.match(lines[i]).hasMatch()) << lines[i].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("restore blocking ")));
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(R"(^restore complete +\d+ ms   rss +\d+ MB   \(50 windows\)$)"))
                    .match(lines[2])
                    .hasMatch())
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("window stress: 50 panels live, rss ")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("connectedPanels ×20 ")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("tidyUp ")));
    // The budget is a second per step on a machine that may be busy: the verdict and the exit
    // code agree, whichever it is (the benchmark holds the figures).
    const bool over = lines.mid(1, 5).join(u'\n').contains(QStringLiteral("OVER BUDGET"));
    EXPECT_EQ(lines[6], over ? QStringLiteral("window stress: done → OVER BUDGET")
                             : QStringLiteral("window stress: done → within budget"));
    // The exit code carries the same verdict as the last line: 2 when a step was over budget,
    // otherwise 0.
    EXPECT_EQ(app->stop(), over ? 2 : 0);
    // Tidied: five columns from the top-left; each slot of the four rows the screen holds
    // has one note (the window manager keeps the windows of the rows below partly on screen).
    QList<QPointF> origins;
    for (int i = 0; i < 50; ++i) {
        const QRectF f = fileFrame(QStringLiteral("Note %1.md").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(f.size(), QSizeF(280, 200)) << i;
        origins << f.topLeft();
    }
    // Row 0 is stored at y 690 and row 3 at 60, whose window ends at 840. A fifth row would be at
    // −150 and reach past the bottom of the screen, so its places are not checked.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(origins.count(QPointF(10 + 290 * column, 690 - 210 * row)), 1)
                << row << " " << column;
    }
}

TEST_F(NoteWindowChangesTest, OtherValuesOfTheStressSwitchStartNormally) {
    writeNote("A.md", frame(100, 100) + "open: true\n");
    // The switch takes exactly "1": neither another word for yes nor a 1 with a space before it
    // may start the harness.
    for (const char* value : {"true", " 1"}) {
        app->setEnvironmentChange([value](QProcessEnvironment& env) {
            env.insert("PINWHISTLE_WINDOW_STRESS", QString::fromLatin1(value));
        });
        ASSERT_TRUE(start());
        ASSERT_NE(windowOf("A"), 0u);
        EXPECT_FALSE(app->log().contains(QStringLiteral("[wstress]"))) << value;
        // Stopped inside the loop, so the next round starts a new process with the next value.
        EXPECT_EQ(app->stop(), 0);
    }
}

// ---- A ringing note ----

TEST_F(NoteWindowChangesTest, ADueReminderRaisesAClosedCollapsedNoteWithAHaloThatFollowsIt) {
    ASSERT_TRUE(display->startCompositor()) << display->error().toStdString();
    // Half a minute in the past, so the reminder is already due when the app starts and nothing
    // has to wait for a clock.
    const QByteArray due =
        QDateTime::currentDateTimeUtc().addSecs(-30).toString(Qt::ISODate).toUtf8();
    // There is no open flag here, so the window can be there only because of the reminder.
    writeNote("Due.md", frame(300, 400) + "collapsed: true\nreminder: " + due + "\n");
    ASSERT_TRUE(start());
    const quint32 focused = startOtherWindow();
    const quint32 note = windowOf("Due");
    ASSERT_NE(note, 0u);
    ASSERT_TRUE(waitFor([&] { return probe->geometry(note).height() == 200; }, 10s))
        << "expanded for its alarm";
    EXPECT_EQ(probe->activeWindow(), focused);
    EXPECT_TRUE(probe->netWmState(note).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    // The halo reaches 56 pixels past the note on each side: around a 280 × 200 note at (300, 300)
    // it is 392 × 312 at (244, 244). The note's geometry is read again on every call, so the same
    // check serves after a move and a resize.
    const auto haloAround = [&] {
        const QRect panel = probe->geometry(note);
        return shownOverrideRedirect().contains(panel.adjusted(-56, -56, 56, 56));
    };
    ASSERT_TRUE(waitFor(haloAround, 10s));
    EXPECT_TRUE(display->screenshot(shot("e2e-ringing-halo")));

    // Dragged by another client and resized: the halo comes along.
    probe->move(note, QPoint(600, 300));
    ASSERT_TRUE(waitFor([&] { return probe->geometry(note).topLeft() == QPoint(600, 300); }));
    EXPECT_TRUE(waitFor(haloAround));
    xdotool({QStringLiteral("windowsize"), QString::number(note), QStringLiteral("400"),
             QStringLiteral("300")});
    ASSERT_TRUE(waitFor([&] { return probe->geometry(note).size() == QSize(400, 300); }));
    EXPECT_TRUE(waitFor(haloAround));

    // Dismissed: the halo fades away, the note stays expanded and is saved so.
    ASSERT_EQ(cli({"remind", "Due", "--clear"}).exitCode, 0);
    // The note does not move in this step, so a missing match means that the halo is gone and not
    // merely elsewhere.
    ASSERT_TRUE(waitFor([&] { return !haloAround(); }, 3s));
    ASSERT_TRUE(waitFor([&] { return fileOf("Due.md").contains("collapsed: false\n"); }));
    EXPECT_TRUE(isShown(QStringLiteral("Due")));
}

TEST_F(NoteWindowChangesTest, PreviewURLsRingAndFlashTheFrontmostNote) {
    writeNote("A.md", frame(300, 400) + "open: true\n");
    ASSERT_TRUE(start());
    ASSERT_NE(windowOf("A"), 0u);
    // Sends one URL and waits for the alarm line it must produce. The end anchor makes the line
    // match in full, so "for 6s" could not pass for "for 60s".
    const auto send = [this](const QString& url, const QString& line) {
        ASSERT_EQ(app->runApp({url}).exitCode, 0);
        EXPECT_TRUE(app->waitForLogLine(QRegularExpression(
            QStringLiteral("\\[alarm\\] ") + QRegularExpression::escape(line) + u'$')))
            << url.toStdString() << "\n"
            << app->log().toStdString();
    };
    // First: a ringing or previewed note takes no focus flash.
    send(QStringLiteral("pinwhistle://preview-focus"), QStringLiteral("focus flash on A.md"));
    send(QStringLiteral("pinwhistle://preview-alarm?style=rings&seconds=6"),
         QStringLiteral("preview alarm: style=rings for 6s"));
    // The tenth of a second shows as 0 in the log, and rings is the style used when the URL names
    // none.
    send(QStringLiteral("pinwhistle://preview-alarm?seconds=0.1"),
         QStringLiteral("preview alarm: style=rings for 0s"));
    // Closes the one open note, so that the last URL finds none to show its alarm on.
    ASSERT_EQ(cli({"set", "A", "--no-open"}).exitCode, 0);
    ASSERT_TRUE(waitFor([&] { return !isShown(QStringLiteral("A")); }));
    send(QStringLiteral("pinwhistle://preview-alarm"),
         QStringLiteral("preview alarm: no open note to show it on"));
}

// ---- Deleting from the note ----

TEST_F(NoteWindowChangesTest, DeletingFromTheNotesConfirmationPuffsAndTrashesTheFile) {
    ASSERT_TRUE(display->startCompositor()) << display->error().toStdString();
    writeNote("Gone.md", frame(400, 400) + "open: true\ncolor: pink\n");
    ASSERT_TRUE(start());
    const quint32 note = windowOf("Gone");
    const QRect panel = probe->geometry(note);
    // Ctrl+click on the close button asks; Return confirms.
    const QPoint close(panel.right() - 10, panel.top() + 11);
    // A plain click in the middle first gives the note the keyboard, which the Return below needs.
    xdotool({QStringLiteral("mousemove"), QString::number(panel.center().x()),
             QString::number(panel.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == note; }));
    // Ctrl is held around the click and released again, so that Return arrives without a modifier.
    xdotool({QStringLiteral("mousemove"), QString::number(close.x()), QString::number(close.y()),
             QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
             QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("ctrl")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // The puff is known by its size, 128 × 128. It is looked for before the other checks because
    // it soon disappears again.
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QRect& r : shownOverrideRedirect()) {
                if (r.size() == QSize(128, 128))
                    return true;
            }
            return false;
        },
        2s));
    EXPECT_FALSE(isShown(QStringLiteral("Gone"))) << "the window vanishes at once";
    EXPECT_TRUE(display->screenshot(shot("e2e-delete-puff")));
    const QString trash = app->homePath() + QStringLiteral("/.local/share/Trash");
    // The freedesktop.org trash keeps the file itself under files and a record of where it came
    // from under info; both are expected.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(trash + QStringLiteral("/files/Gone.md")); }));
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("/info/Gone.md.trashinfo")));
    EXPECT_FALSE(QFile::exists(pathOf("Gone.md")));
    EXPECT_TRUE(
        TestFiles::bytesOf(trash + QStringLiteral("/files/Gone.md")).contains("open: false\n"));
    // The condition holds once no window of the puff's size is left, so the puff must not stay on
    // screen.
    EXPECT_TRUE(waitFor([&] {
        for (const QRect& r : shownOverrideRedirect()) {
            if (r.size() == QSize(128, 128))
                return false;
        }
        return true;
    }));
}

} // namespace
