/*
 * Starts the app on prepared notes and checks where windows stand, what moving, collapsing,
 * closing and focusing them do, and what is saved. A test runs in one order: writeNote() fills the
 * folder, start() waits for the startup line, windowOf() waits for a window, then input is sent
 * and waitFor() polls. Files count y upwards to a note's lower edge and X counts down to its upper
 * edge, so a window's top is 900 − y − height. A collapsed window is 22 pixels tall while its file
 * keeps the expanded size. NoteDragTest adds timed pointer drags.
 */
#include "support/AppProcess.h"
#include "support/PrivateDisplay.h"
#include "support/TestFiles.h"
#include "support/WriteCounter.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The real app on an X server of the test's own (1440 × 900, openbox), its notes folder
// written before it starts, read back from the files and from X.
class NoteWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<PrivateDisplay>(QSize(1440, 900));
        ASSERT_TRUE(display->isValid()) << display->error().toStdString();
        // The app and the tools run on this display.
        qputenv("DISPLAY", display->name().toLocal8Bit());
        app = std::make_unique<AppProcess>();
        probe = std::make_unique<X11Probe>(display->name());
        ASSERT_TRUE(probe->isConnected());
        // Counting starts before the app does, so the writes it makes while restoring its windows
        // are included.
        writes = std::make_unique<WriteCounter>(app->vaultPath());
    }

    void TearDown() override {
        if (app)
            app->stop();
        // The app object goes here, while the display, the probe and the write counter still
        // exist.
        app.reset();
    }

    QString pathOf(const QString& name) const { return app->vaultPath() + u'/' + name; }
    QByteArray fileOf(const QString& name) const { return TestFiles::bytesOf(pathOf(name)); }
    // The name must end in ".md", which chopped(3) removes for the title. Header lines need their
    // own newlines, as "---" follows them directly. Without a body the note is empty, with no
    // heading.
    void writeNote(const QString& name, const QByteArray& header, const QByteArray& body = {}) {
        TestFiles::put(pathOf(name), "---\ntitle: \"" + name.chopped(3).toUtf8() +
                                         "\"\ncreated: 2026-03-01T09:00:00Z\n" + header +
                                         "---\n\n" + body);
    }
    // x and y are the lower left corner, counted from the bottom of the screen. Whole numbers come
    // out without a decimal point, 280 and not 280.0, which makes it visible below when the app
    // has rewritten a file.
    static QByteArray frame(double x, double y, double w, double h) {
        return QStringLiteral("position_x: %1\nposition_y: %2\nsize_width: %3\nsize_height: %4\n")
            .arg(x)
            .arg(y)
            .arg(w)
            .arg(h)
            .toUtf8();
    }

    bool start() {
        // A process that could not be started will never log its line, so there is no point in
        // waiting for it.
        if (!app->start())
            return false;
        return app->waitForLogLine(
            QRegularExpression(QStringLiteral("\\[app\\] Pinwhistle starting up")));
    }

    // The X window of the note window named `title`, mapped.
    quint32 windowOf(const QString& title) {
        // Waits for a window with exactly this title. Text that is not a decimal number gives 0,
        // so a test that compares with 0 can tell that there is no window.
        return display
            ->waitForWindow(QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$'))
            .toUInt();
    }
    QRect geometryOf(quint32 window) { return probe->geometry(window); }

    // The condition is tried before the clock is looked at, so it is always checked at least once.
    // The bound is compared between tries, and a slow condition such as a screenshot can run past
    // it.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = 5s) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > bound.count())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    PrivateDisplay::Result xdotool(const QStringList& arguments) {
        return display->run(QStringLiteral("xdotool"), arguments);
    }
    // A click (XTEST) at a point of the root window.
    void clickAt(const QPoint& at, int button = 1) {
        // Moving and clicking are one command, so nothing else the test sends can come between
        // them. X reports a notch of the wheel as a click: button 4 is one notch up.
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QString::number(button)});
    }

    // Destroyed last of the four, as the first one declared, so the X server outlives its clients.
    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<AppProcess> app;
    std::unique_ptr<X11Probe> probe;
    std::unique_ptr<WriteCounter> writes;
};

