// The floating trigger in the real app, on an X server (1440 × 900) and window manager of each
// test's own, driven as a user does with xdotool and read back from xwininfo, the X server,
// the settings file and the note files.
#include "support/AppProcess.h"
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

// PW_BUILD_DIR has to be a string literal, since it is joined to the folder name at compile time.
const QString shotDir = QStringLiteral(PW_BUILD_DIR "/test-output");

// Gives each test an X server, an app process and a probe of its own. SetUp() doesn't start the
// app: a test first writes its notes and settings, then calls startApp(), which also fills in
// `trigger`. As the app runs in another process, effects are polled for with waitFor() instead of
// being read once.
class TriggerEndToEndTest : public ::testing::Test {
protected:
    // The display comes first because its name goes into DISPLAY, and both variables are set
    // before the app's process object is made. With WAYLAND_DISPLAY left in place, a Qt program
    // could choose Wayland and open its windows where the X probe can't see them.
    void SetUp() override {
        display = std::make_unique<PrivateDisplay>(QSize(1440, 900));
        ASSERT_TRUE(display->isValid()) << display->error().toStdString();
        qputenv("DISPLAY", display->name().toLocal8Bit());
        qunsetenv("WAYLAND_DISPLAY");
        app = std::make_unique<AppProcess>();
        probe = std::make_unique<X11Probe>(display->name());
        ASSERT_TRUE(probe->isConnected());
        QDir().mkpath(shotDir);
    }
    // Googletest runs this even when an assertion in SetUp() failed, so `app` may still be null.
    // The other window's program is ended here, while the X server it is connected to still
    // exists.
    void TearDown() override {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(2000);
        }
        if (app && app->isRunning())
            app->stop();
    }

    QString pathOf(const QString& name) const { return QDir(app->vaultPath()).filePath(name); }
    QByteArray fileOf(const QString& name) const { return TestFiles::bytesOf(pathOf(name)); }
    // Read from the disk at each call. QDir sorts by name unless told otherwise, which is why
    // tests can compare the result with a list in a fixed order.
    QStringList noteFiles() const {
        return QDir(app->vaultPath()).entryList({QStringLiteral("*.md")}, QDir::Files);
    }
    // An open note at a frame of its own (window-system coordinates, y up).
    void putNote(const QString& name, int x, int y, const QByteArray& more = {}) {
        // `name` must end in ".md": the last three characters are cut to get the title and the
        // heading, so "Groceries.md" gives "Groceries". `more` lands just before the closing "---"
        // and must therefore be whole front matter lines, each with its own line end, such as
        // "allSpaces: false\n".
        TestFiles::put(pathOf(name), "---\ntitle: \"" + name.chopped(3).toUtf8() +
                                         "\"\ncreated: 2026-03-01T09:00:00Z\nposition_x: " +
                                         QByteArray::number(x) +
                                         "\nposition_y: " + QByteArray::number(y) +
                                         "\nsize_width: 280\nsize_height: 200\nopen: true\n" +
                                         more + "---\n\n# " + name.chopped(3).toUtf8() + "\n");
    }
    // Waits in three steps: the log line, the trigger's window, then the window being viewable.
    // Only after that do clicks and geometry mean anything.
    void startApp() {
        ASSERT_TRUE(app->start());
        ASSERT_TRUE(app->waitForLogLine(
            QRegularExpression(QStringLiteral("\\[app\\] Pinwhistle starting up"))))
            << app->errors().toStdString();
        // An empty answer turns into 0, which the next assertion reports together with the app's
        // log.
        trigger = display->waitForWindow(QStringLiteral("^Pinwhistle trigger$")).toUInt();
        ASSERT_NE(trigger, 0u) << app->log().toStdString();
        ASSERT_TRUE(waitFor([&] { return probe->isViewable(trigger); }));
    }
    // The first process must have ended with exit code 0 before the second starts. startApp() then
    // replaces `trigger`, as the new process has a new window; ids of note windows taken earlier
    // are stale too.
    void restartApp() {
        ASSERT_EQ(app->stop(), 0);
        startApp();
    }
    // Also used the other way round: EXPECT_FALSE with a short bound checks that a state lasts for
    // that long.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = 10s) {
        return TestEnvironment::waitUntil(condition, bound);
    }
    // Arguments in one call run as one chain, in order. A button or key pressed in one call stays
    // down in the X server until a later one releases it, which the drag test relies on.
    void xdotool(const QStringList& arguments) {
        const PrivateDisplay::Result r = display->run(QStringLiteral("xdotool"), arguments);
        ASSERT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString();
    }
    // The trigger's place and size as xwininfo reports them.
    QRect xwininfo(quint32 window) const {
        const PrivateDisplay::Result r = display->run(
            QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
        const QString out = QString::fromUtf8(r.out);
        // Takes the number after the first "name:" in the output, so "Width: 56" gives 56. The
        // minus sign is allowed because a window can lie left of or above the screen. A missing
        // field gives 0, so a failed xwininfo yields an empty rectangle that matches no expected
        // frame.
        auto field = [&](const char* name) {
            const QRegularExpression re(QString::fromLatin1(name) +
                                        QStringLiteral(":\\s+(-?\\d+)"));
            return re.match(out).captured(1).toInt();
        };
        return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                     field("Height"));
    }
    // Waits until the trigger sits at `frame` (its bounce-in ends after 0.3 s).
    bool settlesAt(const QRect& frame) {
        return waitFor([&] { return xwininfo(trigger) == frame; });
    }
    // QRect::center() rounds down for even sizes, as its right and bottom edges are the last
    // pixels inside. For 56 × 28 at (1364, 20) it gives (1391, 33); adding 1 makes it the true
    // middle, (1392, 34).
    QPoint centre() const { return xwininfo(trigger).center() + QPoint(1, 1); }
    // X button numbers: 1 left, 2 middle, 3 right, 4 and 5 the wheel up and down. The place is
    // read anew for each click, so the trigger should have settled before the call.
    void clickTrigger(const QString& button = QStringLiteral("1")) {
        const QPoint c = centre();
        xdotool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y()),
                 QStringLiteral("click"), button});
    }
    // A key that isn't in the file gives an invalid QVariant, which is how the drag test can tell
    // that the app hasn't stored the origin yet.
    QVariant setting(const QString& key) const {
        return QSettings(app->settingsPath(), QSettings::IniFormat).value(key);
    }
    // Gives 0 when no window with exactly this title is found, so callers assert on the id before
    // using it.
    quint32 noteWindow(const QString& title) const {
        return display->waitForWindow(u'^' + QRegularExpression::escape(title) + u'$').toUInt();
    }
    // Another application's window, which takes the focus when clicked.
    quint32 startOtherWindow() {
        // The display's environment makes xmessage open on the private X server.
        other.setProcessEnvironment(display->environment());
        other.start(
            QStringLiteral("xmessage"),
            {QStringLiteral("-geometry"), QStringLiteral("+40+500"), QStringLiteral("hello")});
        // Base 0 lets the id be read in decimal or, with a 0x prefix, in hexadecimal.
        return display->waitForWindow(QStringLiteral("xmessage")).toUInt(nullptr, 0);
    }
    // A small override-redirect window of the app: the bubble below the trigger.
    std::optional<QRect> bubble() const {
        // Nothing names the bubble, so it is recognised by its kind, place and size. With the
        // trigger at its corner, whose last pixel row is 47, it must begin at row 47 or lower, be
        // wider than 60 and lower than 80 pixels. The height limit keeps the menu out, which its
        // own test looks for above 100.
        for (quint32 window : probe->rootChildren()) {
            if (window == trigger || !probe->isOverrideRedirect(window) ||
                !probe->isViewable(window))
                continue;
            const QRect frame = probe->geometry(window);
            const QRect widget = probe->geometry(trigger);
            if (frame.top() >= widget.bottom() && frame.height() < 80 && frame.width() > 60)
                return frame;
        }
        return std::nullopt;
    }
    // The pictures are for people to look at and nothing is compared with them. A failed one is
    // reported, but the test goes on.
    void screenshot(const QString& name) {
        EXPECT_TRUE(display->screenshot(shotDir + QStringLiteral("/trigger-") + name +
                                        QStringLiteral(".png")));
    }

    // Members are destroyed in reverse order, so the display, declared first, outlives the app,
    // the probe and the other program that are connected to it.
    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<AppProcess> app;
    std::unique_ptr<X11Probe> probe;
    QProcess other;
    quint32 trigger = 0;
};

