#pragma once

#include "settings/Easing.h"
#include "settings/OnboardingServices.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AccessibilityPermission;
class GrantedBadge;
class ProminentButton;
class PlainTextButton;
class PrefText;
class QShortcut;

// The onboarding's second step: global shortcuts need the Accessibility permission. It sends
// the user to the desktop's settings, taking the onboarding window down from its raised level
// meanwhile, polls the trust once a second while on screen and switches to its granted look
// (raising the window again) as soon as the permission is there.
class AccessibilityStepView : public QWidget {
    Q_OBJECT
public:
    static constexpr Clock::Milliseconds pollInterval{1000};
    static constexpr double crossFade = 0.45;

    AccessibilityStepView(const OnboardingServices& services, bool dark, bool reduceMotion,
                          std::function<void()> onContinue, QWidget* parent = nullptr);
    ~AccessibilityStepView() override;

    bool accessibilityGranted() const { return m_granted; }
    // How far the granted icon has replaced the other one, at the clock's time.
    double grantedIconOpacity() const;
    void setDark(bool dark);
    void setReduceMotion(bool reduce);

    // The window this step took down, shared by every instance; raised again when trust comes.
    static QPointer<QWidget>& loweredWindow();

    ProminentButton* openSettingsButton() const { return m_openSettings; }
    PlainTextButton* skipButton() const { return m_skip; }
    ProminentButton* continueButton() const { return m_continue; }
    GrantedBadge* badge() const { return m_badge; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void openSettings();
    void poll();
    void applyLook();
    void applyColors();

    Clock& m_clock;
    bool m_dark;
    bool m_reduceMotion;
    std::function<void()> m_onContinue;
    AccessibilityPermission* m_permission;
    bool m_granted;
    Tween m_iconFade;

    QWidget* m_icon = nullptr;
    PrefText* m_heading = nullptr;
    QWidget* m_notGrantedPart = nullptr;
    QWidget* m_grantedPart = nullptr;
    PrefText* m_explanation = nullptr;
    ProminentButton* m_openSettings = nullptr;
    PlainTextButton* m_skip = nullptr;
    GrantedBadge* m_badge = nullptr;
    ProminentButton* m_continue = nullptr;
    QShortcut* m_returnKey = nullptr;
    QShortcut* m_enterKey = nullptr;
    std::unique_ptr<Clock::Timer> m_pollTimer;
    std::unique_ptr<Clock::Timer> m_fadeTimer;
};