TEST_F(NoteWindowsTest, EveryOpenNoteComesBackWhereItsFileSays) {
    writeNote("Plan.md", frame(100, 300, 280, 200) + "open: true\n");
    writeNote("Strip.md", frame(10, 20, 300, 400) + "open: true\ncollapsed: true\n");
    writeNote("Small.md", frame(900, 600, 100, 50) + "open: true\n");
    writeNote("First.md", "open: true\n");
    writeNote("Away.md", frame(5000, 5000, 280, 200) + "open: true\n");
    writeNote("Closed.md", frame(700, 100, 280, 200) + "open: false\n");
    writeNote("Wide.md", frame(100, 650, 100000, 200) + "open: true\n");
    ASSERT_TRUE(start());

    // Tops follow from the files: Plan at 900 − 300 − 200 = 400, and Strip at 900 − 20 − 400 = 480
    // although it shows only 22 of its 400 pixels.
    EXPECT_EQ(geometryOf(windowOf("Plan")), QRect(100, 400, 280, 200));
    EXPECT_EQ(geometryOf(windowOf("Strip")), QRect(10, 480, 300, 22));
    // Raised to the smallest size of 150 × 100 with the lower edge kept: that edge is at 900 − 600
    // = 300, so the top is 200.
    EXPECT_EQ(geometryOf(windowOf("Small")), QRect(900, 200, 150, 100));
    EXPECT_EQ(geometryOf(windowOf("Away")).size(), QSize(280, 200));
    // A stored size past every screen is kept to the screens, the file keeping its own.
    EXPECT_EQ(geometryOf(windowOf("Wide")), QRect(100, 50, 1440, 200));
    const quint32 first = windowOf("First");
    EXPECT_EQ(geometryOf(first).size(), QSize(280, 200));
    // Searched without a wait and among hidden windows too. The other notes are already up by now,
    // so a window for the closed one would be expected to exist as well.
    EXPECT_TRUE(
        display
            ->run(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Closed$")})
            .out.trimmed()
            .isEmpty());

    // Each reopened file is written once, with its open flag; no frame is written for a note
    // that had none, and the files keep what they said.
    for (const char* name : {"Plan.md", "Strip.md", "Small.md", "First.md", "Away.md", "Wide.md"})
        EXPECT_EQ(writes->writesOf(QString::fromLatin1(name)), 1) << name;
    // A note that is not reopened must not be touched at all.
    EXPECT_EQ(writes->writesOf("Closed.md"), 0);
    EXPECT_FALSE(fileOf("First.md").contains("position_x"));
    // The test wrote 100 and 50; the ".0" shows that the app has rewritten the line, with the
    // stored size and not the 150 × 100 on screen.
    EXPECT_TRUE(fileOf("Small.md").contains("size_width: 100.0\nsize_height: 50.0"));
    EXPECT_TRUE(fileOf("Away.md").contains("position_x: 5000.0"));
    EXPECT_TRUE(fileOf("Strip.md").contains("size_height: 400.0"));
    EXPECT_TRUE(fileOf("Wide.md").contains("size_width: 100000.0"));
}

TEST_F(NoteWindowsTest, NotesWithoutAFrameAreCentredAndCascaded) {
    writeNote("One.md", "open: true\n");
    writeNote("Two.md", "open: true\n");
    ASSERT_TRUE(start());
    const QRect one = geometryOf(windowOf("One"));
    const QRect two = geometryOf(windowOf("Two"));
    // Shown in the store's order (newest first); either way the first is centred on the
    // 1440 × 900 screen and the next one 25 right and down.
    const QRect centred(580, 350, 280, 200);
    // The centre is (1440 − 280) / 2 = 580 and (900 − 200) / 2 = 350, and the cascade adds 25 to
    // both.
    const QRect next(605, 375, 280, 200);
    EXPECT_TRUE((one == centred && two == next) || (two == centred && one == next))
        << one.x() << "," << one.y() << " " << two.x() << "," << two.y();
    // The chosen places are not saved, so a note without a frame still has none in its file.
    EXPECT_FALSE(fileOf("One.md").contains("position"));
    EXPECT_FALSE(fileOf("Two.md").contains("position"));
}

TEST_F(NoteWindowsTest, ANoteStoredOffTheScreenSitsCentredAndKeepsItsFilesPosition) {
    writeNote("Away.md", frame(5000, 5000, 280, 200) + "open: true\n");
    ASSERT_TRUE(start());
    const quint32 away = windowOf("Away");
    // Centred like a note with no frame, while the file keeps 5000 until the user moves the
    // window.
    EXPECT_EQ(geometryOf(away), QRect(580, 350, 280, 200));
    EXPECT_TRUE(fileOf("Away.md").contains("position_x: 5000.0"));
    // Moved by the user: the real frame.
    xdotool({QStringLiteral("windowmove"), QString::number(away), QStringLiteral("600"),
             QStringLiteral("360")});
    EXPECT_TRUE(waitFor([&] { return fileOf("Away.md").contains("position_x: 600.0"); }))
        << fileOf("Away.md").toStdString();
    // Moved to a top of 360, the note is stored at 900 − 360 − 200 = 340.
    EXPECT_TRUE(fileOf("Away.md").contains("position_y: 340.0"));
}

TEST_F(NoteWindowsTest, MovesAreWrittenCtrlWClosesAndTheWheelChangesTheOpacity) {
    writeNote("Plan.md", frame(100, 300, 280, 200) + "open: true\n", "# Plan\n");
    writeNote("Strip.md", frame(700, 300, 300, 400) + "open: true\ncollapsed: true\n");
    ASSERT_TRUE(start());
    const quint32 plan = windowOf("Plan");
    const quint32 strip = windowOf("Strip");

    xdotool({QStringLiteral("windowmove"), QString::number(plan), QStringLiteral("200"),
             QStringLiteral("150")});
    EXPECT_TRUE(waitFor([&] {
        const QByteArray f = fileOf("Plan.md");
        // The top of 150 becomes 900 − 150 − 200 = 550. Both values are looked for in one reading,
        // so a half-finished pair does not count.
        return f.contains("position_x: 200.0") && f.contains("position_y: 550.0");
    })) << fileOf("Plan.md").toStdString();

    // A collapsed note moved: its expanded frame below the strip's top edge, still collapsed.
    xdotool({QStringLiteral("windowmove"), QString::number(strip), QStringLiteral("800"),
             QStringLiteral("100")});
    // The stored y belongs to the expanded note: its top is the strip's, 100, and its height 400,
    // so y is 900 − 100 − 400 = 400. Counted from the 22-pixel strip it would be 778.
    EXPECT_TRUE(waitFor([&] {
        const QByteArray f = fileOf("Strip.md");
        return f.contains("position_x: 800.0") && f.contains("position_y: 400.0") &&
               f.contains("size_height: 400.0") && f.contains("collapsed: true");
    })) << fileOf("Strip.md").toStdString();

    // A notch up on the title strip.
    const QRect at = geometryOf(plan);
    // Ten pixels below the top is inside the title strip. The geometry was read after the move was
    // saved, so the point is (320, 160).
    clickAt(at.topLeft() + QPoint(120, 10), 4);
    EXPECT_TRUE(waitFor([&] { return fileOf("Plan.md").contains("opacity: 0.90"); }))
        << fileOf("Plan.md").toStdString();

    // Ctrl+Shift+W leaves the note; Ctrl+W closes it.
    clickAt(at.topLeft() + QPoint(120, 100));
    // Keys go to the window that has the keyboard, so the note must be active before they are
    // sent.
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == plan; }));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+w")});
    // A second notch after the keys: once its opacity is written, the keys were handled.
    clickAt(at.topLeft() + QPoint(120, 10), 4);
    EXPECT_TRUE(waitFor([&] { return fileOf("Plan.md").contains("opacity: 0.95"); }))
        << fileOf("Plan.md").toStdString();
    EXPECT_TRUE(probe->isViewable(plan));
    EXPECT_TRUE(fileOf("Plan.md").contains("open: true"));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")});
    // The probe looks at the id found earlier; a search by title could not tell this window from a
    // new one.
    EXPECT_TRUE(waitFor([&] { return !probe->isViewable(plan); }));
    EXPECT_TRUE(waitFor([&] { return fileOf("Plan.md").contains("open: false"); }));
    EXPECT_TRUE(fileOf("Plan.md").contains("collapsed: false"));
    // Closing saves the frame the note was moved to, not the one it was opened with.
    EXPECT_TRUE(fileOf("Plan.md").contains("position_x: 200.0"));
}

