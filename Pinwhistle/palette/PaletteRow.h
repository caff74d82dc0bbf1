#pragma once

#include <QMarginsF>
#include <QWidget>

#include <functional>

class QPainter;

// What every row of the palette's lists shares: its padding around the content, the fill
// behind it (the accent at 0.2 while selected, else gray at 0.1 while the pointer is over it),
// the "pointer is over me" flag it reports through onHover (set once the pointer moves over
// it), the click the list acts on, and
// one accessibility element, a button whose name is the row's label. A row only draws and
// reports; what hover and clicks do to the selection is the list's business. Lengths follow
// the palette's size step.
class PaletteRow : public QWidget {
    Q_OBJECT
public:
    explicit PaletteRow(QWidget* parent = nullptr);

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_isHovered; }

    // The words a screen reader speaks for the row.
    virtual QString accessibleLabel() const = 0;

    // After the row set its flag to the same value.
    std::function<void(bool)> onHover;
    std::function<void()> onClick;

    double scale() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    // The content's height at the current scale.
    virtual double contentHeight() const = 0;
    virtual QMarginsF padding() const = 0;
    virtual void paintContent(QPainter& painter, const QRectF& content) = 0;
    virtual void selectionChanged() {}
    // Keeps the accessible name in step with the row's values.
    void labelChanged();

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);

    bool m_isSelected = false;
    bool m_isHovered = false;
    bool m_pressed = false;
};
