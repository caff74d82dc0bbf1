/*
 * Drags notes with synthetic mouse events and checks the resulting frames, click sounds, grip
 * waves and tutorial progress. note() puts a file on disk and opens its window, drag() plays a
 * press, timed moves and a release, and advance() then gives a settling window time to glide.
 * GroupDragTest runs one gesture per table row, and the tutorial fixtures add the settings that
 * make A.md and B.md the tutorial pair. Drag deltas have y down but frames have y up: a delta of
 * 30 takes a frame from y 400 to 370.
 */
#include "WindowsTestSupport.h"

#include "windows/TutorialCoordinator.h"

#include <QMouseEvent>

namespace {

using namespace std::chrono_literals;

// Two or more notes dragged by their title strips with the pointer's events as X delivers
// them during a drag (global positions; the local one stays where the press was).
class SnapDragTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        windows.setCompositor(true);
    }

    // The first call opens the store after writing its file. Later files are written once the
    // store is open, so the note is read back from disk and handed to showWindow() directly. Waves
    // are recorded from after the window is shown. The reference is to the manager's own panel.
    StickyPanel& note(const QString& name, const QRectF& frame) {
        writeNote(name,
                  frameLines(frame.x(), frame.y(), frame.width(), frame.height()) + "open: true\n");
        if (!store)
            openStore();
        Note n = onDisk(name);
        n.filename = name;
        manager->showWindow(n);
        settle();
        StickyPanel& p = *manager->panel(name);
        observe(name);
        return p;
    }

    void observe(const QString& name) {
        tokens.push_back(center.addObserver(
            NotificationName::StickyGripAnimation, name, [this](const Notification& n) {
                grips.append(n.object + u' ' + n.userInfo.value("axis").toString());
            }));
    }

    void send(StickyPanel& panel, QEvent::Type type, Qt::MouseButton button,
              Qt::MouseButtons buttons, const QPointF& global,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Qt's convention: a move names no button of its own and lists the held one in buttons,
        // while a release names its button and leaves buttons empty.
        QMouseEvent event(type, grabbedAt, global, button, buttons, modifiers);
        QCoreApplication::sendEvent(panel.windowHandle(), &event);
    }

    // Presses on the strip at `local`, moves by `delta` (global, y down) in `steps` steps of
    // `stepTime` each, and releases there.
    void drag(StickyPanel& panel, const QPointF& delta, int steps = 8,
              Clock::Milliseconds stepTime = 20ms, Qt::KeyboardModifiers modifiers = {},
              Qt::MouseButton button = Qt::LeftButton, QPointF local = {100, 10}) {
        grabbedAt = local;
        // Fixed before the press. The window moves along with the pointer, so mapping again at
        // later steps would add its own travel to the delta.
        const QPointF start = panel.mapToGlobal(local);
        send(panel, QEvent::MouseButtonPress, button, button, start, modifiers);
        for (int i = 1; i <= steps; ++i) {
            advance(stepTime);
            // With the defaults, a drag of 112 points makes 14 per step of 20 ms, or 700 points a
            // second, slow enough for lines to engage.
            send(panel, QEvent::MouseMove, Qt::NoButton, button, start + delta * i / steps,
                 modifiers);
        }
        advance(stepTime);
        send(panel, QEvent::MouseButtonRelease, button, Qt::NoButton, start + delta, modifiers);
    }

    int clicks() const { return sounds.playCount(QStringLiteral("click.wav")); }

    QPointF grabbedAt;
    QStringList grips;
    // Declared after grips, so destroyed before the list that the callbacks append to.
    std::vector<NotificationCenter::Token> tokens;
};

// ---- The single snap drag ----

