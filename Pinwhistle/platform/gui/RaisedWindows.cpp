/*
 * Records each window's level as a property on the widget and mirrors it to the stays-on-top flag.
 * Lowering and restoring share one process-wide depth count and list of lowered windows, so with
 * nested pairs only the outermost restore raises them again. Each lower() therefore needs its own
 * restore().
 */
#include "platform/gui/RaisedWindows.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace RaisedWindows {
namespace {

constexpr const char* levelProperty = "pinwhistleWindowLevel";

struct State {
    int depth = 0;
    QList<QPointer<QWidget>> lowered;
};

State& state() {
    static State s;
    return s;
}

// The flag goes through the native window, which changes the window manager's "above" state
// in place; QWidget::setWindowFlags would hide the window to change it.
void applyAbove(QWidget* window, bool above) {
    // Without a native window there is nothing on screen to hide, so the widget's own flag is set
    // and applies once the window is created.
    if (QWindow* handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, above);
    else
        window->setWindowFlag(Qt::WindowStaysOnTopHint, above);
}

} // namespace

int level(const QWidget* window) {
    const QVariant value = window ? window->property(levelProperty) : QVariant();
    return value.isValid() ? value.toInt() : normalLevel;
}

void setLevel(QWidget* window, int newLevel) {
    if (!window)
        return;
    window->setProperty(levelProperty, newLevel);
    applyAbove(window, newLevel > normalLevel);
}

void lower(const std::optional<QList<QWidget*>>& windows) {
    State& s = state();
    ++s.depth;
    const QList<QWidget*> candidates = windows ? *windows : QApplication::topLevelWidgets();
    for (QWidget* window : candidates) {
        // A nested call finds the windows lowered earlier already at 0 and skips them, so it adds
        // only those raised or shown since.
        if (window && window->isVisible() && level(window) == raisedLevel) {
            setLevel(window, normalLevel);
            s.lowered << QPointer<QWidget>(window);
        }
    }
}

void restore() {
    State& s = state();
    if (s.depth == 0)
        return;
    if (--s.depth > 0)
        return;
    for (const QPointer<QWidget>& window : std::as_const(s.lowered)) {
        if (window && window->isVisible() && level(window) == normalLevel)
            setLevel(window, raisedLevel);
    }
    s.lowered.clear();
}

int depth() {
    return state().depth;
}

} // namespace RaisedWindows