TEST_F(NoteWindowsTest, QuittingSavesTheNotesAndTheNextStartRestoresThemCollapsedAsTheyWere) {
    writeNote("A.md", frame(100, 300, 280, 200) + "open: true\n", "# A\nalpha");
    writeNote("B.md", frame(500, 300, 280, 200) + "open: true\n", "# B");
    writeNote("Strip.md", frame(900, 300, 300, 400) + "open: true\ncollapsed: true\n");
    ASSERT_TRUE(start());
    // These three calls are made for their wait: the log line below counts the windows at
    // quitting, and all three must exist by then.
    windowOf("A");
    windowOf("B");
    windowOf("Strip");
    EXPECT_EQ(app->stop(), 0);
    const QString log = app->log();
    EXPECT_TRUE(log.contains(QStringLiteral("[save] closeAllWindows(forTermination: true) — 3 "
                                            "window(s)")))
        << log.toStdString();
    // The length is that of the text without the header: "# A", a line break and "alpha" make 3 +
    // 1 + 5 = 9.
    EXPECT_TRUE(log.contains(QStringLiteral("[save] saved A.md (9 chars)"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[save] saved Strip.md (")));
    for (const char* name : {"A.md", "B.md", "Strip.md"})
        EXPECT_TRUE(fileOf(QString::fromLatin1(name)).contains("open: true")) << name;
    EXPECT_TRUE(fileOf("Strip.md").contains("collapsed: true"));

    // A second run on the folder the first one left, so the positions below come from what
    // quitting saved.
    ASSERT_TRUE(start());
    // Still collapsed, with its top at 900 − 300 − 400 = 200.
    EXPECT_EQ(geometryOf(windowOf("Strip")), QRect(900, 200, 300, 22));
    EXPECT_EQ(geometryOf(windowOf("A")), QRect(100, 400, 280, 200));
}

TEST_F(NoteWindowsTest, ATextSaveWhileCollapsedKeepsTheExpandedSizeEvenAfterAKill) {
    writeNote("Strip.md", frame(100, 300, 300, 400) + "open: true\ncollapsed: true\n", "# Strip\n");
    ASSERT_TRUE(start());
    const quint32 strip = windowOf("Strip");
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == strip; }));
    // Pinned from the title bar's pin slot (its left end): the note view saves at once.
    clickAt(geometryOf(strip).topLeft() + QPoint(12, 11));
    EXPECT_TRUE(waitFor([&] { return fileOf("Strip.md").contains("pinned: true"); }))
        << fileOf("Strip.md").toStdString();
    // The save happens while the window is 22 pixels tall; writing the window's height would lose
    // the expanded size.
    EXPECT_TRUE(fileOf("Strip.md").contains("size_height: 400.0"))
        << fileOf("Strip.md").toStdString();
    ::kill(pid_t(app->pid()), SIGKILL);
    app->stop();
    // SIGKILL cannot be handled, so nothing was saved on the way out. What this start shows comes
    // from the file as the click on the pin left it.
    ASSERT_TRUE(start());
    const quint32 again = windowOf("Strip");
    EXPECT_EQ(geometryOf(again), QRect(100, 200, 300, 22));
    // Expanded (Ctrl+M) to the stored 300 × 400 below the same top edge.
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == again; }));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+m")});
    // The note grows downwards: the top stays at 200 and the height goes from 22 to 400.
    EXPECT_TRUE(waitFor([&] { return geometryOf(again) == QRect(100, 200, 300, 400); }))
        << geometryOf(again).width() << "x" << geometryOf(again).height();
    // A save may come while the note still grows; the file ends with the whole size.
    EXPECT_TRUE(waitFor([&] {
        // One reading for both checks, so the flag and the size belong to the same save.
        const QByteArray file = fileOf("Strip.md");
        return file.contains("collapsed: false") &&
               file.contains("size_width: 300.0\nsize_height: 400.0");
    })) << fileOf("Strip.md").toStdString();
}