TEST_F(TriggerEndToEndTest, ItFloatsAtTheTopRightAboveEveryWindowOnEveryDesktop) {
    putNote("Groceries.md", 200, 400);
    startApp();
    // The corner position leaves a margin of 20 pixels at the top and the right: 1440 - 56 - 20 =
    // 1364.
    EXPECT_TRUE(settlesAt(QRect(1364, 20, 56, 28))) << xwininfo(trigger).x();
    const QStringList state = probe->netWmState(trigger);
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
        << state.join(u' ').toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")));
    // In the window manager hints this desktop number stands for "on all desktops".
    EXPECT_EQ(probe->desktopOf(trigger), 0xFFFFFFFFu);
    // Rounded by a mask: no compositor runs.
    EXPECT_GT(probe->boundingShape(trigger).size(), 1);
    probe->switchToDesktop(2);
    // The switch has to be complete before the next check, which would otherwise pass on the
    // desktop just left.
    EXPECT_TRUE(waitFor([&] { return probe->currentDesktop() == 2u; }));
    EXPECT_TRUE(waitFor([&] { return probe->isViewable(trigger); })) << "on every desktop";
    screenshot(QStringLiteral("desktop-2"));
}

TEST_F(TriggerEndToEndTest, WithACompositorItsCornersAreTransparentInsteadOfCut) {
    ASSERT_TRUE(display->startCompositor());
    putNote("Groceries.md", 1100, 600);
    startApp();
    EXPECT_TRUE(settlesAt(QRect(1364, 20, 56, 28)));
    // An uncut window has at most one rectangle in its shape, whereas rounded corners need
    // several. The shape is polled, so it may still change after the trigger has settled.
    EXPECT_TRUE(waitFor([&] { return probe->boundingShape(trigger).size() <= 1; }))
        << "no mask: the whole window";
    screenshot(QStringLiteral("compositor"));
}

