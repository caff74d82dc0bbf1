/*
 * Tests the notes and the hint a new user meets: the tutorial pair after onboarding, its nudges
 * and clean-up, and the welcome pair that comes with the trigger's first hint. StartupNotesTest
 * runs a StartupNotes of its own over the store and windows of a started delegate, with counters
 * in place of nudging, deleting, hiding and hinting. The later fixtures use the delegate's own
 * start-up notes and look at real files, windows and the popover. Time moves only through the
 * manual clock, and one-time steps are remembered in settings, so what is set before or after the
 * delegate starts decides which steps run.
 */
#include "shell/StartupNotes.h"

#include "settings/OnboardingWindow.h"
#include "shell/SecondaryWindows.h"
#include "shell/ShellTestSupport.h"
#include "shell/TriggerWidget.h"
#include "windows/StickyWindowManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSpontaneKeyEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The start-up notes over the running delegate's store and windows, on one 1440 × 900 screen
// without a panel, with the window layer's and the trigger widget's parts recorded.
class StartupNotesTest : public AppDelegateFixture {
protected:
    // The base runs first, since it makes the vault and settles the one-time flags. With
    // onboarding marked as completed, the delegate starts without its onboarding window, and the
    // tutorial notes come from the test's own object alone.
    void SetUp() override {
        AppDelegateFixture::SetUp();
        screens.setScreens({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)}});
        AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    }
    // The notes go before the delegate, because their callbacks reach into app, which the base
    // resets.
    void TearDown() override {
        notes.reset();
        AppDelegateFixture::TearDown();
    }

    // A first start of these notes of the test's own, after the delegate's (whose one-time
    // steps the fixture's settled flags keep still).
    StartupNotes& make() {
        // A delegate already running is kept, so a test can start it earlier or call this twice
        // and stay on the same store.
        if (!app)
            start();
        // Cleared after the start, not before: the delegate has to find the flags set when it
        // launches, while the object made here has to find them missing. This also wipes a flag
        // that a test set before calling make().
        AppSettings::remove(AppSettings::OtherKey::triggerHintShown);
        AppSettings::remove(AppSettings::OtherKey::welcomeNotesSeeded);
        StartupNotes::Services s;
        s.clock = &clock;
        // A center apart from the delegate's, so that a TutorialFinished posted here reaches this
        // object and does not set off the delegate's own clean-up as well.
        s.notifications = &tutorialCenter;
        s.screens = &screens;
        s.store = [this] { return app->vaultManager(); };
        s.windows = [this] { return app->stickyWindowManager(); };
        s.nudgeTutorialNotesTogether = [this] { ++nudges; };
        // Records the id and deletes nothing, so the notes and their files are still there after a
        // tutorial's end in these tests.
        s.deleteTutorialNote = [this](const QString& id) { deleted << id; };
        s.hideAllNotesInstantly = [this] { ++hiddenAtOnce; };
        s.triggerPanelVisible = [this] { return triggerVisible; };
        s.showTriggerFirstRunHint = [this] { ++hints; };
        s.animateTriggerDotsHiding = [this] { ++dotsHiding; };
        notes = std::make_unique<StartupNotes>(s);
        return *notes;
    }
    // Returns a copy, or nothing when the store has no note of that name. Tests that use the
    // result with an arrow count on the note being there.
    std::optional<Note> stored(const QString& filename) const {
        for (const Note& note : app->vaultManager()->notes()) {
            if (note.filename == filename)
                return note;
        }
        return std::nullopt;
    }
    // Checks a note in the three places that have to agree: the store, the file on disk and the
    // window manager. A failed ASSERT leaves this helper alone, not the test that called it; the
    // trace names the note.
    void expectNote(const QString& filename, const StartupNotes::Kind& kind, double x, double y) {
        SCOPED_TRACE(filename.toStdString());
        const std::optional<Note> note = stored(filename);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->title, kind.title);
        EXPECT_EQ(note->content, kind.body);
        EXPECT_EQ(note->color, kind.color);
        EXPECT_EQ(note->position, (NotePoint{x, y}));
        EXPECT_EQ(note->size, (NoteSize{kind.size.width(), kind.size.height()}));
        // The coordinates are looked for as text with one decimal, on adjoining lines: 430 and 330
        // must stand as 430.0 and 330.0.
        const QByteArray file = TestFiles::bytesOf(pathOf(filename));
        EXPECT_TRUE(file.contains("position_x: " + QByteArray::number(x, 'f', 1) +
                                  "\nposition_y: " + QByteArray::number(y, 'f', 1) + "\n"))
            << file.toStdString();
        EXPECT_TRUE(app->stickyWindowManager()->noteIds().contains(filename)) << "shown";
    }
    static QString text(SettingsKey key) { return AppSettings::value(key).toString(); }

    NotificationCenter tutorialCenter;
    std::unique_ptr<StartupNotes> notes;
    int nudges = 0;
    QStringList deleted;
    int hiddenAtOnce = 0;
    bool triggerVisible = true;
    int hints = 0;
    int dotsHiding = 0;
};