TEST_F(NoteWindowsTest, FocusFromTheCommandLineBringsTheNoteForward) {
    writeNote("Plan.md", frame(100, 300, 280, 200) + "open: true\n");
    writeNote("Other.md", frame(200, 250, 280, 200) + "open: true\n");
    ASSERT_TRUE(start());
    const quint32 plan = windowOf("Plan");
    const quint32 other = windowOf("Other");
    // The notes overlap, so the point is chosen clear of the other one: (400, 600), while Plan
    // covers x 100 to 379 and y 400 to 599.
    clickAt(geometryOf(other).topLeft() + QPoint(200, 150));
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == other; }));
    const AppProcess::Result focus = app->runCli({QStringLiteral("focus"), QStringLiteral("Plan")});
    EXPECT_EQ(focus.exitCode, 0) << focus.err.toStdString();
    EXPECT_TRUE(waitFor([&] { return probe->activeWindow() == plan; }));
    // The stacking list runs from bottom to top, so the higher index is the window in front. Being
    // active does not prove that, hence the separate check.
    const QList<quint32> stacking = probe->clientStacking();
    EXPECT_GT(stacking.indexOf(plan), stacking.indexOf(other));
}

TEST_F(NoteWindowsTest, NotesFloatAndAreOnEveryDesktopUnlessTheSettingAndTheNoteSayOtherwise) {
    writeNote("Everywhere.md", frame(100, 300, 280, 200) + "open: true\n");
    writeNote("Here.md", frame(500, 300, 280, 200) + "open: true\nallSpaces: false\n");
    ASSERT_TRUE(start());
    const quint32 everywhere = windowOf("Everywhere");
    const quint32 here = windowOf("Here");
    // The window manager takes what a new window asks for while it manages it.
    const auto state = [this](quint32 window, const char* atom) {
        // Polled, because a window can be mapped before the window manager has set these
        // properties on it.
        return waitFor(
            [&] { return probe->netWmState(window).contains(QString::fromLatin1(atom)); });
    };
    const auto onDesktop = [this](quint32 window, std::optional<quint32> desktop) {
        return waitFor([&] { return probe->desktopOf(window) == desktop; });
    };
    EXPECT_TRUE(state(everywhere, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(state(here, "_NET_WM_STATE_SKIP_TASKBAR"));
    // 0xFFFFFFFF is the desktop number that stands for all desktops in the window manager hints.
    EXPECT_TRUE(onDesktop(everywhere, 0xFFFFFFFFu));
    EXPECT_TRUE(onDesktop(here, 0xFFFFFFFFu)); // "defaultAllSpaces" is on when absent
    EXPECT_EQ(app->stop(), 0);

    // Changed between two runs, so the app reads it at its next start. With the setting off, a
    // note that says nothing is still on every desktop; one that says false is on the current one.
    app->setSetting(QStringLiteral("defaultAllSpaces"), false);
    ASSERT_TRUE(start());
    EXPECT_TRUE(onDesktop(windowOf("Everywhere"), 0xFFFFFFFFu));
    EXPECT_TRUE(onDesktop(windowOf("Here"), probe->currentDesktop()));
    // Guards the check before it: if the current desktop were itself the number for all desktops,
    // that comparison would prove nothing.
    EXPECT_NE(probe->currentDesktop(), 0xFFFFFFFFu);
}

TEST_F(NoteWindowsTest, APictureOfThreeNotesOneOfThemCollapsed) {
    writeNote("Groceries.md", frame(100, 550, 280, 200) + "open: true\ncolor: yellow\n",
              "# Groceries\n- [ ] oat milk\n- [x] lemons\n- [ ] **rye** bread\n");
    writeNote("Call back.md", frame(450, 500, 300, 250) + "open: true\ncolor: blue\n",
              "# Call back\nThe plumber, about *Thursday* morning.\n");
    writeNote("Someday.md", frame(100, 80, 300, 400) + "open: true\ncolor: pink\ncollapsed: true\n",
              "# Someday\nLearn the accordion.\n");
    ASSERT_TRUE(start());
    const QList<QRect> frames = {geometryOf(windowOf("Groceries")),
                                 geometryOf(windowOf("Call back")),
                                 geometryOf(windowOf("Someday"))};
    // Two notes of different heights share a top of 150: 900 − 550 − 200 and 900 − 500 − 250. The
    // collapsed one is at 900 − 80 − 400 = 420.
    EXPECT_EQ(frames[0], QRect(100, 150, 280, 200));
    EXPECT_EQ(frames[1], QRect(450, 150, 300, 250));
    EXPECT_EQ(frames[2], QRect(100, 420, 300, 22));
    // Taken once every note has painted: the middle of each differs from the desktop.
    const QString shot = QStringLiteral(PW_BUILD_DIR "/note-windows-three.png");
    EXPECT_TRUE(waitFor([&] {
        QImage image;
        // Each try takes a new picture over the old one, so the file left behind is the last one
        // taken. A failed screenshot or load counts as not ready yet.
        if (!display->screenshot(shot) || !image.load(shot))
            return false;
        // A point near the bottom left corner, outside all three notes, gives the desktop's
        // colour.
        const QRgb desktop = image.pixel(5, 895);
        for (const QRect& f : frames)
            if (image.pixel(f.center()) == desktop)
                return false;
        return true;
    }));
}

// The palette's own click monitor sees the press first and closes it without giving the
// keyboard back to the other application; the note, no longer barred from the focus, takes it.
TEST_F(NoteWindowsTest, AClickOnANoteClosesThePaletteAndTheNoteTakesTheKeyboard) {
    writeNote("Plan.md", frame(100, 300, 280, 200) + "open: true\n", "# Plan\n");
    ASSERT_TRUE(start());
    const quint32 plan = windowOf("Plan");
    // Another application's window has the keyboard when the palette opens.
    QProcess other;
    other.setProcessEnvironment(display->environment());
    other.start(QStringLiteral("xmessage"),
                {QStringLiteral("-geometry"), QStringLiteral("+900+40"), QStringLiteral("hello")});
    // Base 0 takes the id in decimal or with 0x.
    const quint32 message = display->waitForWindow(QStringLiteral("xmessage")).toUInt(nullptr, 0);
    ASSERT_NE(message, 0u);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(message)});
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == message; }));
    ASSERT_EQ(app->runApp({QStringLiteral("pinwhistle://palette")}).exitCode, 0);
    const quint32 palette = windowOf("Command palette");
    // The palette must have the keyboard before the click, otherwise the test would not show the
    // note taking it over.
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == palette; }));

    clickAt(geometryOf(plan).topLeft() + QPoint(140, 120));
    EXPECT_TRUE(waitFor([&] { return !probe->isViewable(palette); }));
    EXPECT_TRUE(waitFor([&] { return probe->activeWindow() == plan; }));
    // The active window is a property the window manager keeps, while the input focus is the X
    // server's own; both must name the note.
    EXPECT_EQ(probe->focusWindow(), plan);
    other.kill();
    other.waitForFinished(2000);
}

} // namespace

