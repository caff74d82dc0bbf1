/*
 * Paints a palette row and turns raw mouse events into hover and click callbacks, with subclasses
 * supplying the padding, the content height and the content's drawing. Selection is set from
 * outside through setSelected, while hover and press state come from the mouse handlers. Each
 * change of selection or hover stores the flag first and only then repaints and notifies, so
 * whoever reacts reads the new value. A small accessibility class reads the same flags and label
 * live instead of keeping copies.
 */
#include "palette/PaletteRow.h"

#include "palette/PaletteScale.h"
#include "palette/PaletteStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// A row is one button for accessibility, selected while it is the palette's selection.
class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(PaletteRow* row)
        : QAccessibleWidget(row, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<PaletteRow*>(widget())->isSelected();
        return state;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<PaletteRow*>(widget())->accessibleLabel();
        return QAccessibleWidget::text(t);
    }
    // With no children reported, a screen reader meets the row as one element, whatever widgets a
    // subclass puts inside.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// Qt offers objects of other classes here too; null leaves them to the other factories.
QAccessibleInterface* rowFactory(const QString&, QObject* object) {
    if (auto* row = qobject_cast<PaletteRow*>(object))
        return new RowAccessible(row);
    return nullptr;
}

} // namespace

PaletteRow::PaletteRow(QWidget* parent)
    : QWidget(parent) {
    // The static initializer runs once, at the first row built, so the factory is installed a
    // single time however many rows follow.
    static const bool installed = (QAccessible::installFactory(rowFactory), true);
    Q_UNUSED(installed);
    setAttribute(Qt::WA_Hover, false);
    // Without tracking, moves arrive only while a button is held, and hover would never start from
    // plain pointing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double PaletteRow::scale() const {
    return PaletteScale::environment(this);
}

void PaletteRow::setSelected(bool selected) {
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    // Runs before updateGeometry so that a subclass whose height depends on selection has adjusted
    // by the time the layout asks for sizeHint.
    selectionChanged();
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        // These bits say which states changed, not their new values; the value itself is read back
        // through RowAccessible::state.
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void PaletteRow::labelChanged() {
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QSize PaletteRow::sizeHint() const {
    const QMarginsF pad = padding();
    const double height = contentHeight() + pad.top() + pad.bottom();
    // Rounds up so fractional scaled lengths are not cut off: content of 20.7 with 6 above and
    // below gives 32.7, hence 33.
    return {int(std::ceil(pad.left() + pad.right())), int(std::ceil(height))};
}

QSize PaletteRow::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void PaletteRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_isSelected)
        painter.fillRect(rect(), PaletteStyle::accent(0.2));
    else if (m_isHovered)
        painter.fillRect(rect(), PaletteStyle::gray(0.1));
    const QMarginsF pad = padding();
    paintContent(painter, QRectF(rect()).marginsRemoved(pad));
}

void PaletteRow::setHovered(bool hovered) {
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    update();
    if (onHover)
        onHover(hovered);
}

// A row that comes to lie under a resting pointer (the list opening, filling or scrolling
// under it) is not hovered until the pointer moves: only a move of the user's counts.
void PaletteRow::enterEvent(QEnterEvent*) {}

void PaletteRow::mouseMoveEvent(QMouseEvent* event) {
    setHovered(true);
    QWidget::mouseMoveEvent(event);
}

void PaletteRow::leaveEvent(QEvent*) {
    setHovered(false);
}

void PaletteRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void PaletteRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared even when the release lands outside the row, so dragging off cancels the click and a
    // later release needs a new press.
    m_pressed = false;
    event->accept();
    if (rect().contains(event->position().toPoint()) && onClick)
        onClick();
}
