#pragma once

#include "platform/Clock.h"
#include "platform/gui/SoundPlayer.h"

#include <QObject>

#include <memory>

// The About box's music: "about_music.wav", looped without end, faded in when it starts and
// out when the user mutes it. The sound cannot pause, so the pause after a fade-out stops it
// and keeps the player: the next play() starts again at the top of the loop. A file that is
// missing or cannot be read leaves the music silent; every later play() tries again.
// Main thread only.
class AboutMusic : public QObject {
    Q_OBJECT
public:
    static constexpr double playingVolume = 0.5;
    static constexpr Clock::Milliseconds fadeInTime{600};
    static constexpr Clock::Milliseconds fadeOutTime{250};
    static constexpr Clock::Milliseconds pauseDelay{250};
    // The volume is stepped this often while it fades.
    static constexpr Clock::Milliseconds fadeStep{20};

    explicit AboutMusic(SoundPlayer& sounds = SoundPlayer::system(), Clock& clock = Clock::system(),
                        QObject* parent = nullptr);
    ~AboutMusic() override;

    // Playing or fading in; false at once when a fade-out starts.
    bool isPlaying() const { return m_isPlaying; }
    // The loaded music, until stop() releases it.
    const Sound* player() const { return m_player.get(); }

    void play();
    void fadeOut();
    void stop();

signals:
    void isPlayingChanged(bool playing);

private:
    void setPlaying(bool playing);
    void rampTo(double volume, Clock::Milliseconds duration);
    void stepRamp();
    void dropPlayer();

    SoundPlayer& m_sounds;
    Clock& m_clock;
    std::unique_ptr<Sound> m_player;
    bool m_isPlaying = false;

    struct Ramp {
        double from = 0;
        double to = 0;
        double start = 0;
        double duration = 0;
    } m_ramp;
    std::unique_ptr<Clock::Timer> m_rampTimer;
};