TEST_F(TriggerEndToEndTest, AClickKeepsTheFocusWhereItWasAndHidesThenShowsAllNotes) {
    putNote("Groceries.md", 200, 400);
    putNote("Ideas.md", 600, 400);
    startApp();
    // A click aims at the place read just before it, so the bounce-in has to be over or the click
    // could miss.
    ASSERT_TRUE(settlesAt(QRect(1364, 20, 56, 28)));
    // The ids are taken while both notes are showing; the same two windows are then followed
    // through hiding and showing.
    const quint32 groceries = noteWindow(QStringLiteral("Groceries"));
    const quint32 ideas = noteWindow(QStringLiteral("Ideas"));
    ASSERT_TRUE(groceries && ideas);
    const quint32 elsewhere = startOtherWindow();
    ASSERT_NE(elsewhere, 0u);
    const QRect otherFrame = probe->geometry(elsewhere);
    xdotool({QStringLiteral("mousemove"), QString::number(otherFrame.center().x()),
             QString::number(otherFrame.center().y()), QStringLiteral("click"),
             QStringLiteral("1")});
    // Sets the starting point: unless the other window is known to have the focus, finding it
    // there after the click would prove nothing.
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == elsewhere; }));
    screenshot(QStringLiteral("before-click"));

    clickTrigger();
    EXPECT_TRUE(waitFor([&] { return !probe->isViewable(groceries) && !probe->isViewable(ideas); }))
        << "every note hidden";
    // Read only after the notes have gone, when the click has surely been handled.
    EXPECT_EQ(probe->activeWindow(), elsewhere) << "the click took no focus";
    EXPECT_TRUE(probe->isViewable(trigger));
    screenshot(QStringLiteral("hidden"));

    clickTrigger();
    EXPECT_TRUE(waitFor([&] { return probe->isViewable(groceries) && probe->isViewable(ideas); }))
        << "every note back";
    EXPECT_EQ(probe->activeWindow(), elsewhere);
}

TEST_F(TriggerEndToEndTest, AFirstStartOnAnEmptyDeskHintsAtTheDotsWithTheWelcomeNotesBehindThem) {
    // With both settings absent the app takes this start for its first. They have to go before
    // startApp().
    app->removeSetting(QStringLiteral("triggerHintShown"));
    app->removeSetting(QStringLiteral("welcomeNotesSeeded"));
    startApp();
    // Six seconds in: the welcome notes are made hidden, and the bubble points at the dots.
    ASSERT_TRUE(waitFor([&] { return bubble().has_value(); }, 20s)) << app->log().toStdString();
    EXPECT_EQ(noteFiles(), (QStringList{"Notes are files.md", "Welcome.md"}));
    // The link is a fully encoded file URL with a slash at the end, so a space in the vault's path
    // would appear as %20.
    EXPECT_TRUE(fileOf(QStringLiteral("Notes are files.md"))
                    .contains("[vault](" + QUrl::fromLocalFile(app->vaultPath())
                                               .toString(QUrl::FullyEncoded)
                                               .toUtf8() +
                              "/)"));
    // One search for both titles, made without waiting, while the bubble is already up.
    const PrivateDisplay::Result shown = display->run(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QStringLiteral("^(Welcome|Notes)")});
    EXPECT_TRUE(shown.out.trimmed().isEmpty()) << "hidden at once";
    // Stored while the bubble is still showing, not when it is closed.
    EXPECT_EQ(setting(QStringLiteral("triggerHintShown")).toBool(), true);
    // It stays until a click: the welcome notes' windows settling take nothing from it.
    EXPECT_FALSE(waitFor([&] { return !bubble(); }, 1500ms));
    screenshot(QStringLiteral("first-run-hint"));

    // As the hint says, a click on the dots brings the notes, side by side at the middle.
    clickTrigger();
    const quint32 welcome = noteWindow(QStringLiteral("Welcome"));
    const quint32 files = noteWindow(QStringLiteral("Notes are files"));
    ASSERT_TRUE(welcome && files);
    EXPECT_TRUE(waitFor([&] { return !bubble(); })) << "the click closed the hint";
    // Two notes of 270 with a gap of 40 are 580 wide, so the left one starts at (1440 - 580) / 2 =
    // 430 and the right one at 430 + 270 + 40 = 740. Both start at (900 - 230) / 2 = 335 from the
    // top.
    EXPECT_EQ(probe->geometry(welcome), QRect(430, 335, 270, 230));
    EXPECT_EQ(probe->geometry(files), QRect(740, 335, 270, 230));
    screenshot(QStringLiteral("welcome-notes"));

    // Once: the next start brings neither again.
    restartApp();
    EXPECT_EQ(noteFiles(), (QStringList{"Notes are files.md", "Welcome.md"}));
}

