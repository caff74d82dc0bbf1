/*
 * Recognises a quick three-finger tap on a touchpad: the catcher filters its widget's touch
 * events, counts the fingers still down and passes count and time to the tap state, which decides
 * on a lift whether the callback runs.
 */
#include "noteview/ThreeFingerTap.h"

#include <QInputDevice>
#include <QTouchEvent>
#include <QWidget>

void ThreeFingerTap::touchesBegan(int touching, double timestamp) {
    if (touching == 3 && !m_armed) {
        m_armed = true;
        m_startTime = timestamp;
    }
}

// With three or more fingers still down the tap stays armed; the first lift leaving two or fewer
// disarms it, so the remaining lifts report nothing.
bool ThreeFingerTap::touchesEnded(int touching, double timestamp) {
    if (!m_armed || touching > 2)
        return false;
    m_armed = false;
    return timestamp - m_startTime < maximumDuration;
}

ThreeFingerTapCatcher::ThreeFingerTapCatcher(QWidget* widget, std::function<void()> tap)
    : QObject(widget)
    , onTap(std::move(tap)) {
    widget->setAttribute(Qt::WA_AcceptTouchEvents);
    widget->installEventFilter(this);
}

bool ThreeFingerTapCatcher::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::TouchBegin && type != QEvent::TouchUpdate && type != QEvent::TouchEnd &&
        type != QEvent::TouchCancel)
        return QObject::eventFilter(watched, event);
    auto* touch = static_cast<QTouchEvent*>(event);
    if (!touch->device() || touch->device()->type() != QInputDevice::DeviceType::TouchPad)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::TouchCancel) {
        m_tap.touchesCancelled();
        return true;
    }
    // A lifting finger is still listed, as Released: one of three lifting gives touching 2 and
    // lifted true.
    int touching = 0;
    bool lifted = false;
    for (const QEventPoint& point : touch->points()) {
        if (point.state() == QEventPoint::Released)
            lifted = true;
        else
            ++touching;
    }
    // Qt stamps milliseconds, so 250 becomes 0.25.
    const double seconds = double(touch->timestamp()) / 1000.0;
    if (!lifted)
        m_tap.touchesBegan(touching, seconds);
    else if (m_tap.touchesEnded(touching, seconds) && onTap)
        onTap();
    // Accepted, so that the pad's later touches reach this filter too.
    event->accept();
    return true;
}