// ---- Dragging, collapsing: the pointer's own events (XTEST) ----

class NoteDragTest : public NoteWindowsTest {
protected:
    // The pointer pressed at `from` (root coordinates), moved by `delta` in steps of at most
    // 14 pixels 30 ms apart (under 500 points a second), released there.
    void dragBy(const QPoint& from, const QPoint& delta, const QString& key = {}, int button = 1) {
        // The whole drag becomes one xdotool command. Separate commands would add their start-up
        // times between the points and change the speed of the drag.
        QStringList args{QStringLiteral("mousemove"), QString::number(from.x()),
                         QString::number(from.y())};
        if (!key.isEmpty())
            args << QStringLiteral("keydown") << key;
        args << QStringLiteral("mousedown") << QString::number(button);
        // The distance divided by 14 and rounded up: 112 pixels take 8 steps, and (50, 30), about
        // 58.3 pixels, takes 5. The minimum of 1 keeps a zero delta from dividing by nothing.
        const int steps = std::max(1, int(std::ceil(std::hypot(delta.x(), delta.y()) / 14)));
        for (int i = 1; i <= steps; ++i) {
            // Each point is worked out from the start, so rounding does not add up, and the last
            // one is exactly from + delta.
            const QPoint at = from + delta * i / steps;
            args << QStringLiteral("sleep") << QStringLiteral("0.03") << QStringLiteral("mousemove")
                 << QString::number(at.x()) << QString::number(at.y());
        }
        args << QStringLiteral("sleep") << QStringLiteral("0.03") << QStringLiteral("mouseup")
             << QString::number(button);
        // The key is released after the button, so the modifier is held for the whole drag.
        if (!key.isEmpty())
            args << QStringLiteral("keyup") << key;
        xdotool(args);
    }
    // Waits for text that may stand anywhere in the file. Callers end it with a newline, so
    // "681.0" cannot match the beginning of a longer number.
    bool fileHas(const QString& name, const QByteArray& line) {
        return waitFor([&] { return fileOf(name).contains(line); });
    }
};

