/*
 * Drives the about box's music through play, fade-out and stop, with a manual clock and a fake
 * player that logs what it is told. Playing starts the loop silent and ramps it to half volume in
 * 600 ms. Fading out clears the playing flag at once but stops the sound only 250 ms later, and
 * much of the testing is about what happens when another call comes in between. The last two tests
 * leave the fake behind: one gives the system's player a broken file, the other measures the
 * shipped loop.
 */
#include "settings/AboutMusic.h"

#include "platform/ManualClock.h"
#include "platform/gui/FakeSoundPlayer.h"
#include "store/AppResources.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString music = QStringLiteral("about_music.wav");

class AboutMusicTest : public ::testing::Test {
protected:
    // Returns -1 when there is no player, which cannot be mistaken for a silent one at 0.
    double volume() const { return m_music.player() ? m_music.player()->volume() : -1; }

    ManualClock m_clock;
    FakeSoundPlayer m_sounds;
    // Declared last because it is built from the two members above, so it is also destroyed before
    // them.
    AboutMusic m_music{m_sounds, m_clock};
};

TEST_F(AboutMusicTest, PlayLoopsTheMusicAndFadesItInToHalfVolume) {
    QSignalSpy playing(&m_music, &AboutMusic::isPlayingChanged);
    m_music.play();
    EXPECT_TRUE(m_music.isPlaying());
    ASSERT_NE(m_music.player(), nullptr);
    EXPECT_EQ(m_music.player()->name(), music);
    EXPECT_TRUE(m_music.player()->isLooping());
    EXPECT_EQ(m_sounds.log, QStringList{"play about_music.wav"});
    EXPECT_DOUBLE_EQ(volume(), 0);
    // Halfway through the 600 ms ramp the volume is half of its goal of 0.5.
    m_clock.advance(300ms);
    EXPECT_NEAR(volume(), 0.25, 0.02);
    m_clock.advance(300ms);
    EXPECT_DOUBLE_EQ(volume(), 0.5);
    m_clock.advance(1s);
    EXPECT_DOUBLE_EQ(volume(), 0.5);
    // The flag changes once, at the start. The steps of the ramp must not signal again.
    EXPECT_EQ(playing.count(), 1);
}

TEST_F(AboutMusicTest, PlayWhilePlayingRampsAgainWithoutRestarting) {
    m_music.play();
    m_clock.advance(1s);
    m_music.play();
    // A second play drops the volume to 0 and ramps anew, but the loop runs on: the player was
    // started only once.
    EXPECT_DOUBLE_EQ(volume(), 0);
    m_clock.advance(600ms);
    EXPECT_DOUBLE_EQ(volume(), 0.5);
    EXPECT_EQ(m_sounds.playCount(music), 1);
}

TEST_F(AboutMusicTest, FadeOutSilencesAtOnceThenStopsKeepingThePlayer) {
    m_music.play();
    m_clock.advance(1s);
    m_music.fadeOut();
    EXPECT_FALSE(m_music.isPlaying());
    // Half of the 250 ms fade: the flag is already false while the sound is still heard at about
    // 0.25.
    m_clock.advance(125ms);
    EXPECT_NEAR(volume(), 0.25, 0.03);
    EXPECT_TRUE(m_music.player()->isPlaying());
    m_clock.advance(125ms);
    EXPECT_DOUBLE_EQ(volume(), 0);
    EXPECT_FALSE(m_music.player()->isPlaying());
    EXPECT_EQ(m_sounds.log, (QStringList{"play about_music.wav", "stop about_music.wav"}));
    // It cannot pause: the next play starts at the top of the loop, with the same player.
    const Sound* kept = m_music.player();
    m_music.play();
    // Fading out keeps the player object for reuse, unlike stop(), which lets it go.
    EXPECT_EQ(m_music.player(), kept);
    EXPECT_EQ(m_sounds.playCount(music), 2);
    EXPECT_TRUE(m_music.isPlaying());
}

TEST_F(AboutMusicTest, PlayWithinTheFadeOutKeepsPlaying) {
    m_music.play();
    m_clock.advance(1s);
    m_music.fadeOut();
    m_clock.advance(100ms);
    m_music.play();
    EXPECT_DOUBLE_EQ(volume(), 0);
    // By now 700 ms have passed since the fade-out began, well beyond its 250 ms. The log without
    // a stop shows that the new play called off the pending one.
    m_clock.advance(600ms); // past the delayed pause
    EXPECT_TRUE(m_music.isPlaying());
    EXPECT_TRUE(m_music.player()->isPlaying());
    EXPECT_DOUBLE_EQ(volume(), 0.5);
    EXPECT_EQ(m_sounds.log, QStringList{"play about_music.wav"});
}

TEST_F(AboutMusicTest, StopReleasesThePlayerAndALaterPauseFindsNothing) {
    m_music.play();
    m_music.fadeOut();
    // Called while the fade's delayed stop is still pending. The log must hold one stop, not two,
    // after that moment has passed.
    m_music.stop();
    EXPECT_EQ(m_music.player(), nullptr);
    EXPECT_FALSE(m_music.isPlaying());
    m_clock.advance(1s);
    EXPECT_EQ(m_sounds.log, (QStringList{"play about_music.wav", "stop about_music.wav"}));
    m_music.play();
    EXPECT_NE(m_music.player(), nullptr);
    EXPECT_EQ(m_sounds.playCount(music), 2);
}