TEST_F(SnapDragTest, ANoteDraggedNearAnotherGlidesOntoItsEdgeWithOneClickAndAWave) {
    note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(800, 400, 280, 200));
    int ticks = 0;
    manager->alignmentFeedback = [&] { ++ticks; };
    // The pointer takes B to 800 - 112 = 688, 8 from A's right edge at 680; the snap narrows the
    // gap to 1.
    drag(b, {-112, 0});
    advance(200ms);
    EXPECT_EQ(b.frame(), QRectF(681, 400, 280, 200)); // A's right edge + 1
    EXPECT_EQ(frameOf(onDisk("B.md")), QRectF(681, 400, 280, 200));
    EXPECT_EQ(ticks, 2); // A's right edge, and the bottom edges aligned
    EXPECT_EQ(clicks(), 1);
    // The wave on both notes of the new group, towards the line the note came from.
    EXPECT_EQ(grips, (QStringList{"A.md left", "B.md left"}));
}

TEST_F(SnapDragTest, WithSnappingOffTheNoteFollowsThePointerAndNothingPlays) {
    AppSettings::setValue(SettingsKey::snapEnabled, false);
    note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(800, 400, 280, 200));
    drag(b, {-112, 0});
    EXPECT_FALSE(b.isSettling());
    advance(200ms);
    EXPECT_EQ(b.frame(), QRectF(688, 400, 280, 200));
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(grips.isEmpty());
}

TEST_F(SnapDragTest, AFastPassEngagesNoLineButTheReleaseSettlesOntoItIn70ms) {
    note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(800, 400, 280, 200));
    int ticks = 0;
    manager->alignmentFeedback = [&] { ++ticks; };
    // 112 points in 40 ms: 2800 points a second.
    drag(b, {-112, 0}, 4, 10ms);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(b.frame().x(), 688);
    advance(16ms);
    // 16 ms after the release the note is still on its way; after 80 ms it has arrived.
    EXPECT_GT(b.frame().x(), 681);
    advance(64ms); // past 0.07 s after the release
    EXPECT_EQ(b.frame().x(), 681);
    // The settle's contact plays the feedback.
    EXPECT_EQ(clicks(), 1);
}

TEST_F(SnapDragTest, AReleaseOutsideTheSnapDistanceStaysWhereItIs) {
    AppSettings::setValue(SettingsKey::snapDistance, 5);
    note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(800, 400, 280, 200));
    // 688 is 7 from the snapped position of 681, more than the 5 allowed here.
    drag(b, {-112, 0});
    advance(200ms);
    EXPECT_EQ(b.frame().x(), 688);
    EXPECT_EQ(clicks(), 0);
}

TEST_F(SnapDragTest, AReleaseOnTargetStartsNoSettle) {
    StickyPanel& a = note("A.md", QRectF(400, 400, 280, 200));
    drag(a, {-50, 0});
    advance(200ms);
    EXPECT_EQ(a.frame().x(), 350);
    EXPECT_FALSE(a.isSettling());
}

TEST_F(SnapDragTest, StayingInContactPlaysNothingMoreAndBreakingItArmsTheFeedbackAgain) {
    note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(800, 400, 280, 200));
    drag(b, {-112, 0});
    advance(200ms);
    ASSERT_EQ(clicks(), 1);
    // Along A's edge: still in contact.
    drag(b, {0, 40});
    advance(200ms);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(grips.size(), 2);
    // Away, and back.
    drag(b, {100, 0});
    // From 681 to 781 and back. The two drags take 180 ms each, together longer than the 0.3 s for
    // which a further click is held back.
    drag(b, {-100, 0});
    advance(200ms);
    EXPECT_EQ(b.frame().x(), 681);
    EXPECT_EQ(grips.size(), 4);
    EXPECT_EQ(clicks(), 2);
}

TEST_F(SnapDragTest, TheClickPlaysAtMostEveryThreeTenthsOfASecond) {
    StickyPanel& a = note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(681, 400, 280, 200));
    b.playConnectFeedback({&a, &b}, false);
    advance(290ms);
    b.playConnectFeedback({&a, &b}, false);
    EXPECT_EQ(clicks(), 1);
    advance(20ms);
    // 310 ms after the click that sounded and 20 after the request that stayed silent: a silent
    // request does not restart the interval.
    b.playConnectFeedback({&a, &b}, false);
    EXPECT_EQ(clicks(), 2);
    settle();
    // Three calls with two notes each: the wave is not limited in time as the click is.
    EXPECT_EQ(grips.size(), 6);
}

