/*
 * Supplies screen geometry from Qt and the placement rules built on it. QtScreens reads
 * QGuiApplication on every query and keeps no copy, so its answers match Qt's current state; its
 * connections exist just to announce changes. The lookups in DesktopScreens use the virtual
 * methods alone, so another subclass gets the same rules for its own screens.
 */
#include "platform/gui/DesktopScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

ScreenGeometry::Screen screenOfQt(const QScreen* screen) {
    const QRectF frame(screen->geometry());
    const QRectF visible(screen->availableGeometry());
    return {frame, visible.isEmpty() ? frame : visible};
}

class QtScreens final : public DesktopScreens {
public:
    QtScreens() {
        auto* app = qGuiApp;
        // Without an application there is nothing to connect to, and the connections are not made
        // later. system() builds its one instance on first use, so that use must come after the
        // application exists.
        if (!app)
            return;
        connect(app, &QGuiApplication::screenAdded, this, &QtScreens::follow);
        connect(app, &QGuiApplication::screenRemoved, this, &DesktopScreens::screensChanged);
        connect(app, &QGuiApplication::primaryScreenChanged, this,
                &DesktopScreens::screensChanged);
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
    }

    QList<ScreenGeometry::Screen> screens() const override {
        QList<ScreenGeometry::Screen> out;
        for (const QScreen* screen : QGuiApplication::screens())
            out.append(screenOfQt(screen));
        return out;
    }
    std::optional<ScreenGeometry::Screen> primary() const override {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screenOfQt(screen);
        return std::nullopt;
    }
    QPointF pointer() const override { return QCursor::pos(); }
    std::optional<ScreenGeometry::Screen> focusScreen() const override {
        const QWindow* focus = QGuiApplication::focusWindow();
        if (!focus || !focus->screen())
            return std::nullopt;
        return screenOfQt(focus->screen());
    }

private:
    void watch(QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &DesktopScreens::screensChanged);
        connect(screen, &QScreen::availableGeometryChanged, this,
                &DesktopScreens::screensChanged);
    }
    // A new screen needs its own geometry connections before it is announced. Those of a removed
    // screen vanish with its QScreen.
    void follow(QScreen* screen) {
        watch(screen);
        emit screensChanged();
    }
};

// An empty or inverted intersection counts as zero, so it cannot win in screenOf().
double area(const QRectF& rect) {
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

} // namespace

DesktopScreens& DesktopScreens::system() {
    static QtScreens screens;
    return screens;
}

std::optional<ScreenGeometry::Screen> DesktopScreens::mainScreen() const {
    if (auto focused = focusScreen())
        return focused;
    if (auto underPointer = screenAt(pointer()))
        return underPointer;
    return primary();
}

std::optional<ScreenGeometry::Screen> DesktopScreens::screenAt(const QPointF& point) const {
    // QRectF::contains() includes the edges, so a point on a shared border belongs to the earlier
    // screen: x = 1920 between two 1920-wide screens gives the first.
    for (const ScreenGeometry::Screen& screen : screens()) {
        if (screen.frame.contains(point))
            return screen;
    }
    return std::nullopt;
}

std::optional<ScreenGeometry::Screen> DesktopScreens::screenOf(const QRectF& frame) const {
    std::optional<ScreenGeometry::Screen> best;
    double bestArea = 0;
    for (const ScreenGeometry::Screen& screen : screens()) {
        const double overlap = area(screen.frame.intersected(frame));
        // The strict comparison leaves out screens that merely touch the frame and gives ties to
        // the earlier one. A 400x300 window at x = 1800 covers 36000 of a screen ending at 1920
        // and 84000 of the next, so the next wins.
        if (overlap > bestArea) {
            best = screen;
            bestArea = overlap;
        }
    }
    return best;
}

QRectF DesktopScreens::toWindowSystem(const QRectF& global) const {
    // The primary frame is read on each conversion, so a converted rectangle is valid just for the
    // layout of that moment.
    const std::optional<ScreenGeometry::Screen> main = primary();
    return main ? ScreenGeometry::toWindowSystem(global, main->frame) : global;
}

QRectF DesktopScreens::fromWindowSystem(const QRectF& frame) const {
    const std::optional<ScreenGeometry::Screen> main = primary();
    return main ? ScreenGeometry::fromWindowSystem(frame, main->frame) : frame;
}
