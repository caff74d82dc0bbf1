#pragma once

// Whether a compositing manager runs on the display the app shows its windows on: the owner of
// the X11 selection "_NET_WM_CM_S<screen>". Other platforms: Wayland always composites, the
// offscreen platform never does. Asked at most once a second; later answers come from that
// last look. Main thread only, after the GUI application object exists.
//
// Stands in until the X11 window services, which watch the selection and announce changes,
// are on hand.
namespace CompositorProbe {

bool isCompositorRunning();

} // namespace CompositorProbe