TEST_F(SnapDragTest, AMissingClickIsLoggedOnceAndTheDragWorksOn) {
    sounds.missing.insert(QStringLiteral("click.wav"));
    note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(800, 400, 280, 200));
    drag(b, {-112, 0});
    // Longer than the 0.3 s click limit, so that limit cannot be what keeps the second contact
    // from asking for the sound again.
    advance(400ms);
    drag(b, {100, 0});
    drag(b, {-100, 0});
    advance(200ms);
    EXPECT_EQ(b.frame().x(), 681);
    EXPECT_EQ(DiagnosticLog::shared().snapshot().count(
                  QStringLiteral("[sound] click.wav could not be loaded — snap sound disabled")),
              1);
}

TEST_F(SnapDragTest, HiddenNotesAreNoNeighbours) {
    StickyPanel& a = note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(800, 400, 280, 200));
    a.setHiddenByManager(true);
    drag(b, {-112, 0});
    advance(200ms);
    EXPECT_EQ(b.frame().x(), 688);
}

// ---- The group drag ----

struct GroupRow {
    const char* name;
    bool inverse;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButton button;
    QPointF local; // where the strip is grabbed
    bool groupMoves;
};

// SnapDragTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class GroupDragTest : public SnapDragTest, public ::testing::WithParamInterface<GroupRow> {};

TEST_P(GroupDragTest, TheRightNotesMove) {
    const GroupRow& row = GetParam();
    AppSettings::setValue(SettingsKey::inverseGroupDrag, row.inverse);
    StickyPanel& a = note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(681, 400, 280, 200));
    // +50, +30 on the screen: 30 down.
    drag(a, {50, 30}, 8, 20ms, row.modifiers, row.button, row.local);
    advance(200ms);
    EXPECT_EQ(a.frame(), QRectF(450, 370, 280, 200));
    EXPECT_EQ(b.frame(), row.groupMoves ? QRectF(731, 370, 280, 200) : QRectF(681, 400, 280, 200));
}

// GoogleTest finds this by argument-dependent lookup and shows the row's name when it prints the
// parameter, instead of the struct's raw bytes. It has to stay in GroupRow's namespace.
void PrintTo(const GroupRow& row, std::ostream* os) {
    *os << row.name;
}

