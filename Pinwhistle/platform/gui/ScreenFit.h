#pragma once

#include <QMargins>
#include <QRect>

class QScrollArea;
class QWidget;

// Keeping a decorated window, its window manager's frame included, on a screen's free area:
// the frame around it, the tallest client area that fits, where the client may go, and the
// scrolling box that shows a content taller than that. Main thread only.
namespace ScreenFit {

// The least frame a window is given room for: a title bar of up to 40 px above, borders of up
// to 8 px on the other sides.
inline constexpr QMargins assumedFrame{8, 40, 8, 8};

// The frame to leave room for around `window`: on each side the larger of what the window
// system reports and `assumedFrame`. The window manager's own frame is known only once it has
// framed a shown window; room made from it alone would move and resize a window just shown.
QMargins frameOf(const QWidget* window);

// The tallest client area whose frame fits in `area`'s height; never below 0.
int tallestClient(const QRect& area, const QMargins& frame);

// `client` moved as little as it takes for its frame to lie within `area`. Where the frame is
// taller (wider) than the area, its title bar (left edge) stays on it.
QRect keptWithin(const QRect& client, const QMargins& frame, const QRect& area);

// A frameless box showing `content` at the box's width over the content's own background,
// scrolling it vertically where the box is shorter (the bar shows as needed; never a
// horizontal one). The control that takes the keyboard focus inside it is scrolled into view.
QScrollArea* scrollingBox(QWidget* content, QWidget* parent = nullptr);

} // namespace ScreenFit
