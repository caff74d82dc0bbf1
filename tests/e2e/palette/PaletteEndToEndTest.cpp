// The palette in the real app, on an X server and window manager of each test's own, driven as
// a user does: URLs, typing, clicks and drags, read back from X11, the settings and the files.
#include "support/AppProcess.h"
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"
#include "support/X11Probe.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

const QString shotDir = QStringLiteral(PW_BUILD_DIR "/test-output");

// SetUp() builds in a fixed order: the display, the app that will draw on it, then the probe that
// reads window state from the same X server. Input reaches the palette through xdotool or a URL,
// and because the app handles it in its own time, results are mostly polled with waitFor().
class PaletteEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<PrivateDisplay>(QSize(1440, 900));
        ASSERT_TRUE(display->isValid()) << display->error().toStdString();
        // DISPLAY names the private server before the AppProcess is made. An inherited
        // WAYLAND_DISPLAY is removed because Qt could otherwise choose Wayland, and the windows
        // would not be on the X server the probe reads.
        qputenv("DISPLAY", display->name().toLocal8Bit());
        qunsetenv("WAYLAND_DISPLAY");
        app = std::make_unique<AppProcess>();
        probe = std::make_unique<X11Probe>(display->name());
        ASSERT_TRUE(probe->isConnected());
        QDir().mkpath(shotDir);
    }
    void TearDown() override {
        if (xmessage.state() != QProcess::NotRunning) {
            xmessage.kill();
            xmessage.waitForFinished(2000);
        }
        // googletest calls TearDown() even after a fatal failure in SetUp(), and `app` is still
        // null if the display did not come up.
        if (app && app->isRunning())
            app->stop();
    }

    // Thirty notes; "Groceries" among them, "Newest" the one created last.
    void addNotes() {
        // Fixed dates in UTC keep the order the same on every machine. Notes 00 to 27 fall on 1 to
        // 28 February, Groceries on 3 March and Newest on 13 March, so sorting by creation date
        // puts Newest at one end.
        const QDateTime start(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < 28; ++i)
            addNote(QStringLiteral("Note %1.md").arg(i, 2, 10, QChar(u'0')),
                    QStringLiteral("Note %1").arg(i, 2, 10, QChar(u'0')),
                    QStringLiteral("Line one of note %1\nAnother line\n").arg(i), start.addDays(i));
        addNote("Groceries.md", "Groceries", "- milk\n- eggs\n", start.addDays(30));
        addNote("Newest.md", "Newest", "Made last\n", start.addDays(40));
    }
    void addNote(const QString& file, const QString& title, const QString& body,
                 const QDateTime& created) {
        QFile f(QDir(app->vaultPath()).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Apart from title, date and body the notes are identical, and none is open or pinned, so
        // no note window competes with the palette at startup.
        f.write("---\ntitle: \"" + title.toUtf8() +
                "\"\ncreated: " + created.toString(Qt::ISODate).toUtf8() +
                "\npinned: false\nopen: false\ncollapsed: false\ncolor: yellow\nopacity: "
                "0.85\n---\n\n# " +
                title.toUtf8() + "\n" + body.toUtf8());
    }
    void startApp(const QStringList& arguments = {}) {
        ASSERT_TRUE(app->start(arguments));
        ASSERT_TRUE(app->waitForLogLine(
            QRegularExpression(QStringLiteral("\\[app\\] Pinwhistle starting up"))))
            << app->errors().toStdString();
    }
    // Sends a URL to the running app as a second start does; waits for its "open:" line.
    void openPalette(const QString& verb = QStringLiteral("palette")) {
        // The log keeps the lines of earlier opens, so the count is taken before the URL is sent.
        // A second open in the same test has to raise it from 1 to 2; merely finding the line
        // would prove nothing.
        const int opened = app->log().count(QStringLiteral("[palette] open:"));
        const AppProcess::Result sent = app->runApp({QStringLiteral("pinwhistle://") + verb});
        ASSERT_EQ(sent.exitCode, 0) << sent.err.toStdString();
        ASSERT_TRUE(TestEnvironment::waitUntil(
            [&] { return app->log().count(QStringLiteral("[palette] open:")) > opened; }, 10s))
            << app->log().toStdString();
        // Base 0 lets toUInt() accept a window id in decimal or with a 0x prefix. Text that is no
        // number gives 0, which the next line rejects.
        window = display->waitForWindow(QStringLiteral("Command palette")).toUInt(nullptr, 0);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(waitFor([&] { return probe->isViewable(window); }));
    }
    // Another application's window: xmessage's.
    quint32 startOtherWindow() {
        // The display's own environment makes xmessage open on the private server. The result is 0
        // if no window id could be read, which callers check.
        xmessage.setProcessEnvironment(display->environment());
        xmessage.start(
            QStringLiteral("xmessage"),
            {QStringLiteral("-geometry"), QStringLiteral("+40+40"), QStringLiteral("hello")});
        return display->waitForWindow(QStringLiteral("xmessage")).toUInt(nullptr, 0);
    }
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
        return TestEnvironment::waitUntil(condition, timeout);
    }
    // frame() and shown() ask about the window openPalette() found last, so they have a meaning
    // only after it has been called. They query again on each call and can be used inside
    // waitFor().
    QRect frame() const { return probe->geometry(window); }
    bool shown() const { return probe->isViewable(window); }
    void xdotool(const QStringList& arguments) {
        // An exit code of 0 says that xdotool did its work, not that the app has already reacted;
        // callers wait for the effect.
        const PrivateDisplay::Result r = display->run(QStringLiteral("xdotool"), arguments);
        ASSERT_EQ(r.exitCode, 0) << arguments.join(' ').toStdString();
    }
    QVariant setting(const QString& key) const {
        // A QSettings made for each call picks up what the app has written since the last one. A
        // key that is not there gives an invalid QVariant, which toInt() reads as 0.
        return QSettings(app->settingsPath(), QSettings::IniFormat).value(key);
    }
    void screenshot(const QString& name) {
        EXPECT_TRUE(display->screenshot(shotDir + QStringLiteral("/palette-") + name +
                                        QStringLiteral(".png")));
    }
    // Waits for the palette's height to stop changing (the view reports it after showing).
    int settledHeight() {
        // The first report of a height is remembered as the idle height.
        waitFor([&] { return setting("paletteIdleHeight").isValid(); });
        // No height equals -1, so at least two readings are taken. Two equal ones in a row, 60 ms
        // apart, end the loop; if the height never rests, the last reading is returned after 50
        // rounds, about 3 s, without a failure.
        int last = -1;
        for (int i = 0; i < 50; ++i) {
            const int now = frame().height();
            if (now == last)
                return now;
            last = now;
            QTest::qWait(60);
        }
        return last;
    }

    // Declared first and so destroyed last: xmessage, the probe and the app all go before the
    // display they are connected to.
    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<AppProcess> app;
    std::unique_ptr<X11Probe> probe;
    quint32 window = 0;
    QProcess xmessage;
};

