#pragma once

#include "noteview/Animation.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "windows/FramedWindow.h"
#include "windows/WindowAnimator.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopScreens;
class GlobalClickMonitor;
class QLabel;
class QMenu;
class TriggerDotView;
class WindowServices;

// The trigger's window: a frameless tool window of 56 × 28 that never takes the focus, filled
// with the window material and the accent colour at 0.85 in a rounded rectangle (rounded by a
// shape mask where no compositor runs), with the dot grid over it.
class TriggerPanel : public FramedWindow {
public:
    static constexpr QSize size{56, 28};
    static constexpr double cornerRadius = 8;

    TriggerPanel(WindowServices& services, DesktopScreens& screens, Clock& clock);

    // In window-system coordinates (y up).
    QRectF frame() const override;
    void setFrame(const QRectF& frame) override;

    TriggerDotView* dotView() const { return m_dotView; }
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    // Rounds the window by a mask exactly while no compositor runs.
    void updateShape();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WindowServices& m_services;
    DesktopScreens& m_screens;
    TriggerDotView* m_dotView; // a child
    QColor m_tint;
};

// The small floating widget above every window on every desktop: a click runs the stored
// "triggerAction" (the ringing note while a reminder rings), a Ctrl+click or middle click the
// "triggerDoubleAction", the wheel collapses or expands, a drag moves it and the end of the
// drag stores its origin, a right press opens its menu, and dropped text becomes a note. It
// knows nothing of notes: it reports each intent through the callbacks the app shell sets, and
// asks the shell whether notes float on top and are hidden. Origins are stored in window-system
// coordinates (y up, as every stored frame). Animations run on the clock. Main thread only.
class TriggerWidget : public QObject {
    Q_OBJECT
public:
    struct Services {
        WindowServices* windows = nullptr;           // required
        DesktopScreens* screens = nullptr;           // required
        Clock* clock = nullptr;                      // Clock::system() when none
        NotificationCenter* notifications = nullptr; // the default center when none
    };

    // The ids "triggerAction" and "triggerDoubleAction" hold, and their labels.
    static const QStringList& actions();
    static const QStringList& actionNames();

    static constexpr double margin = 20; // from the main screen's top right
    static constexpr double bounceGrowDuration = 0.18;
    static constexpr double bounceSettleDuration = 0.12;
    static constexpr double bounceStartScale = 0.3;
    static constexpr double bouncePeakScale = 1.06;
    static constexpr double fadeDuration = 0.15;
    static constexpr double tintAlpha = 0.85;
    static constexpr double noNotesPopoverSeconds = 3;

    // `frame` scaled about its centre.
    static QRectF scaledAbout(const QRectF& frame, double scale);

    explicit TriggerWidget(Services services, QObject* parent = nullptr);
    ~TriggerWidget() override;

    std::function<void()> onToggle;
    std::function<void()> onNewNote;
    std::function<void()> onPasteNote;
    std::function<void()> onSearch;
    std::function<void()> onBrowse;
    std::function<void()> onFloatToggle;
    std::function<void()> onScrollUp;
    std::function<void()> onScrollDown;
    std::function<bool()> isFloating;
    std::function<bool()> isHidden;
    std::function<void()> onAlarmClick;
    std::function<void(const QString&)> onDropText;

    bool isVisible() const;
    // Builds the window on first use, puts it where it belongs and bounces it in; cancels a
    // fade-out that has not ended.
    void show();
    // Fades out and hides; the window stays for the next show().
    void hide();

    void executePrimaryAction();
    void executeAction(const QString& id);
    void setAlarmActive(bool active) { m_isAlarmActive = active; }
    bool isAlarmActive() const { return m_isAlarmActive; }
    void pulseForAlarm();
    void showNoNotesPopover();
    void showFirstRunHint();
    // A transient bubble below the widget: a symbol and one line of text, closed after
    // `dismissAfter` seconds when given, and by any left press. It takes neither the focus
    // nor the pointer.
    void showInfoPopover(const QString& symbol, const QString& text,
                         std::optional<double> dismissAfter);
    void animateDots(bool hiding);
    void animateCollapse(bool collapsing);
    // The menu at a point of the window.
    void showContextMenu(QPointF at);

    void menuNewNote();
    void menuPasteNote();
    void menuBrowse();
    void menuToggleVisibility();
    void menuFloat();

    // Where the window goes: the stored origin when both are stored (kept on screen), else
    // the default corner of the main screen.
    void restorePosition();
    // Moves the window to the default corner when it overlaps no screen's visible part; the
    // stored origin stays.
    void clampOntoVisibleScreen();

    TriggerPanel* panel() const { return m_panel.get(); }
    TriggerDotView* dotView() const;
    QMenu* contextMenu() const { return m_menu.get(); }
    QWidget* infoPopover() const { return m_popover; }
    // The window's origin in window-system coordinates (y up).
    QPointF origin() const;
    bool isAnimating() const;

private:
    void setupPanel();
    void subscribeToScreenChanges();
    void subscribeToAccentChanges();
    void applyAccentTint();
    void setOrigin(const QPointF& origin);
    std::optional<QPointF> defaultOrigin() const;
    void animateBounceIn();
    // The frame the window has at rest: the bounce's target while it bounces in.
    QRectF restingFrame() const;
    // Puts a bouncing window at its target at once.
    void endBounce();
    void closeInfoPopover();

    WindowServices& m_windows;
    DesktopScreens& m_screens;
    Clock& m_clock;
    NotificationCenter& m_notifications;
    bool m_isAlarmActive = false;
    std::unique_ptr<TriggerPanel> m_panel;
    std::unique_ptr<QMenu> m_menu;
    QPointer<QWidget> m_popover;
    std::unique_ptr<GlobalClickMonitor> m_clickMonitor;
    NotificationCenter::Token m_accentObserver;
    QMetaObject::Connection m_screenObserver;

    WindowAnimator m_animator;
    std::optional<QRectF> m_bounceTarget; // window-system coordinates, while bouncing in
};