// The inverse setting swaps plain and Ctrl drags and makes the middle button move one note instead
// of the group. In the corner row, 265 is 15 from the right end of the 280 wide strip, where even
// Ctrl moves one note. The row names become part of the test names, so they must be unique and
// hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Gestures, GroupDragTest,
    ::testing::Values(
        GroupRow{
            "ctrlDragMovesTheGroup", false, Qt::ControlModifier, Qt::LeftButton, {100, 10}, true},
        GroupRow{"plainDragMovesOneNote", false, {}, Qt::LeftButton, {100, 10}, false},
        GroupRow{"inversePlainDragMovesTheGroup", true, {}, Qt::LeftButton, {100, 10}, true},
        GroupRow{"inverseCtrlDragMovesOneNote",
                 true,
                 Qt::ControlModifier,
                 Qt::LeftButton,
                 {100, 10},
                 false},
        GroupRow{"theReservedCornerDragsAlone",
                 false,
                 Qt::ControlModifier,
                 Qt::LeftButton,
                 {265, 10},
                 false},
        GroupRow{"middleDragMovesTheGroup", false, {}, Qt::MiddleButton, {100, 10}, true},
        GroupRow{"inverseMiddleDragMovesOneNote", true, {}, Qt::MiddleButton, {100, 10}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnapDragTest, AGroupMeetingAnotherNotePlaysTheFeedbackButNotForItsOwnContacts) {
    StickyPanel& a = note("A.md", QRectF(400, 400, 280, 200));
    note("B.md", QRectF(681, 400, 280, 200));
    note("C.md", QRectF(400, 100, 280, 200));
    drag(a, {0, -50}, 8, 20ms, Qt::ControlModifier); // up, away from C
    advance(200ms);
    // A and B touch throughout the drag, but a contact inside the moving group gives no click.
    EXPECT_EQ(clicks(), 0);
    drag(a, {0, 140}, 8, 20ms, Qt::ControlModifier); // down near C's top edge
    advance(200ms);
    // From 450 the pointer asks for 310. C's top edge is at 100 + 200 = 300, so the snap ends at
    // 301.
    EXPECT_EQ(a.frame().y(), 301);
    EXPECT_EQ(clicks(), 1);
    // One wave for each of the three notes: B takes part as a member of the group, though A was
    // the one dragged.
    EXPECT_EQ(grips.size(), 3);
}

// ---- The tutorial ----

class TutorialDragTest : public SnapDragTest {
protected:
    void SetUp() override {
        SnapDragTest::SetUp();
        AppSettings::setValue(SettingsKey::tutorialNote1, QStringLiteral("A.md"));
        AppSettings::setValue(SettingsKey::tutorialNote2, QStringLiteral("B.md"));
        AppSettings::setValue(SettingsKey::tutorialStep, 0);
        finished = center.addObserver(NotificationName::TutorialFinished,
                                      [this](const Notification&) { ++finishes; });
    }
    QString bodyOf(const QString& name) const { return onDisk(name).content; }

    int finishes = 0;
    NotificationCenter::Token finished;
};

TEST_F(TutorialDragTest, TheSnapAndTheGroupDragWriteTheTextsAndFinish) {
    note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(800, 400, 280, 200));
    drag(b, {-112, 0});
    advance(200ms);
    EXPECT_EQ(AppSettings::integer(SettingsKey::tutorialStep, -1), 1);
    EXPECT_EQ(bodyOf("A.md"), TutorialCoordinator::firstNoteAfterSnap());
    EXPECT_EQ(bodyOf("B.md"), TutorialCoordinator::secondNoteAfterSnap());

    drag(b, {20, 20}, 8, 20ms, Qt::ControlModifier);
    advance(200ms);
    EXPECT_EQ(AppSettings::integer(SettingsKey::tutorialStep, -1), 2);
    EXPECT_EQ(bodyOf("A.md"), TutorialCoordinator::firstNoteAfterGroupDrag());
    EXPECT_EQ(bodyOf("B.md"), TutorialCoordinator::secondNoteAfterGroupDrag());
    // Together with the 200 ms above, the end is expected between 6.2 and 6.7 s after the release
    // of the group drag.
    advance(6000ms);
    EXPECT_EQ(finishes, 0);
    advance(500ms);
    EXPECT_EQ(finishes, 1);
}

TEST_F(TutorialDragTest, AMiddlePressAndReleaseCountsAsAGroupDrag) {
    AppSettings::setValue(SettingsKey::tutorialStep, 1);
    note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(681, 400, 280, 200));
    grabbedAt = {100, 10};
    const QPointF at = b.mapToGlobal(grabbedAt);
    send(b, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, at);
    // No move event lies in between, so the gesture counts without any travel.
    send(b, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, at);
    settle();
    EXPECT_EQ(AppSettings::integer(SettingsKey::tutorialStep, -1), 2);
}

TEST_F(TutorialDragTest, WithoutTheSecondNoteNothingChanges) {
    // Removed after SetUp() has stored it. B.md is still shown and dragged as in the full run, but
    // with half of the pair unknown the step stays at 0.
    AppSettings::remove(SettingsKey::tutorialNote2);
    note("A.md", QRectF(400, 400, 280, 200));
    StickyPanel& b = note("B.md", QRectF(800, 400, 280, 200));
    const QString before = bodyOf("A.md");
    drag(b, {-112, 0});
    advance(200ms);
    EXPECT_EQ(AppSettings::integer(SettingsKey::tutorialStep, -1), 0);
    EXPECT_EQ(bodyOf("A.md"), before);
}

} // namespace

