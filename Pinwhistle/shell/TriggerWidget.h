#pragma once

#include "noteview/Animation.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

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
class TriggerPanel : public QWidget {
public:
    static constexpr QSize size{56, 28};
    static constexpr double cornerRadius = 8;

    TriggerPanel(WindowServices& services, Clock& clock);

    TriggerDotView* dotView() const { return m_dotView; }
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    // The window's alpha as the animations set it; the window system shows it only while a
    // compositor runs, so it is given to the window only then.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    // Rounds the window by a mask exactly while no compositor runs.
    void updateShape();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WindowServices& m_services;
    TriggerDotView* m_dotView; // a child
    QColor m_tint;
    double m_opacity = 1;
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
    static constexpr Clock::Milliseconds frameInterval{16};
    static constexpr double noNotesPopoverSeconds = 3;

    // The bounce-in `elapsed` seconds after it began: the frame's scale about its centre and
    // the window's opacity; done from 0.3 s on.
    struct Bounce {
        double scale = 1;
        double opacity = 1;
        bool done = true;
    };
    static Bounce bounceAt(double elapsed);
    // The opacity `elapsed` seconds into the fade-out; done from 0.15 s on.
    static double fadeAt(double elapsed);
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
    bool isAnimating() const { return m_bounceStart.has_value() || m_fadeStart.has_value(); }

private:
    void setupPanel();
    void subscribeToScreenChanges();
    void subscribeToAccentChanges();
    void applyAccentTint();
    void setOrigin(const QPointF& origin);
    std::optional<QPointF> defaultOrigin() const;
    void animateBounceIn();
    void tick();
    void finishFade();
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

    // The bounce-in and the fade-out, functions of the clock's time.
    std::unique_ptr<Clock::Timer> m_frameTimer;
    std::optional<double> m_bounceStart;
    QRectF m_bounceTarget; // global
    std::optional<double> m_fadeStart;
};
