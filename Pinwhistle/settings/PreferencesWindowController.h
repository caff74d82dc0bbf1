#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AccessibilityPermission;
class DesktopScreens;
class PreferencesPage;
class QAction;
class QActionGroup;
class QGraphicsOpacityEffect;
class QScrollArea;
class QToolBar;
class QWidget;
class UpdateSession;

// What the tabs need of the app around them; the defaults are the real services.
struct PreferencesServices {
    // The app delegate's update session; none: the update switch reads on and changes nothing.
    UpdateSession* updates = nullptr;
    // Whether the global hotkeys can work; none: the platform's own answer.
    AccessibilityPermission* accessibility = nullptr;
    Clock* clock = nullptr; // the system clock when none
    // Where the window may go; none: the system's screens.
    DesktopScreens* screens = nullptr;
};

// The "Settings" window: a toolbar of four tabs (General, Appearance, Editor, Hotkeys) over
// the selected tab's page, the only page in the window. The window is exactly as tall as the
// page wants, with its top edge kept: fitted when a tab is chosen (an animated resize, then a
// short fade-in while on screen) and whenever the page's content changes its size. A page
// taller than its screen's free area less the window's frame gets a window as tall as fits,
// moved up where its bottom would leave the area, and scrolls inside it. The last chosen tab is
// remembered in "preferencesSelectedTab". Main thread only.
class PreferencesWindowController : public QObject {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("PinwhistlePreferences");
    static inline const QString toolbarIdentifier = QStringLiteral("PinwhistlePreferencesToolbar");
    static constexpr int initialContentHeight = 400;
    static constexpr double resizeSeconds = 0.2;
    static constexpr double fadeSeconds = 0.12;

    struct Tab {
        QString id;
        QString label;
        QString symbol;
        PreferencesPage* controller; // owned by the window
    };

    explicit PreferencesWindowController(PreferencesServices services = {});
    // A window over other pages, for tests of the window itself.
    PreferencesWindowController(std::vector<Tab> tabs, Clock& clock,
                                DesktopScreens* screens = nullptr);
    ~PreferencesWindowController() override;

    // Not released when closed; the caller shows it.
    QWidget* window() const;
    QToolBar* toolbar() const { return m_toolbar; }
    const std::vector<Tab>& tabs() const { return m_tabs; }
    int selectedIndex() const { return m_selectedIndex; }
    bool isSwitching() const { return m_isSwitching; }
    // The height of the area below the toolbar, which the selected page fills.
    int contentHeight() const;
    // The box the pages show in; it scrolls a page taller than the window.
    QScrollArea* scrollBox() const { return m_box; }

    void toolbarItemClicked(QAction* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tween;

    void build();
    void refreshIcons();
    void select(int index, bool animated);
    std::optional<QRect> frame(int fittingContentHeight) const;
    std::optional<QRect> availableArea() const;
    void showScrolling(int pageHeight, bool scrolls);
    void fitWindowToSelectedTab();
    int targetHeight(int index) const;
    void setFrame(const QRect& frame);
    void animateResize(const QRect& target, std::function<void()> completion);
    void fadeIn(QWidget* page, std::function<void()> completion);
    void tick();

    Clock& m_clock;
    DesktopScreens& m_screens;
    std::unique_ptr<QWidget> m_window;
    QScrollArea* m_box = nullptr;
    QWidget* m_content = nullptr;
    QToolBar* m_toolbar = nullptr;
    QActionGroup* m_actions = nullptr;
    std::vector<Tab> m_tabs;
    int m_selectedIndex = -1;
    bool m_isSwitching = false;
    // The page whose size changes re-fit the window; replaced on every switch.
    QPointer<QWidget> m_heightObservation;
    bool m_refitQueued = false;

    std::unique_ptr<Tween> m_resize;
    std::unique_ptr<Tween> m_fade;
    QPointer<QGraphicsOpacityEffect> m_fadeEffect;
    std::unique_ptr<Clock::Timer> m_frameTimer;
};
