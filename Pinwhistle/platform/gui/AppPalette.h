#pragma once

#include <QPalette>

class QWidget;

// The widget colours of a window in the desktop's appearance: the style's own palette in the
// light appearance, a dark one in the dark appearance. Views read the semantic colours from
// it (primary = WindowText, accent = Highlight). Main thread only.
namespace AppPalette {

QPalette forAppearance(bool dark);

// Gives `window` the palette of the current appearance and follows DesktopSettings' changes
// while the window lives.
void follow(QWidget* window);

} // namespace AppPalette