TEST_F(TriggerEndToEndTest, ADragStoresTheOriginAndTheNextStartPutsItThere) {
    startApp();
    ASSERT_TRUE(settlesAt(QRect(1364, 20, 56, 28)));
    // Read once, before the press: the trigger moves during the drag, so steps measured from its
    // current place would add up wrongly.
    const QPoint c = centre();
    xdotool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y())});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // Ten small moves with the button held, as a hand would make them. The last one is 500 to the
    // left of the start and 300 below it, which gives the frame expected next.
    for (int step = 1; step <= 10; ++step)
        xdotool({QStringLiteral("mousemove"), QString::number(c.x() - 50 * step),
                 QString::number(c.y() + 30 * step)});
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    const QRect moved(1364 - 500, 20 + 300, 56, 28);
    EXPECT_TRUE(settlesAt(moved)) << xwininfo(trigger).x() << "," << xwininfo(trigger).y();
    // The settings file may be written later than the window moves, so both keys are waited for
    // before their values are compared.
    ASSERT_TRUE(waitFor([&] {
        return setting(QStringLiteral("triggerX")).isValid() &&
               setting(QStringLiteral("triggerY")).isValid();
    })) << app->log().toStdString();
    EXPECT_EQ(setting(QStringLiteral("triggerX")).toDouble(), 864);
    // The stored y is the distance from the bottom of the screen to the trigger's lower edge: its
    // top is at 320 and its height 28, so 900 - 320 - 28 = 552.
    EXPECT_EQ(setting(QStringLiteral("triggerY")).toDouble(), 900 - 320 - 28) << "y up";

    restartApp();
    EXPECT_TRUE(settlesAt(moved));
}

TEST_F(TriggerEndToEndTest, AnOriginOffEveryScreenFallsBackToTheCornerAndStaysStored) {
    app->setSetting(QStringLiteral("triggerX"), 5000);
    app->setSetting(QStringLiteral("triggerY"), -3000);
    startApp();
    EXPECT_TRUE(settlesAt(QRect(1364, 20, 56, 28)));
    // Stopping first means that anything the app writes on its way out is covered too: the
    // fallback must not replace the stored origin.
    ASSERT_EQ(app->stop(), 0);
    EXPECT_EQ(setting(QStringLiteral("triggerX")).toInt(), 5000);
    EXPECT_EQ(setting(QStringLiteral("triggerY")).toInt(), -3000);
}

TEST_F(TriggerEndToEndTest, MiddleAndCtrlClicksRunTheSecondAction) {
    // A new note is an action that can be counted, as one more file in the vault.
    app->setSetting(QStringLiteral("triggerDoubleAction"), QStringLiteral("newNote"));
    startApp();
    ASSERT_TRUE(settlesAt(QRect(1364, 20, 56, 28)));
    clickTrigger(QStringLiteral("2"));
    EXPECT_TRUE(waitFor([&] { return noteFiles().size() == 1; })) << app->log().toStdString();
    const QPoint c = centre();
    xdotool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y())});
    // Holding Ctrl, clicking and letting go are one chain, so the key doesn't stay down for later
    // input.
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
             QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(waitFor([&] { return noteFiles().size() == 2; }))
        << noteFiles().join(u' ').toStdString();
}