TEST_F(PaletteEndToEndTest, AURLOpensItCentredAndItRemembersItsIdleHeight) {
    addNotes();
    startApp();
    openPalette();
    EXPECT_TRUE(app->log().contains(QStringLiteral(
        "[palette] open: frame 500×400 idleHeight=nil browse=false wasVisible=false")))
        << app->log().toStdString();
    const QRect first = frame();
    // Centred on the 1440 by 900 screen with the opening size of 500 by 400: (1440 - 500) / 2 =
    // 470 and (900 - 400) / 2 = 250.
    EXPECT_EQ(first.topLeft(), QPoint(470, 250));
    EXPECT_EQ(first.width(), 500);
    EXPECT_TRUE(probe->netWmState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    // In the window manager hints, this desktop number means that the window is on all desktops.
    EXPECT_EQ(probe->desktopOf(window), 0xFFFFFFFFu);
    EXPECT_TRUE(waitFor([&] { return probe->activeWindow() == window; })) << "it has the keyboard";
    // The view then asks for its content's height, which is remembered while the palette idles.
    EXPECT_TRUE(waitFor([&] {
        const QVariant idle = setting("paletteIdleHeight");
        return idle.isValid() && idle.toInt() == frame().height();
    })) << frame().height() << " " << setting("paletteIdleHeight").toString().toStdString();
    // Kept as the height of the full list, against which the narrowed list is compared below.
    const int height = frame().height();
    EXPECT_LT(height, 400);
    EXPECT_EQ(frame().top(), 250) << "the top edge stays";
    screenshot(QStringLiteral("search"));

    // Typing narrows the list; Return opens the title match and the palette goes.
    xdotool({"type", "--delay", "30", "gro"});
    EXPECT_TRUE(waitFor([&] { return frame().height() < height; }));
    screenshot(QStringLiteral("gro"));
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitFor([&] { return !shown(); }));

    // The same URL toggles: open, then closed.
    openPalette(QStringLiteral("search"));
    // Sent with runApp() directly, because openPalette() would wait for another "open:" line while
    // this URL is meant to close the palette.
    app->runApp({QStringLiteral("pinwhistle://search")});
    EXPECT_TRUE(waitFor([&] { return !shown(); }));
}

