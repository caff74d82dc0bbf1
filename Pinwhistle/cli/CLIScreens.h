#pragma once

#include "cli/CLIError.h"
#include "cli/NoteJSON.h"
#include "platform/ScreenGeometry.h"

#include <functional>
#include <vector>

// Where the command line learns the desktop's screens: the X session in a real run, a fixed
// list in tests. Primary screen first; empty when there is no display.
using ScreenSource = std::function<std::vector<ScreenGeometry::Screen>()>;

// One display as the `screens` verb reports it, in top-down coordinates of the main display.
struct ScreenJSON {
    int index = 0;
    bool main = false;
    TopDownFrame frame;
    TopDownFrame visible;

    JSONValue toJSON() const;
    bool operator==(const ScreenJSON&) const = default;
};

namespace CLIScreens {

using ::noDisplayMessage;

// Whether there is a display, asked of `probe` when given (which reads no geometry), else of the
// screens themselves.
bool present(const std::function<bool()>& probe, const ScreenSource& source);

// The height of the main display's frame, the one number between window-system and top-down
// coordinates.
CLIResult<double> mainHeight(const ScreenSource& source);
CLIResult<std::vector<ScreenJSON>> all(const ScreenSource& source);

// The pure part of `all`, for a list already read.
std::vector<ScreenJSON> records(const std::vector<ScreenGeometry::Screen>& screens);

} // namespace CLIScreens
