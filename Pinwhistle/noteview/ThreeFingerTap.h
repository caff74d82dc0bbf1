#pragma once

#include <QObject>

#include <functional>

// A three-finger tap on a touchpad, as a value fed with touch counts and time stamps. It arms
// when exactly three fingers touch (a fourth or an armed tap changes nothing), and fires when a
// finger lifts leaving at most two, within 0.3 s of arming. Pure.
class ThreeFingerTap {
public:
    static constexpr double maximumDuration = 0.3; // seconds

    // `touching`: fingers on the pad after the event; `timestamp` in seconds.
    void touchesBegan(int touching, double timestamp);
    // True when this lift completes a tap.
    bool touchesEnded(int touching, double timestamp);
    void touchesCancelled() { m_armed = false; }

    bool isArmed() const { return m_armed; }

private:
    bool m_armed = false;
    double m_startTime = 0;
};

// Reports three-finger touchpad taps over a widget without taking its clicks: installed as an
// event filter, it reads only touch events from touchpads (touch screens and the mouse pass
// by). Touchpads deliver touches to X11 clients only where the driver passes them on; a middle
// click, which the touchpad driver makes of a three-finger tap by default, is handled by the
// widget itself.
class ThreeFingerTapCatcher : public QObject {
public:
    ThreeFingerTapCatcher(QWidget* widget, std::function<void()> onTap);

    std::function<void()> onTap;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ThreeFingerTap m_tap;
};
