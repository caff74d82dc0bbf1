#pragma once

#include <QRectF>
#include <QWidget>

// A top-level window whose frame is read and set in window-system coordinates (origin at the
// bottom-left of the primary screen, y up): what the frame tweens move. The note panel is one.
class FramedWindow : public QWidget {
public:
    using QWidget::QWidget;

    virtual QRectF frame() const = 0;
    // Moves and resizes the window at once.
    virtual void setFrame(const QRectF& frame) = 0;
};
