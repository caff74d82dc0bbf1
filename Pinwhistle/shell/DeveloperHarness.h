#pragma once

// The developer harnesses that run in place of the session: stress runs and probes of the
// palette and of the note windows, each switched on by its variable being exactly "1" (the
// harnesses read their own switches). The first that is on, in the order of Kind, runs.
// While one runs the open notes are not reopened, the "Previous Arrangement" item never
// follows the window manager and the updater is not started.
namespace DeveloperHarness {

enum class Kind {
    none,
    paletteStress, // PINWHISTLE_PALETTE_STRESS
    browseProbe,   // PINWHISTLE_BROWSE_PROBE
    scrollProbe,   // PINWHISTLE_SCROLL_PROBE
    windowStress,  // PINWHISTLE_WINDOW_STRESS
};

struct Switches {
    bool paletteStress = false;
    bool browseProbe = false;
    bool scrollProbe = false;
    bool windowStress = false;
};

// As the harnesses read them from the process's environment now.
Switches fromEnvironment();
Kind first(const Switches& switches);

} // namespace DeveloperHarness
