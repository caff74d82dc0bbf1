/*
 * Checks the real sound player and the fake one that other tests can use instead. Loading gives
 * null for a sound that does not exist, and otherwise an object whose status tells whether it can
 * be played. The real player loads in the background, so its tests wait for the status to leave
 * Loading before they judge it. Playing also needs an audio output, and the tests allow for
 * machines without one.
 */
#include "platform/gui/SoundPlayer.h"
#include "platform/gui/FakeSoundPlayer.h"

#include "support/TestEnvironment.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

namespace {

TEST(SoundPlayerTest, ASoundThatDoesNotShipIsNotLoaded) {
    EXPECT_EQ(SoundPlayer::system().load(QStringLiteral("no-such-sound")), nullptr);
}

TEST(FakeSoundPlayerTest, RecordsWhatWouldHavePlayed) {
    FakeSoundPlayer player;
    // Both lists hold full file names, while load takes the name and the extension apart.
    player.missing << QStringLiteral("gone.wav");
    player.failing << QStringLiteral("broken.wav");

    EXPECT_EQ(player.load(QStringLiteral("gone"), QStringLiteral("wav")), nullptr);
    auto broken = player.load(QStringLiteral("broken"), QStringLiteral("wav"));
    ASSERT_NE(broken, nullptr);
    // A broken sound differs from a missing one: the object exists, but its status is Failed and
    // play refuses.
    EXPECT_EQ(broken->status(), Sound::Status::Failed);
    EXPECT_FALSE(broken->play());

    auto pop = player.load(QStringLiteral("pop"), QStringLiteral("wav"));
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->status(), Sound::Status::Ready);
    EXPECT_EQ(pop->name(), "pop.wav");
    EXPECT_TRUE(pop->play());
    EXPECT_TRUE(pop->isPlaying());
    pop->setVolume(1.5);
    // Volume is capped at 1.0, so 1.5 does not get through.
    EXPECT_EQ(pop->volume(), 1.0);
    pop->stop();
    EXPECT_TRUE(pop->play());
    EXPECT_EQ(player.playCount(QStringLiteral("pop.wav")), 2);
    // Plays and stops are logged in order. The refused play of broken.wav and the change of volume
    // leave no entry.
    EXPECT_EQ(player.log, (QStringList{"play pop.wav", "stop pop.wav", "play pop.wav"}));
}

TEST(SoundPlayerTest, AShippedSoundEndsReadyOrFailed) {
    // Without an audio server Qt says so; the sound still loads and plays into nothing.
    TestEnvironment::ExpectedWarning audio(QStringLiteral("PulseAudioService|No audio device"));
    auto pop = SoundPlayer::system().load(QStringLiteral("pop"));
    ASSERT_NE(pop, nullptr);
    // Loaded without an extension, which then defaults to wav.
    EXPECT_EQ(pop->name(), "pop.wav");
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return pop->status() != Sound::Status::Loading; },
                                           std::chrono::seconds(5)));
    const bool played = pop->play();
    // Compares instead of expecting success, so the test holds with and without an audio output:
    // play returns true just when the sound is ready and there is a device.
    EXPECT_EQ(played, pop->status() == Sound::Status::Ready &&
                          !QMediaDevices::defaultAudioOutput().isNull());
}

TEST(SoundPlayerTest, WithoutAnAudioOutputASoundDoesNotPlay) {
    // Set up before the devices are asked for, as that can already bring the warning.
    TestEnvironment::ExpectedWarning audio(QStringLiteral("PulseAudioService|No audio device"));
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has an audio output";
    auto alarm = SoundPlayer::system().load(QStringLiteral("alarm"));
    ASSERT_NE(alarm, nullptr);
    ASSERT_TRUE(TestEnvironment::waitUntil(
        [&] { return alarm->status() != Sound::Status::Loading; }, std::chrono::seconds(5)));
    // Loading does not depend on an output; the lack of one shows in play, which returns false and
    // leaves the sound not playing.
    EXPECT_EQ(alarm->status(), Sound::Status::Ready);
    EXPECT_FALSE(alarm->play());
    EXPECT_FALSE(alarm->isPlaying());
}

} // namespace
