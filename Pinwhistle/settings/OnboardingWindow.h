#pragma once

#include "settings/OnboardingServices.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The first-run window: shown unless onboarding is completed, 600 by 460 with a close button
// only, above normal windows, centred. Onboarding completes once, by "Let's Go" or by the user
// closing the window: "onboardingCompleted" is written, the window goes and `onComplete` runs.
// The app's own shutdown closes the window without completing. Main thread only.
class OnboardingWindow : public QObject {
    Q_OBJECT
public:
    explicit OnboardingWindow(OnboardingServices services = OnboardingServices(),
                              QObject* parent = nullptr);
    ~OnboardingWindow() override;

    // Assigned by the owner before show(); called once on completion.
    std::function<void()> onComplete;

    void show();
    // The window while it is shown; gone once onboarding completes.
    QWidget* window() const { return m_window; }
    bool isCompleting() const { return m_isCompleting; }

private:
    void complete();

    OnboardingServices m_services;
    QPointer<QWidget> m_window;
    bool m_isCompleting = false;
};
