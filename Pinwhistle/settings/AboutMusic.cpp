#include "settings/AboutMusic.h"

#include <QPointer>

#include <algorithm>

AboutMusic::AboutMusic(SoundPlayer& sounds, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_sounds(sounds)
    , m_clock(clock)
    , m_rampTimer(clock.makeTimer([this] { stepRamp(); }, true, Clock::Precision::Precise)) {}

AboutMusic::~AboutMusic() = default;

void AboutMusic::play() {
    if (!m_player) {
        m_player = m_sounds.load(QStringLiteral("about_music"), QStringLiteral("wav"));
        if (!m_player)
            return;
        if (m_player->status() == Sound::Status::Failed) {
            m_player.reset();
            return;
        }
        m_player->setLooping(true);
        // A file that turns out unreadable while it loads silences the music again.
        connect(m_player.get(), &Sound::statusChanged, this, [this] {
            if (m_player && m_player->status() == Sound::Status::Failed)
                dropPlayer();
        });
    }
    m_player->setVolume(0);
    // A sound that is still playing (fading out, not yet stopped) carries on where it is.
    if (!m_player->isPlaying() && !m_player->play()) {
        dropPlayer();
        return;
    }
    rampTo(playingVolume, fadeInTime);
    setPlaying(true);
}

void AboutMusic::fadeOut() {
    setPlaying(false);
    if (!m_player)
        return;
    rampTo(0, fadeOutTime);
    m_clock.singleShot(this, pauseDelay, [this] {
        if (!m_isPlaying && m_player) {
            // The fade has run its course by now.
            m_rampTimer->stop();
            m_player->setVolume(0);
            m_player->stop();
        }
    });
}

void AboutMusic::stop() {
    m_rampTimer->stop();
    if (m_player)
        m_player->stop();
    m_player.reset();
    setPlaying(false);
}

void AboutMusic::setPlaying(bool playing) {
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged(playing);
}

void AboutMusic::rampTo(double volume, Clock::Milliseconds duration) {
    m_ramp = Ramp{m_player->volume(), volume, m_clock.uptime(), duration.count() / 1000.0};
    m_rampTimer->start(fadeStep);
}

void AboutMusic::stepRamp() {
    if (!m_player) {
        m_rampTimer->stop();
        return;
    }
    const double progress =
        m_ramp.duration > 0
            ? std::clamp((m_clock.uptime() - m_ramp.start) / m_ramp.duration, 0.0, 1.0)
            : 1.0;
    m_player->setVolume(m_ramp.from + (m_ramp.to - m_ramp.from) * progress);
    if (progress >= 1)
        m_rampTimer->stop();
}

void AboutMusic::dropPlayer() {
    m_rampTimer->stop();
    // The sound may be the one reporting its failure: it goes once its signal has returned.
    if (Sound* sound = m_player.release())
        sound->deleteLater();
    setPlaying(false);
}