TEST_F(PaletteEndToEndTest, EscapeGivesTheFocusBackAndAClickElsewhereDoesNot) {
    addNotes();
    startApp();
    const quint32 other = startOtherWindow();
    ASSERT_NE(other, 0u);
    // The other window has to hold the focus before the palette opens, as that is the state Escape
    // is expected to bring back.
    xdotool({"windowactivate", "--sync", QString::number(other)});
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == other; }));

    openPalette();
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == window; }));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return !shown(); }));
    EXPECT_TRUE(waitFor([&] { return probe->activeWindow() == other; }))
        << "the window that had the focus has it again";

    openPalette();
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == window; }));
    // x = 900 lies within the palette's columns, 470 to 970, but y = 820 is well below it: even at
    // its opening height it ends at 250 + 400 = 650. The xmessage window was asked for near the
    // top left corner.
    xdotool({"mousemove", "900", "820", "click", "1"}); // the bare desktop
    EXPECT_TRUE(waitFor([&] { return !shown(); })) << "a click elsewhere hides it";
}

// Without a window manager nothing else hands the focus on when the palette goes: it is the
// palette that gives it back on Escape, and only then.
TEST_F(PaletteEndToEndTest, WithoutAWindowManagerOnlyEscapeGivesTheFocusBack) {
    addNotes();
    // The active window property is maintained by the window manager. With none running, this test
    // reads the input focus instead and uses windowfocus where the previous test uses
    // windowactivate.
    display->stopWindowManager();
    startApp();
    const quint32 other = startOtherWindow();
    ASSERT_NE(other, 0u);
    xdotool({"windowfocus", "--sync", QString::number(other)});
    ASSERT_TRUE(waitFor([&] { return probe->focusWindow() == other; }));

    openPalette();
    ASSERT_TRUE(waitFor([&] { return probe->focusWindow() == window; }));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return !shown(); }));
    EXPECT_TRUE(waitFor([&] { return probe->focusWindow() == other; }));

    openPalette();
    ASSERT_TRUE(waitFor([&] { return probe->focusWindow() == window; }));
    xdotool({"mousemove", "900", "820", "click", "1"});
    EXPECT_TRUE(waitFor([&] { return !shown(); }));
    // That the focus does not come back cannot be waited for, so a late hand-over gets 300 ms to
    // show itself before the check.
    QTest::qWait(300);
    EXPECT_NE(probe->focusWindow(), other) << "a click elsewhere gives nothing back";
}

TEST_F(PaletteEndToEndTest, DraggingTheGripMovesItAndTheNextOpenIsThere) {
    addNotes();
    startApp();
    openPalette();
    // The height still changes just after opening, so the frame is measured only once it rests.
    settledHeight();
    const QRect before = frame();
    const QPoint grip = before.topLeft() + QPoint(20, 22);
    xdotool({"mousemove", QString::number(grip.x()), QString::number(grip.y())});
    xdotool({"mousedown", "1"});
    // Ten small moves give the app a series of motion events, as a hand would. They add up to 12 *
    // 10 = 120 to the right and 6 * 10 = 60 down.
    for (int step = 1; step <= 10; ++step)
        xdotool({"mousemove", QString::number(grip.x() + 12 * step),
                 QString::number(grip.y() + 6 * step)});
    xdotool({"mouseup", "1"});
    EXPECT_TRUE(waitFor([&] { return frame().topLeft() == before.topLeft() + QPoint(120, 60); }))
        << frame().x() << "," << frame().y();
    // The stored y is counted upwards from the bottom of the 900 pixel high screen to the
    // palette's top edge. From 470,250 the drag ends at 590,310, so x is stored as 590 and y as
    // 900 - 310 = 590.
    EXPECT_TRUE(waitFor([&] {
        return setting("paletteOrigin/x").toInt() == before.x() + 120 &&
               setting("paletteOrigin/y").toInt() == 900 - (before.y() + 60);
    })) << setting("paletteOrigin/x").toString().toStdString()
        << "," << setting("paletteOrigin/y").toString().toStdString();
    EXPECT_TRUE(shown()) << "a drag is no click elsewhere";

    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitFor([&] { return !shown(); }));
    openPalette();
    EXPECT_EQ(frame().topLeft(), before.topLeft() + QPoint(120, 60));
}