TEST_F(NoteDragTest, ANoteDraggedNearAnotherSnapsToItsEdgeAndCtrlDragMovesBoth) {
    writeNote("A.md", frame(400, 400, 280, 200) + "open: true\n", "# A\n");
    writeNote("B.md", frame(800, 400, 280, 200) + "open: true\ncolor: blue\n", "# B\n");
    ASSERT_TRUE(start());
    const quint32 a = windowOf("A");
    const quint32 b = windowOf("B");
    ASSERT_EQ(geometryOf(b), QRect(800, 300, 280, 200));
    // Ten pixels below the top is the title strip. The drag takes B from 800 to 688, 7 pixels
    // short of the snapped place, and snapping does the rest: A ends at 400 + 280 = 680, so B goes
    // to 681.
    dragBy({900, 310}, {-112, 0});
    // A's right edge + 1.
    EXPECT_TRUE(fileHas("B.md", "position_x: 681.0\n"));
    EXPECT_TRUE(waitFor([&] { return geometryOf(b) == QRect(681, 300, 280, 200); }))
        << geometryOf(b).x();
    EXPECT_TRUE(fileOf("B.md").contains("position_y: 400.0\n"));

    // Ctrl and a drag of A by (+50, +30) on the screen move both notes by that.
    dragBy({500, 310}, {50, 30}, QStringLiteral("ctrl"));
    EXPECT_TRUE(waitFor([&] { return geometryOf(a) == QRect(450, 330, 280, 200); }))
        << geometryOf(a).x() << "," << geometryOf(a).y();
    EXPECT_TRUE(waitFor([&] { return geometryOf(b) == QRect(731, 330, 280, 200); }))
        << geometryOf(b).x() << "," << geometryOf(b).y();
    EXPECT_TRUE(fileHas("A.md", "position_y: 370.0\n"));
    EXPECT_TRUE(fileHas("B.md", "position_x: 731.0\n"));
    // A plain drag moves A alone.
    dragBy({550, 340}, {0, 60});
    EXPECT_TRUE(waitFor([&] { return geometryOf(a).y() == 390; })) << geometryOf(a).y();
    // Compared after A has arrived, when a B that was taken along would have moved too.
    EXPECT_EQ(geometryOf(b), QRect(731, 330, 280, 200));
}

