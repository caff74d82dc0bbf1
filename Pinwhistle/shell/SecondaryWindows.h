#pragma once

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class AboutMusic;
class AccessibilityPermission;
class DesktopScreens;
class OnboardingWindow;
class PreferencesWindowController;
class QWidget;
class SoundPlayer;
class UpdateSession;

// The app's ordinary windows: the About box, the keyboard-shortcut cheat sheet, Preferences
// and the first-run onboarding. Each is made on the first request and again after the user
// closed it; one that is open is only brought forward. All float above normal windows at the
// raised level, so that an update alert can lower them; each fits on the primary screen's free
// area with its window manager's frame, a content taller than that scrolling inside it. Main
// thread only.
class SecondaryWindows : public QObject {
    Q_OBJECT
public:
    static inline const QString aboutTitle = QStringLiteral("About Pinwhistle");
    static inline const QString cheatSheetTitle = QStringLiteral("Keyboard Shortcuts");

    struct Services {
        Clock* clock = nullptr;                           // the system clock when none
        SoundPlayer* sounds = nullptr;                    // the system's player when none
        UpdateSession* updates = nullptr;                 // none: no update checks from the box
        AccessibilityPermission* accessibility = nullptr; // the platform's answer when none
        NotificationCenter* notifications = nullptr;      // the default centre when none
        DesktopScreens* screens = nullptr;                // the system's screens when none
    };

    explicit SecondaryWindows(Services services, QObject* parent = nullptr);
    ~SecondaryWindows() override;

    // An open box is brought forward and given the keyboard; otherwise a new one is made,
    // given the keyboard and its music started unless "aboutMusicMuted". Closing the box
    // stops the music.
    void showAbout();
    // An open sheet is only brought forward (the active window stays active); otherwise a new
    // one is made and activated.
    void showCheatSheet();
    // As the cheat sheet, for the Preferences window.
    void openPreferences();
    // At start-up: the onboarding window unless "onboardingCompleted"; `onComplete` runs once
    // when the user finishes or closes it.
    void showOnboardingIfNeeded(std::function<void()> onComplete);

    QWidget* aboutWindow() const { return m_aboutWindow.get(); }
    AboutMusic* aboutMusic() const { return m_aboutMusic.get(); }
    QWidget* cheatSheetWindow() const { return m_cheatSheetWindow.get(); }
    PreferencesWindowController* preferencesController() const {
        return m_preferencesController.get();
    }
    OnboardingWindow* onboardingWindow() const { return m_onboardingWindow.get(); }

    // The origin that centres a window's `size` in `area`, each coordinate rounded to the
    // nearest whole pixel (halves away from zero); never above the area's top, so that a
    // window taller than the screen keeps its title bar on it.
    static QPoint centredOrigin(const QSize& size, const QRectF& area);
    // Where a client area of `size` goes in `area`: centred, then moved as little as it takes
    // for its `frame` (the title bar first) to be on the area too.
    static QRect placement(const QSize& size, const QMargins& frame, const QRectF& area);

private:
    // Centres the window on the primary screen's free area, raises it above normal windows.
    void place(QWidget* window) const;
    // Puts `content` into `window` edge to edge at the content's size, or as tall as fits on
    // the primary screen's free area with the content scrolling.
    void host(QWidget* window, QWidget* content) const;
    static void activate(QWidget* window);
    static void bringForward(QWidget* window);

    Services m_services;
    Clock& m_clock;
    DesktopScreens& m_screens;

    std::unique_ptr<QWidget> m_aboutWindow;
    std::unique_ptr<AboutMusic> m_aboutMusic;
    std::unique_ptr<QWidget> m_cheatSheetWindow;
    std::unique_ptr<PreferencesWindowController> m_preferencesController;
    std::unique_ptr<OnboardingWindow> m_onboardingWindow;
};
