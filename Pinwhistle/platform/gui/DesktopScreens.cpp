#include "platform/gui/DesktopScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

class QtScreens final : public DesktopScreens {
public:
    QList<ScreenGeometry::Screen> screens() const override {
        QList<ScreenGeometry::Screen> out;
        for (const QScreen* screen : QGuiApplication::screens())
            out.append(of(screen));
        return out;
    }
    std::optional<ScreenGeometry::Screen> primary() const override {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return of(screen);
        return std::nullopt;
    }
    QPointF pointer() const override { return QCursor::pos(); }

private:
    static ScreenGeometry::Screen of(const QScreen* screen) {
        return {QRectF(screen->geometry()), QRectF(screen->availableGeometry())};
    }
};

double area(const QRectF& rect) {
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

} // namespace

DesktopScreens& DesktopScreens::system() {
    static QtScreens screens;
    return screens;
}

std::optional<ScreenGeometry::Screen> DesktopScreens::screenAt(const QPointF& point) const {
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
        if (overlap > bestArea) {
            best = screen;
            bestArea = overlap;
        }
    }
    return best;
}

QRectF DesktopScreens::toWindowSystem(const QRectF& global) const {
    const std::optional<ScreenGeometry::Screen> main = primary();
    return main ? ScreenGeometry::toWindowSystem(global, main->frame) : global;
}

QRectF DesktopScreens::fromWindowSystem(const QRectF& frame) const {
    const std::optional<ScreenGeometry::Screen> main = primary();
    return main ? ScreenGeometry::fromWindowSystem(frame, main->frame) : frame;
}