TEST_F(PaletteEndToEndTest, BrowseDeletesTheNewestNoteAndUndoRestoresIt) {
    addNotes();
    startApp();
    openPalette();
    settledHeight();
    xdotool({"key", "Tab"});
    const QString newest = QDir(app->vaultPath()).filePath(QStringLiteral("Newest.md"));
    ASSERT_TRUE(QFile::exists(newest));
    // A fixed pause lets the browse list appear before the picture is taken and the next key is
    // sent.
    QTest::qWait(200);
    screenshot(QStringLiteral("browse"));
    // No row is selected first: the test relies on browse starting at the newest note, which
    // addNotes() dates after all others.
    xdotool({"key", "ctrl+BackSpace"});
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(newest); })) << "trashed";
    EXPECT_TRUE(shown()) << "the palette stays";
    xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(waitFor([&] { return QFile::exists(newest); })) << "restored";
}

TEST_F(PaletteEndToEndTest, CommandEqualsSelectsTheLargerStep) {
    addNotes();
    startApp();
    openPalette();
    settledHeight();
    xdotool({"key", "ctrl+equal"});
    // The larger step scales the width of 500 by 1.15, which gives 575; Ctrl+0 below brings back
    // 500.
    EXPECT_TRUE(waitFor([&] { return frame().width() == 575; })) << frame().width();
    EXPECT_DOUBLE_EQ(setting("paletteScale").toDouble(), 1.15);
    settledHeight();
    screenshot(QStringLiteral("larger"));
    xdotool({"key", "ctrl+0"});
    EXPECT_TRUE(waitFor([&] { return frame().width() == 500; }));
}

TEST_F(PaletteEndToEndTest, AnEmptyVaultShowsItsGhost) {
    startApp();
    openPalette();
    settledHeight();
    QTest::qWait(300);
    // The picture is there to be looked at. The only thing asserted is that the palette is still
    // on screen with no notes to list.
    screenshot(QStringLiteral("empty-vault"));
    EXPECT_TRUE(shown());
}

// ---- The developer harness, as processes ----

class PaletteHarnessTest : public PaletteEndToEndTest {
protected:
    // The switches are environment variables that the app inherits, so they are set just for the
    // start and removed before the next test can see them. The app is expected to end by itself
    // within 30 s; stop() is then called for its exit code. EXPECT is used since ASSERT cannot be
    // used in a function that returns a value.
    int run(const QList<std::pair<QString, QString>>& switches) {
        for (const auto& [name, value] : switches)
            qputenv(name.toLocal8Bit(), value.toLocal8Bit());
        startApp();
        for (const auto& [name, value] : switches)
            qunsetenv(name.toLocal8Bit());
        EXPECT_TRUE(waitFor([&] { return !app->isRunning(); }, 30s)) << app->log().toStdString();
        return app->stop();
    }
    QStringList lines(const char* category) const {
        QStringList found;
        for (const QString& line : app->log().split(u'\n')) {
            // Matches only lines with a time stamp before the category, and section() then drops
            // these two fields: "[09:05:07.123] [stress] palette stress: 2 cycles" becomes
            // "palette stress: 2 cycles".
            if (line.contains(QStringLiteral("] [") + QLatin1String(category) +
                              QStringLiteral("] ")))
                found << line.section(QStringLiteral("] "), 2);
        }
        return found;
    }
};

TEST_F(PaletteHarnessTest, TheTypingRunStaysUnderTheCap) {
    addNotes();
    EXPECT_EQ(run({{"PINWHISTLE_PALETTE_STRESS", "1"}, {"PINWHISTLE_PALETTE_STRESS_CYCLES", "2"}}),
              0);
    const QStringList stress = lines("stress");
    // Three lines are expected although two cycles ran: the heading, the focus report and the
    // verdict. The count is asserted first because the lines are then indexed directly.
    ASSERT_EQ(stress.size(), 3) << app->log().toStdString();
    EXPECT_EQ(stress[0], QStringLiteral("palette stress: 2 cycles"));
    EXPECT_EQ(stress[1],
              QStringLiteral("palette stress: firstResponder = SearchTextField, key = true"));
    // The measured height is left open, as it may differ between machines; the cap and the verdict
    // are fixed.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(
                        "^palette stress: done, max panel height \\d+pt \\(cap 420pt\\) → clean$"))
                    .match(stress[2])
                    .hasMatch())
        << stress[2].toStdString();
}