// The screen's middle is at 720, 450. The notes start 290 to the left and 30 to the right of it,
// at 430 and 750, both 120 below the middle value at y 330.
TEST_F(StartupNotesTest, TheTutorialPairStandsSideBySideOnceAndOnlyOnce) {
    StartupNotes& startup = make();
    startup.createTutorialNotes();
    expectNote("Hey!.md", StartupNotes::tutorialNote1(), 430, 330);
    expectNote("Snap!.md", StartupNotes::tutorialNote2(), 750, 330);
    EXPECT_EQ(stored("Hey!.md")->color, NoteColor::yellow);
    EXPECT_EQ(stored("Snap!.md")->color, NoteColor::blue);
    EXPECT_EQ(stored("Hey!.md")->content,
              "# Hey! 👋\n\nDrag me closer to\nthe other note →\n\nWe're magnetic!");
    EXPECT_EQ(stored("Snap!.md")->content, "# ← Snap!\n\nI'm waiting for you!");
    EXPECT_EQ(text(SettingsKey::tutorialNote1), "Hey!.md");
    EXPECT_EQ(text(SettingsKey::tutorialNote2), "Snap!.md");
    EXPECT_EQ(AppSettings::tutorialStep(), 0);
    EXPECT_TRUE(AppSettings::boolean(SettingsKey::tutorialNotesCreated, false));

    // Onboarding completed again (its flag reset): no second pair.
    startup.createTutorialNotes();
    // The stored tutorialNotesCreated flag outlasts the first call and stops the second, so there
    // are no further files.
    EXPECT_EQ(noteFiles(), (QStringList{"Hey!.md", "Snap!.md"}));
}

// With no screen to ask, the result equals that of a 1440 × 900 one, so the pair still gets a
// usable position.
TEST_F(StartupNotesTest, WithoutAScreenThePairIsPlacedAroundTheMiddleOfADefaultScreen) {
    screens.setScreens({});
    make().createTutorialNotes();
    EXPECT_EQ(stored("Hey!.md")->position, (NotePoint{430, 330}));
    EXPECT_EQ(stored("Snap!.md")->position, (NotePoint{750, 330}));
}

TEST_F(StartupNotesTest, ThePairIsPlacedOnTheVisibleFrameOfTheMainScreenInUpwardCoordinates) {
    // A 30-pixel panel at the top: the visible frame is 1440 × 870 from y = 0 upwards.
    screens.setScreens({{QRectF(0, 0, 1440, 900), QRectF(0, 30, 1440, 870)}});
    // The middle of the visible frame is at 870 / 2 = 435, and 435 − 120 = 315. Measured downwards
    // from the screen's top it would be 30 + 435 − 120 = 345, so the number tells the two
    // directions apart.
    make().createTutorialNotes();
    EXPECT_EQ(stored("Hey!.md")->position, (NotePoint{430, 315}));
}

// An empty step leaves the setting untouched at that point, and nudges is the total expected at
// the end.
struct NudgeCase {
    const char* name;
    std::optional<int> stepAtFirst;  // set just before 15 s
    std::optional<int> stepAtSecond; // set between the nudges
    int nudges;
};

