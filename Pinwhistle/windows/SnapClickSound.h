#pragma once

#include <memory>

class Sound;
class SoundPlayer;

// The click of a new contact between notes: "click.wav", loaded from the player at its first
// use and kept; a sound that cannot be loaded is logged once and stays silent for the life
// of the owner (one per window manager). Plays asynchronously. Main thread only.
class SnapClickSound {
public:
    explicit SnapClickSound(SoundPlayer& player);
    ~SnapClickSound();

    void play();

private:
    SoundPlayer& m_player;
    bool m_loaded = false;
    std::unique_ptr<Sound> m_sound;
};