TEST_F(NoteDragTest, ATitleBarDoubleClickCollapsesTheNoteAndAnotherExpandsIt) {
    writeNote("Plan.md", frame(100, 300, 280, 200) + "open: true\n", "# Plan\n");
    ASSERT_TRUE(start());
    const quint32 plan = windowOf("Plan");
    ASSERT_EQ(geometryOf(plan), QRect(100, 400, 280, 200));
    // Two clicks 80 ms apart, 10 pixels below the note's top edge at 400.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("410"),
             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_TRUE(waitFor([&] { return geometryOf(plan) == QRect(100, 400, 280, 22); }))
        << geometryOf(plan).height();
    EXPECT_TRUE(fileHas("Plan.md", "collapsed: true\n"));
    // Collapsing changes the flag alone; the frame stays the expanded one, y included.
    EXPECT_TRUE(fileOf("Plan.md").contains("position_x: 100.0\nposition_y: 300.0\n"
                                           "size_width: 280.0\nsize_height: 200.0\n"));
    // The same point works again, because collapsing keeps the top edge in place.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("410"),
             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_TRUE(waitFor([&] { return geometryOf(plan) == QRect(100, 400, 280, 200); }));
    EXPECT_TRUE(waitFor([&] { return !fileOf("Plan.md").contains("collapsed: true"); }));
}

