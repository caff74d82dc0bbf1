#include "platform/gui/WindowServices.h"

#include "platform/gui/FakeWindowServices.h"
#include "platform/gui/X11WindowServices.h"

#include <QGuiApplication>
#include <QWidget>

#include <cmath>

std::unique_ptr<WindowServices> WindowServices::create(QObject* parent) {
    if (auto x11 = X11WindowServices::create(parent))
        return x11;
    return std::make_unique<FakeWindowServices>(parent);
}

QWindow* WindowServices::windowOf(QWidget* widget) {
    if (!widget)
        return nullptr;
    widget->winId();
    return widget->windowHandle();
}

void WindowServices::showInactive(QWindow* window) {
    // Qt reads the property when it maps the window (a user time of 0 then tells the window
    // manager not to focus it); a widget's attribute is kept in step while it shows.
    QWidget* widget = QWidget::find(window->winId());
    const bool attribute = widget && widget->testAttribute(Qt::WA_ShowWithoutActivating);
    const QVariant property = window->property("_q_showWithoutActivating");
    if (widget)
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setProperty("_q_showWithoutActivating", true);
    if (widget)
        widget->show();
    else
        window->show();
    window->setProperty("_q_showWithoutActivating", property);
    if (widget)
        widget->setAttribute(Qt::WA_ShowWithoutActivating, attribute);
}

QRegion WindowServices::roundedRectShape(const QSize& size, qreal radius) {
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    const qreal r = std::clamp(radius, qreal(0), qreal(std::min(w, h)) / 2);
    // How far in the arc is on a row `row` rows away from the nearer edge, judged at the row's
    // centre.
    auto rowInset = [r](int row) {
        const qreal dy = r - (row + 0.5);
        if (dy <= 0)
            return 0;
        return int(std::lround(r - std::sqrt(std::max(qreal(0), r * r - dy * dy))));
    };
    QRegion region;
    int bandTop = 0;
    int bandInset = rowInset(0);
    for (int y = 1; y <= h; ++y) {
        const int in = y < h ? rowInset(std::min(y, h - 1 - y)) : -1;
        if (in == bandInset)
            continue;
        if (w - 2 * bandInset > 0)
            region += QRect(bandInset, bandTop, w - 2 * bandInset, y - bandTop);
        bandTop = y;
        bandInset = in;
    }
    return region;
}
