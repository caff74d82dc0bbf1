#pragma once

#include "settings/Easing.h"
#include "settings/OnboardingServices.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>

class AccessibilityStepView;
class CapsuleButton;
class DesktopSettings;
class FolderStepView;
class RepaintTicker;
class QShortcut;

// The welcome step: the app's icon in a warm glow, its name, the tagline between two
// hand-drawn marks and "Click!" (Return presses it); each comes in a little after the last.
class WelcomeStepView : public QWidget {
    Q_OBJECT
public:
    WelcomeStepView(Clock& clock, bool dark, bool reduceMotion, std::function<void()> onNext,
                    QWidget* parent = nullptr);

    CapsuleButton* clickButton() const { return m_click; }
    // The elements from top to bottom, each with its entrance.
    QList<QWidget*> elements() const { return m_elements; }
    // The emphasis mark, empty when "click.svg" is missing or unreadable.
    static const QImage& clickMark();

private:
    CapsuleButton* m_click = nullptr;
    QList<QWidget*> m_elements;
};

// The whole content of the onboarding window, 600 by 460: a colour gradient that zooms and
// turns with each step and slowly swings its axis, the dot field behind the welcome step, the
// current step and three page dots. The step only moves forward: welcome, Accessibility,
// notes folder; the last step's "Let's Go" calls `onComplete`.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 600;
    static constexpr int viewHeight = 460;
    static constexpr int bottomCornerRadius = 16;
    static constexpr Clock::Milliseconds frameInterval{1000 / 30};

    OnboardingView(OnboardingServices services, std::function<void()> onComplete,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    int step() const { return m_step; }
    QWidget* currentStepView() const { return m_current; }

    // The backdrop as it is drawn at t.
    struct Backdrop {
        std::array<QColor, 3> colors;
        double scale = 1;
        double hueDegrees = 0;
        double axis = 0;
        double dotsOpacity = 1;
    };
    Backdrop backdropAt(double t) const;
    bool isMoving() const;
    bool isDark() const;
    bool reduceMotion() const;

    QSize sizeHint() const override { return QSize(viewWidth, viewHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setStep(int step);
    void showStep();
    void followDesktop();

    OnboardingServices m_services;
    Clock& m_clock;
    DesktopSettings& m_desktop;
    std::function<void()> m_onComplete;
    int m_step = 0;
    bool m_swingStarted = false;
    double m_shownAt = 0;
    Tween m_scale = Tween::still(1);
    Tween m_hue = Tween::still(0);
    Tween m_dots = Tween::still(1);
    QWidget* m_current = nullptr;
    RepaintTicker* m_ticker = nullptr;
};
