#pragma once

#include "platform/gui/SoundPlayer.h"

#include <QSet>
#include <QStringList>

// A player for tests: sounds are ready at once (or fail, or are missing, as the test says)
// and every play and stop is written to a shared log, e.g. "play alarm.wav". The player
// must outlive the sounds it made.
class FakeSoundPlayer final : public SoundPlayer {
public:
    std::unique_ptr<Sound> load(const QString& name, const QString& extension) override;

    // File names ("pop.wav") that load() reports as not shipped, or as failing to load, or
    // that load but cannot play (no audio output).
    QSet<QString> missing;
    QSet<QString> failing;
    QSet<QString> unplayable;

    QStringList log;
    int playCount(const QString& fileName) const;
};