TEST_F(AboutMusicTest, FadeOutOrStopBeforeAnyPlayOnlyClearTheFlag) {
    m_music.fadeOut();
    m_music.stop();
    m_clock.advance(1s);
    EXPECT_FALSE(m_music.isPlaying());
    // With no player yet, neither call may create one or leave something behind that acts later.
    EXPECT_TRUE(m_sounds.log.isEmpty());
}

TEST_F(AboutMusicTest, AMissingOrUnplayableFileLeavesItSilentAndEveryPlayTriesAgain) {
    m_sounds.missing << music;
    m_music.play();
    EXPECT_FALSE(m_music.isPlaying());
    EXPECT_EQ(m_music.player(), nullptr);
    m_sounds.missing.clear();
    // First the file cannot be found, now it is found but cannot be played. Both must leave no
    // player behind, or the next play would reuse a dead one.
    m_sounds.failing << music;
    m_music.play();
    EXPECT_FALSE(m_music.isPlaying());
    EXPECT_EQ(m_music.player(), nullptr);
    m_sounds.failing.clear();
    m_music.play();
    EXPECT_TRUE(m_music.isPlaying());
}

TEST(AboutMusicFileTest, AnUnreadableFileIsKnownBeforeItIsPlayed) {
    QTemporaryDir bundle;
    QFile file(QDir(bundle.path()).filePath(music));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFX this is not a wave file");
    file.close();
    // The bundle paths are shared by the whole process, so the last statement puts the build's own
    // bundle back for later tests.
    AppResources::setBundlePathsForTesting(bundle.path(), QString());
    ManualClock clock;
    // The system's player is used here because only a real one looks at the file's content.
    AboutMusic player(SoundPlayer::system(), clock);
    player.play();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.player(), nullptr);
    AppResources::setBundlePathsForTesting(QString(), QStringLiteral(PW_BUILD_DIR "/") +
                                                          AppResources::moduleBundleName);
}

// The shipped loop as sox reads it: 16 s of 48 kHz mono 16-bit, exactly 768,000 samples,
// peaking at -3 dBFS, starting and ending at zero so that its seam never clicks.
TEST(AboutMusicFileTest, TheLoopIsSixteenSecondsOfMonoPeakingAtMinusThreeDecibels) {
    const QString file = QStringLiteral(PW_BUILD_DIR "/") + AppResources::moduleBundleName +
                         QStringLiteral("/about_music.wav");
    // Runs the first argument as the program with the rest as its arguments. Both output streams
    // are joined because sox writes its statistics to the error stream. If the tool is missing the
    // text is empty, and the comparisons fail.
    auto run = [](const QStringList& arguments) {
        QProcess sox;
        sox.start(arguments.first(), arguments.mid(1));
        sox.waitForFinished(20000);
        return QString::fromUtf8(sox.readAllStandardOutput() + sox.readAllStandardError());
    };
    EXPECT_EQ(run({"soxi", "-r", file}).trimmed(), "48000");
    EXPECT_EQ(run({"soxi", "-c", file}).trimmed(), "1");
    EXPECT_EQ(run({"soxi", "-b", file}).trimmed(), "16");
    // 16 seconds at 48,000 samples each. Even one sample more or less would change the length of
    // the loop.
    EXPECT_EQ(run({"soxi", "-s", file}).trimmed(), "768000");
    const QString stats = run({"sox", file, "-n", "stats"});
    QString peak;
    for (const QString& line : stats.split(u'\n')) {
        // The label is nine characters long, so the value is what follows it.
        if (line.startsWith(QStringLiteral("Pk lev dB")))
            peak = line.mid(9).trimmed();
    }
    // An empty text would convert to 0 and fail with a misleading number; this prints the whole
    // output instead.
    ASSERT_FALSE(peak.isEmpty()) << stats.toStdString();
    EXPECT_NEAR(peak.toDouble(), -3.0, 0.05);

    QFile wave(file);
    ASSERT_TRUE(wave.open(QIODevice::ReadOnly));
    const QByteArray bytes = wave.readAll();
    // The samples start after the four letters of the tag and a four-byte size. If the tag is
    // absent, indexOf gives -1 and the sum is 7, which the next check rejects.
    const qsizetype data = bytes.indexOf("data") + 8;
    ASSERT_GT(data, 8);
    // Wave samples are stored low byte first: bytes 34 12 in hex make 1234. Going through quint8
    // keeps a byte above 127 from being widened as a negative number.
    auto sample = [&](qsizetype index) {
        return qint16(quint16(quint8(bytes[data + 2 * index])) |
                      quint16(quint8(bytes[data + 2 * index + 1])) << 8);
    };
    EXPECT_EQ(sample(0), 0);
    // The last of the 768,000 samples, counted from zero.
    EXPECT_EQ(sample(767999), 0);
}

} // namespace
