/*
 * Follows a deleted note from its visible window to the Trash, using the fixture's recorded
 * sounds, window calls and write counts. Tests write a note file, show it, pass its current state
 * to deleteNote() and move time on with advance(). The window hides and the sound plays inside
 * that call, while the puff and the move to the Trash come on later turns. Several tests therefore
 * look at the file both before and after advancing. The last test checks the tinting of the puff's
 * images alone.
 */
#include "WindowsTestSupport.h"

#include "store/AppResources.h"
#include "windows/NoteDeletion.h"

#include <QDir>
#include <QFile>

namespace {

using namespace std::chrono_literals;

// Points XDG_DATA_HOME at a temporary folder, since the desktop's Trash lives under it; deleted
// notes then land where trashed() can find them and not in the user's own Trash. The variable is
// unset only after the base TearDown(), so whatever that still does sees the temporary folder.
class NoteDeletionTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    }
    void TearDown() override {
        WindowsFixture::TearDown();
        qunsetenv("XDG_DATA_HOME");
    }
    QString trashed(const QString& name) const {
        return dataHome.path() + QStringLiteral("/Trash/files/") + name;
    }
    // Needs a view model for the note, so show() has to come first.
    Note live(const QString& name) { return manager->viewModel(name)->snapshot(); }

    QTemporaryDir dataHome;
};

const QString gone = QStringLiteral("Gone.md");

// The shipped files looked up in an empty folder while it lives.
struct NothingShips {
    // The current paths are saved in the initializers, before the body replaces them. The folder
    // is declared first and so exists by the time its path is used. The destructor puts both paths
    // back, which keeps the change from reaching later tests.
    NothingShips()
        : main(AppResources::mainBundlePath())
        , module(AppResources::moduleBundlePath().value_or(QString())) {
        AppResources::setBundlePathsForTesting(empty.path(), QString());
    }
    ~NothingShips() { AppResources::setBundlePathsForTesting(main, module); }
    QTemporaryDir empty;
    QString main;
    QString module;
};