void PrintTo(const NudgeCase& c, std::ostream* os) {
    *os << c.name;
}

class TutorialNudgeTest : public StartupNotesTest,
                          public ::testing::WithParamInterface<NudgeCase> {};

// The advances add up to 14.999, 15, 35 and 95 seconds, the last to show that no third nudge
// follows. The step is read when a nudge is due, not when it is scheduled: setting it to 1 between
// the two leaves the first nudge counted and drops the second, a total of 1.
TEST_P(TutorialNudgeTest, NudgesAt15AndThen35SecondsWhileTheTutorialStaysAtItsStart) {
    const NudgeCase& c = GetParam();
    make().createTutorialNotes();
    clock.advance(14999ms);
    EXPECT_EQ(nudges, 0);
    if (c.stepAtFirst)
        AppSettings::setValue(SettingsKey::tutorialStep, *c.stepAtFirst);
    clock.advance(1ms);
    if (c.stepAtSecond)
        AppSettings::setValue(SettingsKey::tutorialStep, *c.stepAtSecond);
    clock.advance(20s);
    clock.advance(60s);
    EXPECT_EQ(nudges, c.nudges);
}

INSTANTIATE_TEST_SUITE_P(Steps, TutorialNudgeTest,
                         ::testing::Values(NudgeCase{"Untouched", {}, {}, 2},
                                           NudgeCase{"MovedOnAtOnce", 1, {}, 0},
                                           NudgeCase{"MovedOnAfterTheFirst", {}, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupNotesTest, TheTutorialsEndDeletesItsNotesAndShowsTheHintLater) {
    StartupNotes& startup = make();
    // The observer has to be in place before the post, or the notification would go unheard.
    startup.setupTutorialObservers();
    startup.createTutorialNotes();
    // The post names one note, yet both are deleted: the ids come from the two settings, which are
    // then removed along with the step. The created flag stays, so the pair does not come back.
    tutorialCenter.post(NotificationName::TutorialFinished, QStringLiteral("Snap!.md"));
    EXPECT_EQ(deleted, (QStringList{"Hey!.md", "Snap!.md"}));
    EXPECT_FALSE(AppSettings::contains(SettingsKey::tutorialNote1));
    EXPECT_FALSE(AppSettings::contains(SettingsKey::tutorialNote2));
    EXPECT_FALSE(AppSettings::contains(SettingsKey::tutorialStep));
    EXPECT_TRUE(AppSettings::boolean(SettingsKey::tutorialNotesCreated, false));

    clock.advance(1299ms);
    EXPECT_EQ(hints, 0);
    clock.advance(1ms);
    EXPECT_EQ(hints, 1);
    EXPECT_TRUE(AppSettings::boolean(AppSettings::OtherKey::triggerHintShown, false));
    // Goes past both nudge times, 15 and 35 seconds after the pair was made.
    clock.advance(60s);
    EXPECT_EQ(nudges, 0) << "no nudge once the tutorial is over";
}

TEST_F(StartupNotesTest, ATutorialLeftOverFromTheLastRunIsRetiredAtStartUp) {
    // Started before the leftovers are written, so the delegate does not find them at its own
    // launch and retire them first.
    start();
    // Only the second id is set, so the clean-up has to cope with a missing first one and delete
    // just the note it knows.
    AppSettings::setValue(SettingsKey::tutorialNote2, QStringLiteral("Snap!.md"));
    AppSettings::setValue(SettingsKey::tutorialStep, 1);
    StartupNotes& startup = make();
    startup.retireStaleTutorialIfNeeded();
    EXPECT_EQ(deleted, QStringList{"Snap!.md"});
    EXPECT_FALSE(AppSettings::contains(SettingsKey::tutorialStep));
    clock.advance(1300ms);
    EXPECT_EQ(hints, 1) << "one kept id is enough for the hint";

    // Nothing left over: nothing to do.
    deleted.clear();
    make().retireStaleTutorialIfNeeded();
    clock.advance(2s);
    EXPECT_TRUE(deleted.isEmpty());
}

struct HintCase {
    const char* name;
    // Given whether the trigger panel shows.
    std::function<void(bool& triggerVisible)> arrange;
    int hints;
};

void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstRunHintTest : public StartupNotesTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(FirstRunHintTest, ShowsSixSecondsAfterStartUpOnlyWhenNothingStandsInTheWay) {
    const HintCase& c = GetParam();
    StartupNotes& startup = make();
    // Has to come after make(), which removes the flag that the AlreadyShown row sets, and before
    // the scheduling.
    c.arrange(triggerVisible);
    startup.scheduleTriggerFirstRunHint();
    clock.advance(5999ms);
    EXPECT_EQ(hints, 0);
    clock.advance(1ms);
    EXPECT_EQ(hints, c.hints);
    // The flag is written only when the hint shows; a blocked hint leaves it unset. AlreadyShown
    // is the exception, as its row set the flag itself. Comparing with a std::string compares the
    // text, where two char pointers would compare addresses.
    EXPECT_EQ(AppSettings::boolean(AppSettings::OtherKey::triggerHintShown, false),
              c.hints > 0 || c.name == std::string("AlreadyShown"));
}

// The first row changes nothing and gets the hint; each later row spoils a single condition, so a
// failure points at that one. For the tutorial, a stored note id is enough to count as running.
INSTANTIATE_TEST_SUITE_P(
    Conditions, FirstRunHintTest,
    ::testing::Values(
        HintCase{"FirstStartAfterOnboarding", [](bool&) {}, 1},
        HintCase{
            "AlreadyShown",
            [](bool&) { AppSettings::setValue(AppSettings::OtherKey::triggerHintShown, true); }, 0},
        HintCase{"TriggerOff",
                 [](bool&) { AppSettings::setValue(SettingsKey::showTrigger, false); }, 0},
        HintCase{"TriggerNotOnScreen", [](bool& visible) { visible = false; }, 0},
        HintCase{"OnboardingStillOpen",
                 [](bool&) { AppSettings::setValue(SettingsKey::onboardingCompleted, false); }, 0},
        HintCase{"TutorialRunning",
                 [](bool&) {
                     AppSettings::setValue(SettingsKey::tutorialNote1, QStringLiteral("Hey!.md"));
                 },
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One call does it all: it writes both notes, hides them, plays the dots and shows the hint.
// expectNote still finds the notes with the window manager, as the hiding is a mere counter here.
// The pair stands at 430 and 740, with y 335 = 450 − 115.
TEST_F(StartupNotesTest, AnEmptyDeskGetsTheWelcomePairHiddenAtOnce) {
    StartupNotes& startup = make();
    startup.showTriggerHintOnce();
    ASSERT_EQ(noteFiles(), (QStringList{"Notes are files.md", "Welcome.md"}));
    expectNote("Welcome.md", StartupNotes::welcomeNote1(), 430, 335);
    expectNote("Notes are files.md", StartupNotes::welcomeNote2(vaultPath()), 740, 335);
    EXPECT_EQ(stored("Welcome.md")->color, NoteColor::yellow);
    EXPECT_EQ(stored("Notes are files.md")->color, NoteColor::pink);
    EXPECT_EQ(stored("Welcome.md")->content,
              "# Welcome 👋\n\nClick the dots again to hide us, and once more to bring us "
              "back.\n\n- ⌃⌥N new note, from any app\n- ⌥Space find any note\n\nDone with us? "
              "⌘+click the ✕.");
    EXPECT_EQ(stored("Notes are files.md")->content,
              "# Notes are files\n\nEvery note is a Markdown file in your notes folder. Open it "
              "in any editor, back it up like any file.\n\n⌘+click to open the folder: [Notes](" +
                  QUrl::fromLocalFile(vaultPath()).toString(QUrl::FullyEncoded) + "/)\n\nEnjoy!");
    EXPECT_EQ(hiddenAtOnce, 1);
    EXPECT_EQ(dotsHiding, 1);
    EXPECT_EQ(hints, 1);
    EXPECT_TRUE(AppSettings::boolean(AppSettings::OtherKey::welcomeNotesSeeded, false));
}

TEST_F(StartupNotesTest, ADeskWithANoteGetsNoWelcomeNotesAndTheyNeverComeLater) {
    // Written before make(), whose start of the delegate loads the vault. A note that is not open
    // counts all the same, so the desk is not empty.
    putNote("Mine.md", "open: false\n");
    StartupNotes& startup = make();
    startup.showTriggerHintOnce();
    EXPECT_EQ(noteFiles(), QStringList{"Mine.md"});
    EXPECT_EQ(hints, 1);
    // Skipping the welcome notes does not mark them as seeded. What keeps them away later is the
    // hint's own flag.
    EXPECT_FALSE(AppSettings::boolean(AppSettings::OtherKey::welcomeNotesSeeded, false));
    EXPECT_EQ(hiddenAtOnce, 0);

    QFile::remove(pathOf("Mine.md"));
    // Reloads so that the store no longer lists the removed file; otherwise the desk would still
    // count as having a note and the second call would prove nothing.
    app->vaultManager()->loadNotes();
    startup.showTriggerHintOnce();
    EXPECT_TRUE(noteFiles().isEmpty()) << "the hint shows once, so the seeding never runs again";
}

struct LinkCase {
    const char* name;
    const char* folder;
    const char* link;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class FolderLinkTest : public ::testing::TestWithParam<LinkCase> {};

// The name in brackets stays readable while the URL is percent-encoded: a space becomes %20, ä its
// two UTF-8 bytes %C3%A4, and # becomes %23, since a bare one would begin a fragment. The URL ends
// in one slash whether or not the folder was given with one.
TEST_P(FolderLinkTest, NamesTheFolderAndLinksItsDirectoryURL) {
    EXPECT_EQ(StartupNotes::folderLink(QString::fromUtf8(GetParam().folder)),
              QString::fromUtf8(GetParam().link));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderLinkTest,
    ::testing::Values(
        LinkCase{"Plain", "/home/me/Pinwhistle", "[Pinwhistle](file:///home/me/Pinwhistle/)"},
        LinkCase{"Spaces", "/home/me/My Notes", "[My Notes](file:///home/me/My%20Notes/)"},
        LinkCase{"TrailingSlash", "/home/me/Notes/", "[Notes](file:///home/me/Notes/)"},
        LinkCase{"NonAscii", "/home/me/Notizen ä",
                 "[Notizen ä](file:///home/me/Notizen%20%C3%A4/)"},
        LinkCase{"Brackets", "/home/me/a(b)#c", "[a(b)#c](file:///home/me/a(b)%23c/)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Leaves onboarding uncompleted, so the delegate opens the real window at its start.
class OnboardingCompletionTest : public AppDelegateFixture {
protected:
    // The retired notes fade out, which offscreen cannot show.
    TestEnvironment::ExpectedWarning noOpacityHere{
        QStringLiteral("This plugin does not support setting window opacity")};
};

TEST_F(OnboardingCompletionTest,
       FinishingOnboardingMakesTheTutorialNotesAndTheNextStartRetiresThem) {
    AppDelegate& delegate = start();
    ASSERT_NE(delegate.secondaryWindows()->onboardingWindow(), nullptr);
    QWidget* window = delegate.secondaryWindows()->onboardingWindow()->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(noteFiles().isEmpty());

    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    // The completion runs within this call, so the files can be checked right after it without
    // moving the clock.
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    EXPECT_EQ(noteFiles(), (QStringList{"Hey!.md", "Snap!.md"}));
    EXPECT_EQ(delegate.stickyWindowManager()->noteIds().size(), 2);

    // Ends the first run and delivers its pending deletions before the second begins. Vault,
    // settings and clock carry over, which makes the next start() a restart in the middle of the
    // tutorial.
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Quit during the tutorial: the next start shows no onboarding and retires the tutorial.
    AppDelegate& later = start();
    EXPECT_EQ(later.secondaryWindows()->onboardingWindow(), nullptr);
    clock.advance(5s); // the windows' way out
    EXPECT_TRUE(noteFiles().isEmpty());
    EXPECT_FALSE(AppSettings::contains(SettingsKey::tutorialNote1));
    // The deleted notes' windows go before the services they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The delegate's own start-up notes, through the real window layer and trigger widget.
class FirstStartTest : public AppDelegateFixture {
protected:
    // Unlike StartupNotesTest, this clears the flags before the delegate starts, so the delegate's
    // own hint and welcome notes are free to run.
    void SetUp() override {
        AppDelegateFixture::SetUp();
        screens.setScreens({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)}});
        AppSettings::remove(AppSettings::OtherKey::triggerHintShown);
        AppSettings::remove(AppSettings::OtherKey::welcomeNotesSeeded);
    }
    // Pending deletions are delivered twice: first while the delegate still lives, then for what
    // its destruction posted, while the fixture's clock and fakes are still there.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppDelegateFixture::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Counts whole log messages since the fixture began, so a change in the wording of the log
    // line makes this zero.
    qsizetype nudgesLogged() const {
        return logged().count(QStringLiteral("[tutorial] tutorial nudge firing"));
    }
    // The fades of the tutorial's end and of the hidden notes, which offscreen cannot show.
    TestEnvironment::ExpectedWarning noOpacityHere{
        QStringLiteral("This plugin does not support setting window opacity")};
    void expectWelcomeNotesHiddenAndTheHint() {
        EXPECT_EQ(noteFiles(), (QStringList{"Notes are files.md", "Welcome.md"}));
        EXPECT_EQ(app->stickyWindowManager()->noteIds().size(), 2);
        EXPECT_TRUE(app->stickyWindowManager()->notesHidden()) << "hidden at once";
        ASSERT_NE(app->triggerWidget()->infoPopover(), nullptr);
        EXPECT_TRUE(app->triggerWidget()->infoPopover()->isVisible());
        EXPECT_TRUE(AppSettings::boolean(AppSettings::OtherKey::triggerHintShown, false));
    }
};

// Follows the whole first start on one clock: nudges 15 and 35 seconds after onboarding closes,
// the tutorial's end, then the fade and the hint.
TEST_F(FirstStartTest, TheTutorialIsNudgedItsEndFadesItsNotesOutAndTheHintFollows) {
    AppDelegate& delegate = start();
    QWidget* window = delegate.secondaryWindows()->onboardingWindow()->window();
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    ASSERT_EQ(noteFiles(), (QStringList{"Hey!.md", "Snap!.md"}));

    clock.advance(14999ms);
    EXPECT_EQ(nudgesLogged(), 0);
    clock.advance(1ms);
    EXPECT_EQ(nudgesLogged(), 1);
    clock.advance(20s);
    EXPECT_EQ(nudgesLogged(), 2);
    EXPECT_EQ(app->triggerWidget()->infoPopover(), nullptr) << "not while the tutorial runs";

    // Posted with no note id, so the clean-up has to find its notes through the settings.
    notifications.post(NotificationName::TutorialFinished);
    EXPECT_EQ(noteFiles(), (QStringList{"Hey!.md", "Snap!.md"})) << "fading out first";
    clock.advance(500ms);
    EXPECT_TRUE(noteFiles().isEmpty());
    EXPECT_TRUE(delegate.stickyWindowManager()->noteIds().isEmpty());
    // The hint's 1.3 seconds run from the post and include the fade: 500 + 799 + 1 = 1300 ms. The
    // tutorial notes are gone by 500 ms, so the hint meets an empty desk and brings the welcome
    // notes.
    clock.advance(799ms);
    EXPECT_TRUE(noteFiles().isEmpty()) << "the hint comes 1.3 s after the clean-up";
    clock.advance(1ms);
    expectWelcomeNotesHiddenAndTheHint();
}

// Onboarding is marked as completed before the start, so no tutorial is made and the six seconds
// count from the launch.
TEST_F(FirstStartTest, AfterOnboardingAnEmptyDeskGetsTheWelcomeNotesAndTheHintSixSecondsIn) {
    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    start();
    clock.advance(5999ms);
    EXPECT_TRUE(noteFiles().isEmpty());
    clock.advance(1ms);
    expectWelcomeNotesHiddenAndTheHint();
}

} // namespace