TEST_F(PaletteHarnessTest, ANegativeCountRunsNoCycle) {
    EXPECT_EQ(run({{"PINWHISTLE_PALETTE_STRESS", "1"}, {"PINWHISTLE_PALETTE_STRESS_CYCLES", "-5"}}),
              0);
    // The count of -5 is reported as 0. value() gives an empty string for a line that is not
    // there, so a short log fails the comparison instead of indexing past the end.
    EXPECT_EQ(lines("stress").value(0), QStringLiteral("palette stress: 0 cycles"));
    EXPECT_TRUE(lines("stress").value(2).endsWith(QStringLiteral("→ clean")));
}

TEST_F(PaletteHarnessTest, TheTypingRunComesFirst) {
    // All three runs are asked for at once, with zero cycles to keep the typing run short. Only
    // its lines may appear, none from the two probes.
    EXPECT_EQ(run({{"PINWHISTLE_PALETTE_STRESS", "1"},
                   {"PINWHISTLE_PALETTE_STRESS_CYCLES", "0"},
                   {"PINWHISTLE_BROWSE_PROBE", "1"},
                   {"PINWHISTLE_SCROLL_PROBE", "1"}}),
              0);
    EXPECT_FALSE(lines("stress").isEmpty());
    EXPECT_TRUE(lines("probe").isEmpty());
}

TEST_F(PaletteHarnessTest, TheBrowseProbeSettlesTall) {
    addNotes();
    // The scroll probe is requested too, yet exactly six lines are expected and all of them belong
    // to the browse probe, which therefore takes precedence.
    EXPECT_EQ(run({{"PINWHISTLE_BROWSE_PROBE", "1"}, {"PINWHISTLE_SCROLL_PROBE", "1"}}), 0);
    const QStringList probe = lines("probe");
    ASSERT_EQ(probe.size(), 6) << app->log().toStdString();
    EXPECT_EQ(probe[0], QStringLiteral("browse probe: idle height on disk = nil"));
    EXPECT_EQ(probe[1], QStringLiteral("browse probe: SECOND open"));
    EXPECT_TRUE(probe[2].startsWith(QStringLiteral("browse probe: heights [")));
    EXPECT_EQ(probe[3], QStringLiteral("browse probe: WIDTH 500pt"));
    EXPECT_TRUE(probe[4].startsWith(QStringLiteral("browse probe: contentView {{0, 0}, {500, ")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^browse probe: settled at \\d+pt → OK$"))
                    .match(probe[5])
                    .hasMatch())
        << probe[5].toStdString();
}

TEST_F(PaletteHarnessTest, TheScrollProbeScrollsALongList) {
    addNotes();
    EXPECT_EQ(run({{"PINWHISTLE_SCROLL_PROBE", "1"}, {"PINWHISTLE_SCROLL_PROBE_BROWSE", "1"}}), 0);
    const QStringList probe = lines("probe");
    ASSERT_GE(probe.size(), 4) << app->log().toStdString();
    // The 30 rows are the 28 numbered notes plus Groceries and Newest. Rows count from 0, so the
    // selection of 29 below is the last one, which a long list can only show by scrolling.
    EXPECT_EQ(probe[0], QStringLiteral("scroll probe: browse true, query '', rows 30, commands 0, "
                                       "minimal false"));
    EXPECT_TRUE(probe[1].startsWith(QStringLiteral("scroll probe: clip ")));
    EXPECT_TRUE(probe[2].startsWith(QStringLiteral("scroll probe: selection 29, offsets [")));
    EXPECT_EQ(probe[3], QStringLiteral("scroll probe: SCROLLED"));
    // Counted in the whole log and not through lines(), which sees only the copy with a time
    // stamp.
    EXPECT_EQ(app->log().count(QStringLiteral("scroll probe: SCROLLED")), 2)
        << "printed, and echoed by the log";
}

TEST_F(PaletteHarnessTest, AScrollProbeWhoseListFitsEndsWithFour) {
    addNotes();
    // The query leaves too few of the thirty notes to need scrolling. The probe says so with exit
    // code 4, which keeps this outcome apart from the 0 of a list that scrolled.
    EXPECT_EQ(
        run({{"PINWHISTLE_SCROLL_PROBE", "1"}, {"PINWHISTLE_SCROLL_PROBE_QUERY", "groceries"}}), 4);
    EXPECT_EQ(lines("probe").value(1),
              QStringLiteral("scroll probe: no scrollable NSScrollView found (list fits, or not an "
                             "NSScrollView)"));
}

} // namespace