TEST_F(NoteDragTest, APictureOfTwoSnappedNotesAndACollapsedOne) {
    writeNote("Groceries.md", frame(200, 450, 280, 200) + "open: true\ncolor: yellow\n",
              "# Groceries\n- [ ] oat milk\n- [x] lemons\n");
    writeNote("Call back.md", frame(640, 450, 280, 200) + "open: true\ncolor: blue\n",
              "# Call back\nThe plumber, *Thursday*.\n");
    writeNote("Someday.md",
              frame(200, 150, 300, 250) + "open: true\ncolor: pink\ncollapsed: true\n",
              "# Someday\nLearn the accordion.\n");
    ASSERT_TRUE(start());
    const quint32 call = windowOf("Call back");
    // Both windows must be there before the drag: Groceries is the one whose edge Call back is to
    // snap to.
    windowOf("Groceries");
    windowOf("Someday");
    // Onto Groceries' right edge.
    dragBy({740, 260}, {-150, 0});
    ASSERT_TRUE(waitFor([&] { return geometryOf(call).x() == 481; })) << geometryOf(call).x();
    const QString shot = QStringLiteral(PW_BUILD_DIR "/note-windows-snapped.png");
    EXPECT_TRUE(waitFor([&] {
        // Retaken until the dragged note has painted: (620, 350) is about the middle of it at its
        // new place, and (5, 895) is bare desktop.
        QImage image;
        return display->screenshot(shot) && image.load(shot) &&
               image.pixel(QPoint(620, 350)) != image.pixel(5, 895);
    }));
}
