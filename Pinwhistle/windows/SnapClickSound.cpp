/*
 * Loads the click at the first play() and from then on only restarts it, or stays silent if that
 * load failed.
 */
#include "windows/SnapClickSound.h"

#include "platform/gui/SoundPlayer.h"
#include "store/DiagnosticLog.h"

namespace {

void logSound(const QString& line) {
    DiagnosticLog::shared().append(line, QStringLiteral("sound"));
}

} // namespace

SnapClickSound::SnapClickSound(SoundPlayer& player)
    : m_player(player) {}

SnapClickSound::~SnapClickSound() = default;

void SnapClickSound::play() {
    if (!m_loaded) {
        // Set before the outcome is known, so a failed load is not tried and logged again at every
        // snap.
        m_loaded = true;
        m_sound = m_player.load(QStringLiteral("click"), QStringLiteral("wav"));
        if (!m_sound || m_sound->status() == Sound::Status::Failed) {
            m_sound.reset();
            logSound(QStringLiteral("click.wav could not be loaded — snap sound disabled"));
        }
    }
    if (!m_sound)
        return;
    // A click still sounding is stopped, so that quick contacts each start one.
    if (m_sound->isPlaying())
        m_sound->stop();
    if (!m_sound->play())
        logSound(QStringLiteral("snap click: the sound reported an error"));
}
