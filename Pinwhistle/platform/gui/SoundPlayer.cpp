#include "platform/gui/SoundPlayer.h"

#include "store/AppResources.h"

#include <QSoundEffect>
#include <QUrl>

namespace {

class EffectSound final : public Sound {
public:
    EffectSound(const QString& fileName, const QString& path)
        : m_name(fileName) {
        connect(&m_effect, &QSoundEffect::statusChanged, this, &Sound::statusChanged);
        connect(&m_effect, &QSoundEffect::playingChanged, this, &Sound::playingChanged);
        m_effect.setSource(QUrl::fromLocalFile(path));
    }

    QString name() const override { return m_name; }

    Status status() const override {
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
        if (m_effect.status() == QSoundEffect::Error)
            return false;
        if (m_effect.isPlaying())
            m_effect.stop();
        m_effect.play();
        return true;
    }
    void stop() override { m_effect.stop(); }
    bool isPlaying() const override { return m_effect.isPlaying(); }
    void setVolume(double volume) override { m_effect.setVolume(qBound(0.0, volume, 1.0)); }
    double volume() const override { return m_effect.volume(); }
    void setLooping(bool looping) override {
        m_effect.setLoopCount(looping ? QSoundEffect::Infinite : 1);
    }

private:
    QString m_name;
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