// Walks along the timeline: hidden and sounding at 0, puff on the next turn, frame 5 at 200 ms,
// the last frame at 400 ms, everything gone by 460 ms.
TEST_F(NoteDeletionTest, TheWindowVanishesAtOnceThenThePuffPlaysAndTheFileIsTrashed) {
    writeNote(gone, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Last"));
    StickyPanel& panel = show(gone);
    manager->deleteNote(live(gone));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(sounds.log,
              QStringList({QStringLiteral("stop delete.wav"), QStringLiteral("play delete.wav")}));
    EXPECT_TRUE(QFile::exists(pathOf(gone))) << "trashed when the puff is over";

    advance(0ms);
    PuffWindow* puff = manager->deletion().puff();
    ASSERT_NE(puff, nullptr);
    EXPECT_TRUE(puff->isVisible());
    // 128 points centred on the note: (240, 400) in window-system coordinates.
    EXPECT_EQ(screens.toWindowSystem(QRectF(puff->geometry())), QRectF(176, 336, 128, 128));
    EXPECT_TRUE(puff->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The puff must not take the focus from the window the user is working in.
    EXPECT_EQ(windows.callCount(QStringLiteral("activate"), puff->windowHandle()), 0);
    advance(200ms);
    EXPECT_EQ(puff->currentFrame(), 5);
    advance(200ms);
    EXPECT_EQ(puff->currentFrame(), 9);
    // Even on the last frame the file is still in place; it goes when the puff ends.
    EXPECT_TRUE(QFile::exists(pathOf(gone)));

    advance(60ms);
    EXPECT_EQ(manager->deletion().puff(), nullptr);
    EXPECT_EQ(manager->panel(gone), nullptr);
    EXPECT_FALSE(QFile::exists(pathOf(gone)));
    ASSERT_TRUE(QFile::exists(trashed(gone)));
    EXPECT_TRUE(QFile::exists(dataHome.path() + QStringLiteral("/Trash/info/Gone.md.trashinfo")));
    // Written closed just before it went.
    const Note inTrash = VaultManager::readNoteFile(trashed(gone)).parsed->note;
    EXPECT_FALSE(inTrash.isOpen);
    EXPECT_EQ(inTrash.content, QStringLiteral("Last"));
    EXPECT_TRUE(store->canUndoDelete());
}

struct QuietRow {
    const char* name;
    bool reduceMotion;
    bool soundEnabled;
    bool puffShips;
    bool expectSound;
    bool expectPuff;
};

// The fixture already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring that base in a second time.
class QuietDeletes : public NoteDeletionTest, public ::testing::WithParamInterface<QuietRow> {};

TEST_P(QuietDeletes, SoundAndPuffFollowTheSettings) {
    const QuietRow& row = GetParam();
    desktop.setReduceMotion(row.reduceMotion);
    AppSettings::setValue(SettingsKey::soundEnabled, row.soundEnabled);
    writeNote(gone, frameLines(100, 300, 280, 200) + "open: true\n");
    show(gone);
    // An optional keeps the swapped paths in force until the end of the test, past the advance()
    // calls, and only for the rows that need it.
    std::optional<NothingShips> noPuff;
    if (!row.puffShips)
        noPuff.emplace();
    manager->deleteNote(live(gone));
    advance(0ms);
    EXPECT_EQ(manager->deletion().puff() != nullptr, row.expectPuff);
    EXPECT_EQ(sounds.playCount(QStringLiteral("delete.wav")), row.expectSound ? 1 : 0);
    advance(500ms);
    // Sound and puff may be missing, but the file reaches the Trash in every row.
    EXPECT_FALSE(QFile::exists(pathOf(gone)));
    EXPECT_TRUE(QFile::exists(trashed(gone)));
}

// Each row after the first changes one condition. Reduced motion drops the puff but keeps the
// sound, and sound off keeps the puff.
INSTANTIATE_TEST_SUITE_P(Settings, QuietDeletes,
                         ::testing::Values(QuietRow{"everything", false, true, true, true, true},
                                           QuietRow{"reduceMotion", true, true, true, true, false},
                                           QuietRow{"soundOff", false, false, true, false, true},
                                           QuietRow{"noPuffShipped", false, true, false, true,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteDeletionTest, ReduceMotionTrashesOnTheNextTurn) {
    desktop.setReduceMotion(true);
    writeNote(gone, frameLines(100, 300, 280, 200) + "open: true\n");
    show(gone);
    manager->deleteNote(live(gone));
    // Without a puff to wait for, the file still outlasts the call itself and goes on the next
    // turn.
    EXPECT_TRUE(QFile::exists(pathOf(gone)));
    advance(0ms);
    EXPECT_FALSE(QFile::exists(pathOf(gone)));
}

// The second deletion comes while the first is still under way. The sound is stopped before each
// play so that it starts again from the beginning, and both files must still arrive.
TEST_F(NoteDeletionTest, DeletingTwiceRestartsTheSound) {
    writeNote(gone, frameLines(100, 300, 280, 200) + "open: true\n");
    writeNote(QStringLiteral("Other.md"), frameLines(500, 300, 280, 200) + "open: true\n");
    show(gone);
    show(QStringLiteral("Other.md"));
    manager->deleteNote(live(gone));
    manager->deleteNote(live(QStringLiteral("Other.md")));
    EXPECT_EQ(sounds.log,
              QStringList({QStringLiteral("stop delete.wav"), QStringLiteral("play delete.wav"),
                           QStringLiteral("stop delete.wav"), QStringLiteral("play delete.wav")}));
    advance(500ms);
    EXPECT_TRUE(QFile::exists(trashed(gone)));
    EXPECT_TRUE(QFile::exists(trashed(QStringLiteral("Other.md"))));
}

TEST_F(NoteDeletionTest, ANoteWithoutAWindowIsTrashedAtOnceInSilence) {
    writeNote(gone, frameLines(100, 300, 280, 200));
    openStore();
    // No window was shown, so the note comes from note() instead of live(), and the file is gone
    // before any time passes.
    manager->deleteNote(note(gone));
    EXPECT_FALSE(QFile::exists(pathOf(gone)));
    EXPECT_TRUE(QFile::exists(trashed(gone)));
    EXPECT_TRUE(sounds.log.isEmpty());
    EXPECT_EQ(manager->deletion().puff(), nullptr);
}

// From the palette the store trashes the file first; a text save that falls due while the
// window is going must not write it again (a second copy in the Trash).
TEST_F(NoteDeletionTest, SavesWhileTheWindowGoesWriteNothing) {
    writeNote(gone, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Text"));
    show(gone);
    const Note note = live(gone);
    store->deleteNote(note);
    ASSERT_FALSE(QFile::exists(pathOf(gone)));
    // Counting starts after the store's own deletion, so any write seen later comes from the
    // closing window.
    writes->reset();
    manager->deleteNote(note);
    Note typed = note;
    typed.content = QStringLiteral("Text and more");
    // Stands in for the editor's late save: the text differs from the trashed one, so it would be
    // worth writing if the note were not going.
    manager->onSave(gone, typed);
    advance(500ms);
    EXPECT_EQ(writes->writesOf(gone), 0);
    // The file must not come back, and a second trashing would show as two entries in the folder.
    EXPECT_FALSE(QFile::exists(pathOf(gone)));
    EXPECT_EQ(QDir(dataHome.path() + QStringLiteral("/Trash/files")).entryList(QDir::Files).size(),
              1);
}

// The palette trashes the file at once; a layout or an undo of one that glides the hidden
// window meanwhile must not bring the file back.
TEST_F(NoteDeletionTest, FrameSavesWhileTheWindowGoesWriteNothing) {
    writeNote(gone, frameLines(100, 300, 280, 200) + "open: true\n", QStringLiteral("Text"));
    show(gone);
    const Note note = live(gone);
    // The other order from the test above: the window starts to go first, and the store trashes
    // the file before the puff is over.
    manager->deleteNote(note);
    store->deleteNote(note);
    ASSERT_FALSE(QFile::exists(pathOf(gone)));
    writes->reset();
    manager->saveWindowState(gone);
    advance(500ms);
    EXPECT_EQ(writes->writesOf(gone), 0);
    EXPECT_FALSE(QFile::exists(pathOf(gone)));
    EXPECT_EQ(QDir(dataHome.path() + QStringLiteral("/Trash/files")).entryList(QDir::Files).size(),
              1);
}

// The reminder must be dismissed exactly once, under the note's own name, or it would keep ringing
// for a note that is gone.
TEST_F(NoteDeletionTest, ARingingNoteWithAReminderIsDismissed) {
    writeNote(gone,
              frameLines(100, 300, 280, 200) + "open: true\nreminder: 2026-12-01T08:30:00Z\n");
    show(gone);
    QStringList dismissed;
    NotificationCenter::Token token =
        center.addObserver(NotificationName::ReminderDismissed,
                           [&dismissed](const Notification& n) { dismissed << n.object; });
    manager->deleteNote(live(gone));
    advance(500ms);
    EXPECT_EQ(dismissed, QStringList{gone});
}

TEST_F(NoteDeletionTest, DeletingATutorialNoteEndsTheTutorial) {
    writeNote(gone, frameLines(100, 300, 280, 200) + "open: true\n");
    // Only one of the two tutorial notes is deleted; that alone ends the tutorial, and it is
    // announced once.
    AppSettings::setValue(SettingsKey::tutorialNote1, gone);
    AppSettings::setValue(SettingsKey::tutorialNote2, QStringLiteral("Other.md"));
    show(gone);
    int finished = 0;
    NotificationCenter::Token token = center.addObserver(
        NotificationName::TutorialFinished, [&finished](const Notification&) { ++finished; });
    manager->deleteNote(live(gone));
    advance(500ms);
    EXPECT_EQ(finished, 1);
}

TEST_F(NoteDeletionTest, TheTintFillsOnlyTheSmoke) {
    // The strip is cut into ten frames side by side, so 20 × 2 gives frames of 2 × 2. The pixel at
    // x 3 falls into frame 1, which covers x 2 and 3, and becomes its column 1.
    QImage strip(20, 2, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    strip.setPixelColor(0, 0, QColor(255, 255, 255, 255)); // frame 0: one opaque pixel
    strip.setPixelColor(3, 1, QColor(255, 255, 255, 128)); // frame 1: one half-clear pixel
    const std::vector<QImage> frames = PuffWindow::tintedFrames(strip, QColor(0, 0, 255, 178));
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[0].size(), QSize(2, 2));
    EXPECT_EQ(frames[0].pixelColor(1, 0).alpha(), 0);
    const QColor tinted = frames[0].pixelColor(0, 0);
    // The tint colours the pixel but leaves its alpha alone: 255 stays 255 although the tint has
    // 178, and 128 stays 128 in frame 1. Clear pixels stay clear, so no coloured box appears
    // around the smoke.
    EXPECT_EQ(tinted.alpha(), 255);
    EXPECT_GT(tinted.blue(), tinted.red() + 100);
    EXPECT_EQ(frames[1].pixelColor(1, 1).alpha(), 128);
    EXPECT_EQ(frames[1].pixelColor(0, 0).alpha(), 0);
    // A strip that could not be loaded gives no frames instead of failing.
    EXPECT_TRUE(PuffWindow::tintedFrames(QImage(), Qt::red).empty());
}

} // namespace
