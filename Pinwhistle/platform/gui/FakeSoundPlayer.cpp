/*
 * Hands out sounds that play nothing: each one writes its plays and stops to the player's shared
 * log and flips a playing flag. How a sound behaves is settled when it is loaded, from the
 * player's sets of file names, so changing a set later affects only sounds loaded afterwards.
 */
#include "platform/gui/FakeSoundPlayer.h"

namespace {

class FakeSound final : public Sound {
public:
    FakeSound(QString name, bool failing, bool unplayable, QStringList& log)
        : m_name(std::move(name))
        , m_failing(failing)
        , m_unplayable(unplayable)
        , m_log(log) {}

    QString name() const override { return m_name; }
    Status status() const override { return m_failing ? Status::Failed : Status::Ready; }
    bool play() override {
        // A refused play leaves no log entry and no signal. An unplayable sound still reports
        // Ready, so this result alone tells the caller.
        if (m_failing || m_unplayable)
            return false;
        m_log << QStringLiteral("play ") + m_name;
        // Playing stays on until stop(), as no sound ends by itself. A second play() is logged
        // again but emits no second playingChanged().
        setPlaying(true);
        return true;
    }
    void stop() override {
        // Logged even when the sound is not playing.
        m_log << QStringLiteral("stop ") + m_name;
        setPlaying(false);
    }
    bool isPlaying() const override { return m_playing; }
    void setVolume(double volume) override { m_volume = qBound(0.0, volume, 1.0); }
    double volume() const override { return m_volume; }
    void setLooping(bool looping) override { m_looping = looping; }
    bool isLooping() const override { return m_looping; }

private:
    void setPlaying(bool playing) {
        if (playing == m_playing)
            return;
        m_playing = playing;
        emit playingChanged();
    }

    QString m_name;
    bool m_failing;
    bool m_unplayable;
    QStringList& m_log;
    bool m_playing = false;
    bool m_looping = false;
    double m_volume = 1.0;
};

} // namespace

std::unique_ptr<Sound> FakeSoundPlayer::load(const QString& name, const QString& extension) {
    const QString fileName = name + QLatin1Char('.') + extension;
    if (missing.contains(fileName))
        return nullptr;
    return std::make_unique<FakeSound>(fileName, failing.contains(fileName),
                                       unplayable.contains(fileName), log);
}

int FakeSoundPlayer::playCount(const QString& fileName) const {
    // Whole entries are compared, so the name needs its extension: "pop.wav" finds "play pop.wav",
    // "pop" finds nothing.
    return static_cast<int>(log.count(QStringLiteral("play ") + fileName));
}
