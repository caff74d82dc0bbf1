#pragma once

#include <QObject>
#include <QString>

#include <memory>

// One shipped sound, loaded once and played as often as wanted. Whether sounds are enabled
// ("soundEnabled") is the caller's question; a sound only says whether it can play.
class Sound : public QObject {
    Q_OBJECT
public:
    enum class Status { Loading, Ready, Failed };

    using QObject::QObject;

    virtual QString name() const = 0; // the file name, e.g. "alarm.wav"
    virtual Status status() const = 0;
    // Starts from the beginning (a playing sound restarts). False when it cannot play:
    // the file failed to load or no audio output exists.
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // 0 … 1; fades step it.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    virtual void setLooping(bool looping) = 0;
    virtual bool isLooping() const = 0;

signals:
    void statusChanged();
    void playingChanged();
};

// Loads the app's sounds. Every sound of the app goes through one player: the real one plays
// WAV files through QSoundEffect, a fake records what would have played.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // The resource `name`.`extension` from the app's bundles; null when no such file ships
    // (the caller logs that its sound is disabled). A file that cannot be read or is no WAV
    // file is Failed at once; decoding may finish later: watch status().
    virtual std::unique_ptr<Sound> load(const QString& name,
                                        const QString& extension = QStringLiteral("wav")) = 0;

    static SoundPlayer& system();
};