TEST_F(TriggerEndToEndTest, TheWheelCollapsesAndExpandsEveryNote) {
    putNote("Groceries.md", 200, 400);
    putNote("Ideas.md", 600, 400);
    startApp();
    ASSERT_TRUE(settlesAt(QRect(1364, 20, 56, 28)));
    ASSERT_TRUE(noteWindow(QStringLiteral("Groceries")) && noteWindow(QStringLiteral("Ideas")));
    // True only when both files have the line. Callers pass it with a line end on either side, so
    // that only a whole line of the front matter matches.
    const auto all = [&](const QByteArray& line) {
        return fileOf(QStringLiteral("Groceries.md")).contains(line) &&
               fileOf(QStringLiteral("Ideas.md")).contains(line);
    };
    clickTrigger(QStringLiteral("4")); // one notch up
    EXPECT_TRUE(waitFor([&] { return all("\ncollapsed: true\n"); }))
        << fileOf(QStringLiteral("Groceries.md")).toStdString();
    // A notch within 0.25 s of the last one that counted is ignored: notches until one counts.
    bool expanded = false;
    // Each round waits up to 0.5 s, longer than the 0.25 s in which a notch is ignored, so a later
    // notch gets its chance. The loop ends at the first success or after ten notches.
    for (int notch = 0; notch < 10 && !expanded; ++notch) {
        clickTrigger(QStringLiteral("5"));
        expanded = waitFor([&] { return all("\ncollapsed: false\n"); }, 500ms);
    }
    EXPECT_TRUE(expanded) << fileOf(QStringLiteral("Groceries.md")).toStdString();
}

TEST_F(TriggerEndToEndTest, WithTheNotesOnAnotherDesktopAClickSaysSoForThreeSeconds) {
    // The app's default and the note's own front matter both say no, so the note stays on the
    // desktop where it was opened.
    app->setSetting(QStringLiteral("defaultAllSpaces"), false);
    putNote("Groceries.md", 200, 400, "allSpaces: false\n");
    startApp();
    ASSERT_TRUE(settlesAt(QRect(1364, 20, 56, 28)));
    const quint32 groceries = noteWindow(QStringLiteral("Groceries"));
    ASSERT_NE(groceries, 0u);
    probe->switchToDesktop(1);
    ASSERT_TRUE(waitFor([&] { return probe->currentDesktop() == 1u; }));
    // The click must come when no note is in view here; any earlier and it could act on Groceries
    // instead.
    ASSERT_TRUE(waitFor([&] { return !probe->isViewable(groceries); }));

    clickTrigger();
    std::optional<QRect> shown;
    // The assignment inside the condition keeps the frame that was found. The bubble goes away by
    // itself, so asking for it again later could find nothing.
    ASSERT_TRUE(waitFor([&] { return bool(shown = bubble()); })) << app->log().toStdString();
    // 1392 is the trigger's horizontal middle, 1364 + 28, and the bubble has to reach across it.
    EXPECT_TRUE(shown->left() < 1392 && shown->right() > 1392) << "below the widget";
    // QRect::right() is the last column inside, so 1439 is the edge of a screen 1440 wide.
    EXPECT_LE(shown->right(), 1439) << "kept on the screen";
    screenshot(QStringLiteral("no-notes-here"));
    EXPECT_TRUE(waitFor([&] { return !bubble(); }, 6s)) << "gone after 3 s";
    // Groceries comes back without another click, so the one above can't have switched the notes
    // to hidden.
    probe->switchToDesktop(0);
    EXPECT_TRUE(waitFor([&] { return probe->isViewable(groceries); })) << "nothing was hidden";
}

TEST_F(TriggerEndToEndTest, ARightClickOpensTheMenu) {
    putNote("Groceries.md", 200, 400);
    startApp();
    ASSERT_TRUE(settlesAt(QRect(1364, 20, 56, 28)));
    clickTrigger(QStringLiteral("3"));
    std::optional<QRect> menu;
    // The menu is told from the bubble by its height, over 100 pixels. Its frame is only needed to
    // know that it is open before the keys are sent.
    ASSERT_TRUE(waitFor([&] {
        for (quint32 window : probe->rootChildren()) {
            if (window != trigger && probe->isOverrideRedirect(window) &&
                probe->isViewable(window) && probe->geometry(window).height() > 100)
                menu = probe->geometry(window);
        }
        return menu.has_value();
    }));
    screenshot(QStringLiteral("menu"));
    // The first item is "New Note".
    xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
    // Groceries and the new note make two files.
    EXPECT_TRUE(waitFor([&] { return noteFiles().size() == 2; }))
        << noteFiles().join(u' ').toStdString();
}

} // namespace
