#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

class QWidget;

// Repaints a widget at a fixed rate while it is on screen and its picture moves: an animated
// view draws each frame as a function of the clock's time, and this only says when to draw.
// The timer stops when the widget is hidden or `moving` answers false; call refresh() when
// what `moving` depends on changes.
class RepaintTicker : public QObject {
    Q_OBJECT
public:
    RepaintTicker(QWidget* widget, Clock& clock, Clock::Milliseconds interval,
                  std::function<bool()> moving);
    ~RepaintTicker() override;

    void refresh();
    bool isRunning() const;
    // Repaints only this part of the widget; empty means all of it.
    void setArea(const QRect& area);

    static constexpr Clock::Milliseconds displayFrame{16};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();

    QWidget* m_widget;
    std::function<bool()> m_moving;
    Clock::Milliseconds m_interval;
    std::unique_ptr<Clock::Timer> m_timer;
    QRect m_area;
};
