/*
 * Asks the harnesses which switches are on and reduces the four answers to the one harness that
 * runs. first() looks only at the struct that fromEnvironment() fills, so it gives an answer for
 * any set of switches without reading the environment.
 */
#include "shell/DeveloperHarness.h"

#include "palette/PaletteStress.h"
#include "windows/WindowStress.h"

#include <QtGlobal>

namespace DeveloperHarness {

Switches fromEnvironment() {
    Switches switches;
    switches.paletteStress = PaletteStress::isEnabled();
    switches.browseProbe = PaletteStress::isBrowseProbe();
    switches.scrollProbe = PaletteStress::isScrollProbe();
    switches.windowStress = WindowStress::isEnabled();
    return switches;
}

// With browseProbe and windowStress both on, the result is browseProbe.
Kind first(const Switches& switches) {
    if (switches.paletteStress)
        return Kind::paletteStress;
    if (switches.browseProbe)
        return Kind::browseProbe;
    if (switches.scrollProbe)
        return Kind::scrollProbe;
    if (switches.windowStress)
        return Kind::windowStress;
    return Kind::none;
}

} // namespace DeveloperHarness
