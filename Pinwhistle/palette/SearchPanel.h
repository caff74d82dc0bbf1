#pragma once

#include <QPoint>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class DesktopScreens;

// The command palette's window: one frameless tool window above the others, on every desktop,
// out of the taskbar, with round corners (transparent with a compositor, cut by a mask
// without). Its frame is set only through setFrame(), in window-system coordinates, which
// keeps the height within the palette's range for the size step in force.
class SearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit SearchPanel(DesktopScreens& screens);

    // The developer harness's switch, read once: the panel then takes any height.
    static bool bypassesClamp();

    // In window-system coordinates (origin at the primary screen's bottom-left, y up).
    QRectF frame() const;
    // The height clamped (unless bypassesClamp()) under the given top edge, then applied.
    void setFrame(const QRectF& frame);
    void setFrameOrigin(const QPointF& origin);
    // The global top-left corner setFrame() last gave the panel: the window manager reports
    // that position late, and it is never a move by the user.
    std::optional<QPoint> lastPlacedPosition() const { return m_lastPlaced; }

    // Round corners come from a mask when nothing can make them transparent.
    void setCompositing(bool compositing);

    std::function<void()> onMoved;
    // The panel lost the keyboard focus to another window, or got it.
    std::function<void()> onResignKey;
    std::function<void()> onBecomeKey;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateMask();

    DesktopScreens& m_screens;
    std::optional<QPoint> m_lastPlaced;
    bool m_compositing = false;
};