namespace {

class TutorialNotesTest : public TutorialDragTest {
protected:
    TestEnvironment::ExpectedWarning opacity{
        QStringLiteral("This plugin does not support setting window opacity")};
    // The log is shared and may already hold such lines, so the tests take a count first and
    // compare with it.
    static int logCount(const QString& line) {
        return int(DiagnosticLog::shared().snapshot().count(QStringLiteral("[tutorial] ") + line));
    }
};

TEST_F(TutorialNotesTest, ADeletedTutorialNoteFadesOutAndGoesToTheTrash) {
    StickyPanel& a = note("A.md", QRectF(400, 400, 280, 200));
    manager->deleteTutorialNote("A.md");
    advance(200ms);
    EXPECT_GT(a.windowOpacity(), 0);
    EXPECT_LT(a.windowOpacity(), 1);
    // The file is still there during the fade and is gone once the window is.
    EXPECT_TRUE(QFile::exists(pathOf("A.md")));
    advance(300ms);
    settle();
    EXPECT_EQ(manager->panel("A.md"), nullptr);
    EXPECT_FALSE(QFile::exists(pathOf("A.md")));
    EXPECT_EQ(finishes, 0); // the app's own deleting ends no tutorial
}

TEST_F(TutorialNotesTest, UnderReduceMotionItGoesAtOnce) {
    desktop.setReduceMotion(true);
    note("A.md", QRectF(400, 400, 280, 200));
    manager->deleteTutorialNote("A.md");
    // No time is advanced: without a fade, settle() alone is enough.
    settle();
    EXPECT_EQ(manager->panel("A.md"), nullptr);
    EXPECT_FALSE(QFile::exists(pathOf("A.md")));
}

TEST_F(TutorialNotesTest, TheNudgeRocksTheNotesTowardEachOtherTwice) {
    StickyPanel& b = note("B.md", QRectF(200, 400, 280, 200)); // the left one
    StickyPanel& a = note("A.md", QRectF(700, 400, 280, 200));
    const int firing = logCount("tutorial nudge firing");
    manager->nudgeTutorialNotesTogether();
    EXPECT_EQ(logCount("tutorial nudge firing"), firing + 1);
    std::vector<double> lefts;
    double closest = 1e9;
    for (int i = 0; i < 70; ++i) {
        advance(16ms);
        lefts.push_back(b.frame().x());
        closest = std::min(closest, a.frame().x() - b.frame().x());
    }
    // Each note travels 24 toward the other: B peaks at 200 + 24 = 224, and the distance between
    // the left edges shrinks from 500 to 452. The second tutorial note stands on the left here, so
    // the direction has to follow the positions, not the roles.
    EXPECT_EQ(*std::max_element(lefts.begin(), lefts.end()), 224);
    EXPECT_EQ(closest, 500 - 48);
    // Out and back twice: two maxima.
    int peaks = 0;
    // A stay at 224 over several samples counts once, at its first sample. The test for i == 0
    // comes first so that lefts[i - 1] is not read before the start.
    for (std::size_t i = 0; i < lefts.size(); ++i)
        peaks += lefts[i] == 224 && (i == 0 || lefts[i - 1] != 224);
    EXPECT_EQ(peaks, 2);
    EXPECT_EQ(b.frame(), QRectF(200, 400, 280, 200));
    EXPECT_EQ(a.frame(), QRectF(700, 400, 280, 200));
}

TEST_F(TutorialNotesTest, NoNudgeWithoutTheNotesOrUnderReduceMotion) {
    const int firing = logCount("tutorial nudge firing");
    const QString skipped =
        QStringLiteral("tutorial nudge skipped (notes not found / reduce motion)");
    const int skips = logCount(skipped);
    StickyPanel& a = note("A.md", QRectF(700, 400, 280, 200));
    manager->nudgeTutorialNotesTogether();
    EXPECT_EQ(logCount(skipped), skips + 1);
    note("B.md", QRectF(200, 400, 280, 200));
    desktop.setReduceMotion(true);
    manager->nudgeTutorialNotesTogether();
    advance(200ms);
    EXPECT_EQ(a.frame().x(), 700);
    EXPECT_EQ(logCount("tutorial nudge firing"), firing);
    // With both notes open but motion reduced, the second call moves nothing and adds neither a
    // firing nor a skipped line.
    EXPECT_EQ(logCount(skipped), skips + 1);
}

} // namespace
