#pragma once

#include <QList>

#include <optional>

class QWidget;

// The app's own ordinary windows (About box, cheat sheet, Preferences, onboarding) float at
// the raised level 101, above normal windows. While the updater has an alert or an update on
// screen they are lowered to the normal level and raised again afterwards; calls nest.
// Only windows at exactly level 101 are lowered: note panels, the palette and the trigger
// widget use other levels and are never touched. Main thread only.
namespace RaisedWindows {

inline constexpr int normalLevel = 0;
inline constexpr int raisedLevel = 101;

// A window's level as the app set it (normal unless set); any level above normal keeps the
// window above normal windows.
int level(const QWidget* window);
void setLevel(QWidget* window, int level);

// Adds one to the depth and lowers every visible window of the list (none: every top-level
// window of the app) that is at the raised level, remembering it without keeping it alive.
void lower(const std::optional<QList<QWidget*>>& windows = std::nullopt);
// Nothing at depth 0; otherwise one less, and at 0 every remembered window that still
// exists, is visible and is still at the normal level is raised again and forgotten.
void restore();
int depth();

} // namespace RaisedWindows
