/*
 * Turns hover and active changes into an animated fill and hands mouse events to callbacks.
 * setActive and setHovered store a flag, then animateFill aims m_fill at the new fillOpacity() and
 * kicks the ticker; paintEvent reads the value for the ticker's current time, so the order flag,
 * target, kick matters. Assistive tools reach the same widget through an accessibility factory
 * that the constructor registers.
 */
#include "noteview/TitlebarSlot.h"

#include "noteview/DisplayScale.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double fillDuration = 0.12;

class SlotAccessible final : public QAccessibleWidget {
public:
    explicit SlotAccessible(TitlebarSlot* slot)
        : QAccessibleWidget(slot, QAccessible::Button) {}

    QStringList actionNames() const override {
        // Offered ahead of the base class's actions whether or not onAccessibilityPress is set;
        // without a callback doAction swallows the press and does not pass it on to the base
        // class.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        auto* slot = static_cast<TitlebarSlot*>(widget());
        if (name == pressAction()) {
            if (slot->onAccessibilityPress)
                slot->onAccessibilityPress();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* slotAccessibleFactory(const QString& className, QObject* object) {
    // Qt tries an object's class name and then those of its base classes, so a subclass of the
    // slot is matched too. Null lets Qt go on to other factories.
    if (className == QLatin1String("TitlebarSlot") && object && object->isWidgetType())
        return new SlotAccessible(static_cast<TitlebarSlot*>(object));
    return nullptr;
}

} // namespace

// m_fill starts from the opacity for isActive, so a slot built active begins at 0.10 instead of
// animating up to it. fillOpacity() reads m_isActive and m_isHovered, which must stay declared
// before m_fill.
TitlebarSlot::TitlebarSlot(Separator separator, std::optional<double> width, QColor ink,
                           bool isActive, QWidget* content, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_separator(separator)
    , m_width(width)
    , m_ink(ink)
    , m_isActive(isActive)
    , m_content(content)
    , m_fill(fillOpacity())
    , m_ticker(this, clock, [this](double now) { return m_fill.isRunning(now); }) {
    // The static's initialiser runs once per process, so later slots do not install the factory
    // again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(slotAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;

    auto* layout = new QHBoxLayout(this); // owned by this widget
    layout->setSpacing(0);
    const int padding = width ? 0 : 8;
    layout->setContentsMargins(padding, 0, padding, 0);
    if (content) {
        content->setParent(this);
        // Without this the content would take the presses that land on it and the slot's callbacks
        // would miss them.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(content, 0, Qt::AlignCenter);
    }
    // Rounded to whole points: a width of 27.5 becomes 28.
    if (width)
        setFixedWidth(int(std::lround(*width)));
    setSizePolicy(width ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void TitlebarSlot::setInk(const QColor& ink) {
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

void TitlebarSlot::setActive(bool active) {
    if (active == m_isActive)
        return;
    m_isActive = active;
    animateFill();
}

double TitlebarSlot::fillOpacity() const {
    return (m_isActive ? 0.10 : 0.0) + (m_isHovered ? 0.07 : 0.0);
}

double TitlebarSlot::displayedFillOpacity() const {
    return m_fill.value(m_ticker.now());
}

QRectF TitlebarSlot::hairlineRect(double displayScale) const {
    // At scale 2 a pixel is 0.5, so the trailing line of a slot 30 wide starts at x = 29.5. A
    // scale of zero or less counts as 1, which avoids a division by zero.
    const double pixel = 1.0 / (displayScale > 0 ? displayScale : 1.0);
    const double x = m_separator == Separator::leading ? 0.0 : width() - pixel;
    return QRectF(x, 0, pixel, height() - pixel);
}

void TitlebarSlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor fill = m_ink;
    // The ink's own alpha scales the fill: ink at 0.5 on an active, hovered slot gives 0.5 × 0.17
    // = 0.085.
    fill.setAlphaF(float(m_ink.alphaF() * displayedFillOpacity()));
    if (fill.alpha() > 0)
        painter.fillRect(rect(), fill);
    QColor line = m_ink;
    line.setAlphaF(float(m_ink.alphaF() * 0.12));
    painter.fillRect(hairlineRect(displayScale(painter)), line);
}

void TitlebarSlot::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void TitlebarSlot::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void TitlebarSlot::setHovered(bool hovered) {
    if (hovered == m_isHovered)
        return;
    // Stored before animateFill, which derives its target from it, and before the signal, so that
    // receivers calling isHovered() get the new state.
    m_isHovered = hovered;
    animateFill();
    emit hoveredChanged(hovered);
}

void TitlebarSlot::animateFill() {
    m_fill.animateTo(fillOpacity(), m_ticker.now(), fillDuration, TimingCurve::easeOut());
    m_ticker.kick();
}

void TitlebarSlot::mousePressEvent(QMouseEvent* event) {
    // A callback replaces the base handler, here and in the three handlers below. Without one,
    // QWidget ignores the event, so it can travel on to the parent.
    if (onPress)
        onPress(event);
    else
        QWidget::mousePressEvent(event);
}

void TitlebarSlot::mouseMoveEvent(QMouseEvent* event) {
    if (onMove)
        onMove(event);
    else
        QWidget::mouseMoveEvent(event);
}

void TitlebarSlot::mouseReleaseEvent(QMouseEvent* event) {
    if (onRelease)
        onRelease(event);
    else
        QWidget::mouseReleaseEvent(event);
}

void TitlebarSlot::mouseDoubleClickEvent(QMouseEvent* event) {
    if (onDoubleClick)
        onDoubleClick(event);
    else
        QWidget::mouseDoubleClickEvent(event);
}
