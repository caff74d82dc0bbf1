/*
 * Derives a grey fill from the appearance, the window's activity and the desktop's settings, and
 * paints it. paint() asks fillColor() afresh on each call, so no colour is cached and a change
 * shows at the next repaint; the view's connections and its changeEvent schedule such repaints.
 * The compositor query is a single function shared by all instances.
 */
#include "noteview/VisualEffectBlur.h"

#include "platform/Appearance.h"
#include "platform/gui/DesktopSettings.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

VisualEffectBlur::CompositorQuery& compositorQuery() {
    // Built on first use, and returned by reference so that setCompositorQuery can swap it in
    // place.
    static VisualEffectBlur::CompositorQuery query;
    return query;
}

} // namespace

bool VisualEffectBlur::isDark() const {
    if (appearance)
        return *appearance == Appearance::dark;
    // The leading :: is needed: inside this struct, plain Appearance means the nested enum.
    return ::Appearance::isDark();
}

bool VisualEffectBlur::isTranslucent(bool windowIsActive) const {
    const bool live =
        state == State::active || (state == State::followsWindowActiveState && windowIsActive);
    // The compositor query comes last and runs only when the other two conditions already hold.
    return live && !DesktopSettings::current().reduceTransparency() && compositorRunning();
}

QColor VisualEffectBlur::fillColor(bool windowIsActive) const {
    const double grey = isDark() ? 0.15 : 0.95;
    return QColor::fromRgbF(float(grey), float(grey), float(grey),
                            isTranslucent(windowIsActive) ? float(translucentAlpha) : 1.0f);
}

void VisualEffectBlur::paint(QPainter& painter, const QRectF& rect, bool windowIsActive) const {
    const QColor fill = fillColor(windowIsActive);
    if (cornerRadius && *cornerRadius > 0) {
        QPainterPath path;
        path.addRoundedRect(rect, *cornerRadius, *cornerRadius);
        // Keeps the antialiasing hint from leaking into what the caller draws next.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, fill);
        painter.restore();
    } else {
        painter.fillRect(rect, fill);
    }
}

VisualEffectBlur::CompositorQuery VisualEffectBlur::setCompositorQuery(CompositorQuery query) {
    return std::exchange(compositorQuery(), std::move(query));
}

bool VisualEffectBlur::compositorRunning() {
    const CompositorQuery& query = compositorQuery();
    return query && query();
}

VisualEffectBlurView::VisualEffectBlurView(VisualEffectBlur blur, QWidget* parent)
    : QWidget(parent)
    , m_blur(std::move(blur)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    DesktopSettings& desktop = DesktopSettings::current();
    // With this as the context object, the connections end when the view is destroyed.
    connect(&desktop, &DesktopSettings::darkChanged, this, [this] { update(); });
    connect(&desktop, &DesktopSettings::reduceTransparencyChanged, this, [this] { update(); });
}

void VisualEffectBlurView::setBlur(const VisualEffectBlur& blur) {
    m_blur = blur;
    update();
}

void VisualEffectBlurView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_blur.paint(painter, rect(), isActiveWindow());
}

void VisualEffectBlurView::changeEvent(QEvent* event) {
    // The fill depends on isActiveWindow() at paint time, so gaining or losing activation needs a
    // repaint.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}
