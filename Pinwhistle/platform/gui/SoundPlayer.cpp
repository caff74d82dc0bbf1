/*
 * Turns a resource name into a playable sound backed by QSoundEffect. The player finds the file
 * and hands the caller a new sound to own. The sound checks the file's header during construction,
 * then leaves decoding to the effect and forwards its signals. A file that fails the check never
 * reaches the effect: status and play answer from a stored flag.
 */
#include "platform/gui/SoundPlayer.h"

#include "store/AppResources.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

// Whether the file can be read and says it is a WAV file, known before the effect has decoded
// it in the background.
bool readableWave(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(12);
    // A WAV file has "RIFF" in bytes 0 to 3, a length in 4 to 7 and "WAVE" in 8 to 11; a file
    // shorter than 12 bytes fails.
    return header.size() == 12 && header.startsWith("RIFF") && header.mid(8, 4) == "WAVE";
}

class EffectSound final : public Sound {
public:
    EffectSound(const QString& fileName, const QString& path)
        : m_name(fileName)
        , m_unreadable(!readableWave(path)) {
        if (m_unreadable)
            return;
        // Connected before the source is set, so that no status change is missed.
        connect(&m_effect, &QSoundEffect::statusChanged, this, &Sound::statusChanged);
        connect(&m_effect, &QSoundEffect::playingChanged, this, &Sound::playingChanged);
        m_effect.setSource(QUrl::fromLocalFile(path));
    }

    QString name() const override { return m_name; }

    Status status() const override {
        if (m_unreadable)
            return Status::Failed;
        switch (m_effect.status()) {
        case QSoundEffect::Ready:
            return Status::Ready;
        case QSoundEffect::Error:
            return Status::Failed;
        case QSoundEffect::Null:
        case QSoundEffect::Loading:
            break;
        }
        return Status::Loading;
    }

    bool play() override {
        // A sound still loading passes this test, so true does not mean that decoding has
        // succeeded.
        if (m_unreadable || m_effect.status() == QSoundEffect::Error)
            return false;
        // Without an output Qt "plays" into nothing and reports it as playing for ever.
        if (QMediaDevices::defaultAudioOutput().isNull())
            return false;
        if (m_effect.isPlaying())
            m_effect.stop();
        m_effect.play();
        return true;
    }
    void stop() override { m_effect.stop(); }
    bool isPlaying() const override { return m_effect.isPlaying(); }
    // Fade steps that overshoot are held in range: 1.05 becomes 1.0.
    void setVolume(double volume) override { m_effect.setVolume(qBound(0.0, volume, 1.0)); }
    double volume() const override { return m_effect.volume(); }
    void setLooping(bool looping) override {
        // The count is of total plays, so 1 means once without repeating.
        m_effect.setLoopCount(looping ? QSoundEffect::Infinite : 1);
    }
    bool isLooping() const override { return m_effect.loopCount() == QSoundEffect::Infinite; }

private:
    QString m_name;
    bool m_unreadable;
    QSoundEffect m_effect;
};

class EffectPlayer final : public SoundPlayer {
public:
    std::unique_ptr<Sound> load(const QString& name, const QString& extension) override {
        const std::optional<QString> path = AppResources::url(name, extension);
        if (!path)
            return nullptr;
        return std::make_unique<EffectSound>(name + QLatin1Char('.') + extension, *path);
    }
};

} // namespace

SoundPlayer& SoundPlayer::system() {
    static EffectPlayer player;
    return player;
}
