/*
 * Draws a small tinted panel around a dot grid and drives it: the dot view's input arrives as
 * callbacks, which the widget turns into window moves, stored settings, a menu or calls to the
 * handlers its owner has set. The panel is built by the first show(), so methods that may run
 * earlier check for it. Frames are kept in window-system coordinates, y up, and converted where Qt
 * geometry is read or written. While the window bounces in, m_bounceTarget holds the frame it will
 * settle at, and code that needs its place asks restingFrame() instead of the live geometry.
 * Whatever moves the window ends the bounce first, or the animation would pull it back.
 */
#include "shell/TriggerWidget.h"

#include "noteview/NotePopover.h"
#include "noteview/VisualEffectBlur.h"
#include "palette/PaletteInk.h"
#include "platform/gui/AppPalette.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/GlobalClickMonitor.h"
#include "platform/gui/SymbolIcon.h"
#include "platform/gui/WindowServices.h"
#include "settings/TriggerWidgetActions.h"
#include "shell/TriggerDotView.h"
#include "store/AppSettings.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

// The bubble's content: the symbol 18 in from the left, the text 8 after it, both centred.
std::unique_ptr<QWidget> popoverContent(const QString& symbol, const QString& text) {
    auto content = std::make_unique<QWidget>();
    // The appearance is read once here, so a bubble keeps the colours it opened with.
    const QPalette palette = AppPalette::forAppearance(DesktopSettings::current().isDark());
    content->setPalette(palette);
    auto* label = new QLabel(text, content.get()); // owned by the content
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Must follow the font settings: the label's size, read below, decides the size of the whole
    // bubble.
    label->adjustSize();
    QColor secondary = palette.color(QPalette::WindowText);
    secondary.setAlphaF(0.5f);
    auto* image = new QLabel(content.get()); // owned by the content
    const qreal ratio = content->devicePixelRatioF();
    const QPixmap pixmap = SymbolIcon::pixmap(symbol, 14, secondary, ratio);
    // A symbol without a pixmap leaves a 0 × 0 image, and the layout below still works: the text
    // then starts at 18 + 0 + 8 = 26.
    QSize imageSize(0, 0);
    if (!pixmap.isNull()) {
        image->setPixmap(pixmap);
        imageSize = QSize(14, 14);
    }
    image->setFixedSize(imageSize);
    const QSize labelSize = label->size();
    // 28 is 14 of padding above and below the taller part, and 36 in the width is 18 on either
    // side. With a 14 × 14 symbol and a 100 × 13 label the content is 158 × 42, the symbol at (18,
    // 14) and the text at x = 40.
    const int height = std::max(imageSize.height(), labelSize.height()) + 28;
    content->setFixedSize(imageSize.width() + 8 + labelSize.width() + 36, height);
    image->move(18, (height - imageSize.height()) / 2);
    label->move(18 + imageSize.width() + 8, (height - labelSize.height()) / 2);
    return content;
}

} // namespace

// ---- The window ----

TriggerPanel::TriggerPanel(WindowServices& services, DesktopScreens& screens, Clock& clock)
    : FramedWindow(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                Qt::NoDropShadowWindowHint)
    , m_services(services)
    , m_screens(screens)
    // A child from the start: a view made as a window and then adopted keeps a native window
    // of its own, which the pointer's events then miss.
    , m_dotView(new TriggerDotView(clock, this)) {
    // Without this the corners outside the rounded fill could not show what lies behind the
    // window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Pinwhistle trigger"));
    setAccessibleName(QStringLiteral("Pinwhistle trigger"));
    // `size` is the panel's static constant, which hides QWidget::size(). The dot view gets its
    // geometry from the resize event that Qt delivers before the window is first shown.
    resize(size);
}

QRectF TriggerPanel::frame() const {
    return m_screens.toWindowSystem(QRectF(geometry()));
}

// The window takes whole pixels, so frame() can differ from what was set by a fraction. During a
// bounce the exact resting frame is therefore kept apart, not read back from the geometry.
void TriggerPanel::setFrame(const QRectF& frame) {
    setGeometry(m_screens.fromWindowSystem(frame).toRect());
}

void TriggerPanel::setTint(const QColor& tint) {
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void TriggerPanel::updateShape() {
    // There is no handle until the native window exists. Resizes before that set no shape, which
    // is why animateBounceIn() calls this again once it has the window.
    QWindow* window = windowHandle();
    if (!window)
        return;
    // QWidget::size() is spelled out because the mask must fit the current size, which changes
    // during the bounce, and not the constant 56 × 28.
    m_services.setShape(window, m_services.hasCompositor() ? QRegion()
                                                           : WindowServices::roundedRectShape(
                                                                 QWidget::size(), cornerRadius));
}

void TriggerPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without a compositor the mask rounds the window and every pixel inside it is opaque.
    const bool masked = !m_services.hasCompositor();
    VisualEffectBlur material;
    material.material = VisualEffectBlur::Material::hudWindow;
    material.state = VisualEffectBlur::State::active;
    if (!masked)
        material.cornerRadius = cornerRadius;
    material.paint(painter, rect(), true);
    // Smoothing matters just for the curved edge of the rounded path; the masked window is filled
    // corner to corner.
    painter.setRenderHint(QPainter::Antialiasing, !masked);
    if (masked) {
        painter.fillRect(rect(), m_tint);
    } else {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(path, m_tint);
    }
}

void TriggerPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bounce resizes the window as it runs, so the dot view and the shape have to follow here
    // at every size.
    m_dotView->setGeometry(rect());
    updateShape();
}

// ---- The widget ----

const QStringList& TriggerWidget::actions() {
    return TriggerWidgetActions::actions;
}

const QStringList& TriggerWidget::actionNames() {
    return TriggerWidgetActions::actionNames;
}

QRectF TriggerWidget::scaledAbout(const QRectF& frame, double scale) {
    // A frame at (100, 100) of 56 × 28 has its centre at (128, 114); at scale 0.3 it becomes 16.8
    // × 8.4 at (119.6, 109.8).
    const QPointF centre = frame.center();
    const QSizeF size = frame.size() * scale;
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                  size.height());
}

// The windows and screens pointers are dereferenced at once and must not be null. The services are
// held by reference, so they have to outlive the widget. No window is made yet.
TriggerWidget::TriggerWidget(Services services, QObject* parent)
    : QObject(parent)
    , m_windows(*services.windows)
    , m_screens(*services.screens)
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_notifications(services.notifications ? *services.notifications
                                             : NotificationCenter::defaultCenter())
    , m_animator(m_clock) {}

TriggerWidget::~TriggerWidget() {
    // Both observers go first, so no accent or screen change can reach the widget while its
    // members are being torn down. The base class would drop the screen connection too, but only
    // after the members are gone.
    m_accentObserver.reset();
    disconnect(m_screenObserver);
    if (m_popover) {
        // Clearing the callback keeps the bubble's end from calling back into this destructor's
        // half-dismantled widget. The cast holds because showInfoPopover() is the one place that
        // sets m_popover, and always to a NotePopover.
        static_cast<NotePopover*>(m_popover.data())->onClosed = nullptr;
        delete m_popover.data();
    }
    m_menu.reset();
    m_panel.reset();
}

TriggerDotView* TriggerWidget::dotView() const {
    return m_panel ? m_panel->dotView() : nullptr;
}

bool TriggerWidget::isVisible() const {
    // Stays true during a fade-out, since the window is hidden when the fade ends.
    return m_panel && m_panel->isVisible();
}

void TriggerWidget::setupPanel() {
    m_panel = std::make_unique<TriggerPanel>(m_windows, m_screens, m_clock);
    TriggerDotView* dotView = m_panel->dotView();
    applyAccentTint();

    // The callbacks hold a guarded pointer, so one that runs after the widget is gone does
    // nothing.
    QPointer<TriggerWidget> self(this);
    dotView->onClicked = [self] {
        if (self)
            self->executePrimaryAction();
    };
    dotView->onDoubleClicked = [self] {
        if (self)
            self->executeAction(AppSettings::triggerDoubleAction());
    };
    dotView->onDragged = [self](QPointF delta) {
        if (!self || !self->m_panel)
            return;
        // A drag may start during the bounce. The window first jumps to its resting frame,
        // otherwise the next animation step would undo the move.
        self->endBounce();
        // The delta grows downward, as the window's own coordinates do.
        self->m_panel->move(self->m_panel->pos() + delta.toPoint());
    };
    dotView->onDragEnded = [self] {
        if (!self || !self->m_panel)
            return;
        // The drag has already ended any bounce, so this is the place the user left the window at,
        // in the y-up form that restorePosition() reads back.
        const QPointF at = self->origin();
        AppSettings::setValue(SettingsKey::triggerX, at.x());
        AppSettings::setValue(SettingsKey::triggerY, at.y());
    };
    dotView->onRightClick = [self](QPointF at) {
        if (self)
            self->showContextMenu(at);
    };
    dotView->onScroll = [self](int direction) {
        if (!self)
            return;
        if (direction > 0 && self->onScrollUp)
            self->onScrollUp();
        else if (direction < 0 && self->onScrollDown)
            self->onScrollDown();
    };
    dotView->onDropText = [self](const QString& text) {
        if (self && self->onDropText)
            self->onDropText(text);
    };

    subscribeToAccentChanges();
    subscribeToScreenChanges();
}

void TriggerWidget::subscribeToAccentChanges() {
    QPointer<TriggerWidget> self(this);
    m_accentObserver = m_notifications.addObserver(NotificationName::AppAccentColorChanged,
                                                   [self](const Notification&) {
                                                       if (!self || !self->m_panel)
                                                           return;
                                                       // The panel's fill and the dots both depend on the
                                                       // accent, so they are renewed together to keep the
                                                       // dots readable on the new tint.
                                                       self->applyAccentTint();
                                                       self->m_panel->dotView()->refreshDotColor();
                                                   });
}

void TriggerWidget::subscribeToScreenChanges() {
    m_screenObserver = connect(&m_screens, &DesktopScreens::screensChanged, this, [this] {
        // A hidden window needs no move now, because show() places it afresh against the screens
        // of that moment.
        if (isVisible())
            clampOntoVisibleScreen();
    });
}

void TriggerWidget::applyAccentTint() {
    // Needs the panel; setupPanel() and the accent observer make sure of it before calling.
    QColor tint = PaletteInk::toQColor(paletteAccent().paletteColor());
    tint.setAlphaF(float(tintAlpha));
    m_panel->setTint(tint);
}

// ---- Showing and hiding ----

void TriggerWidget::show() {
    if (!m_panel)
        setupPanel();
    // Ends a fade-out that has not finished, whose end would hide the window being shown.
    m_animator.stop(*m_panel);
    // Dropped without jumping to it, since restorePosition() is about to choose the place. Calling
    // show() on a visible window thus places it again and replays the bounce.
    m_bounceTarget.reset();
    restorePosition();
    animateBounceIn();
}

bool TriggerWidget::isAnimating() const {
    // The target stays set from the first leg of the bounce to the end of the second, so the
    // handover between them still counts as animating.
    return m_panel && (m_bounceTarget || m_animator.isFading(*m_panel) ||
                       m_animator.isAnimatingFrame(*m_panel));
}

QRectF TriggerWidget::restingFrame() const {
    // Without a target this reads the panel, so callers must have one.
    return m_bounceTarget ? *m_bounceTarget : m_panel->frame();
}

void TriggerWidget::endBounce() {
    if (!m_bounceTarget)
        return;
    // The animation stops before the frame is set, so no later step can overwrite it. The opacity
    // is completed as well, because the fade-in may have been cut off halfway.
    m_animator.stop(*m_panel);
    m_panel->setFrame(*m_bounceTarget);
    m_bounceTarget.reset();
    if (m_windows.hasCompositor())
        m_panel->setWindowOpacity(1);
}

void TriggerWidget::animateBounceIn() {
    // show() has cleared any earlier target by now, so this is the frame restorePosition() left,
    // or the current one if it found no place.
    const QRectF target = restingFrame();
    QWindow* window = WindowServices::windowOf(m_panel.get());
    // Kept out of the taskbar and on every desktop from the first map on.
    m_windows.setAbove(window, true);
    m_windows.setSkipTaskbar(window, true);
    m_windows.setOnAllDesktops(window, true);
    // The compositor may have come or gone since the last show, and earlier calls may have found
    // no native window.
    m_panel->updateShape();
    // The window's alpha shows only through a compositor; the frame's bounce runs always.
    const bool fades = m_windows.hasCompositor();
    // With reduced motion no target is set, so isAnimating() has no bounce to report. The opacity
    // still has to be set to 1, as show() may have stopped a fade-out partway.
    if (DesktopSettings::current().reduceMotion()) {
        m_panel->setFrame(target);
        if (fades)
            m_panel->setWindowOpacity(1);
        m_windows.showWithoutActivating(window);
        return;
    }
    // The target is recorded before the frame shrinks, and the small, transparent start is set
    // before the window is shown; otherwise it would flash at full size first.
    m_bounceTarget = target;
    m_panel->setFrame(scaledAbout(target, bounceStartScale));
    if (fades)
        m_panel->setWindowOpacity(0);
    m_windows.showWithoutActivating(window);
    if (fades)
        m_animator.fade(*m_panel, 1, bounceGrowDuration, WindowCurves::easeOut);
    QPointer<TriggerWidget> self(this);
    // The bounce has two legs: from 0.3 to 1.06 of the size in 0.18 s, then back to 1 in 0.12 s,
    // 0.3 s in all. A 56 × 28 window starts at 16.8 × 8.4 and peaks at 59.36 × 29.68 about the
    // same centre.
    m_animator.animateFrame(*m_panel, scaledAbout(target, bouncePeakScale), bounceGrowDuration,
                            WindowCurves::easeOut, [self] {
                                // endBounce() clears the target, so a bounce that was cut short
                                // does not go on to its second leg.
                                if (!self || !self->m_bounceTarget)
                                    return;
                                self->m_animator.animateFrame(*self->m_panel, *self->m_bounceTarget,
                                                              bounceSettleDuration,
                                                              WindowCurves::easeInOut, [self] {
                                                                  if (self)
                                                                      self->m_bounceTarget.reset();
                                                              });
                            });
}

void TriggerWidget::hide() {
    if (!m_panel || !m_panel->isVisible())
        return;
    // The window takes its resting frame and full opacity before it fades, so it is not left at a
    // size from the middle of the bounce.
    endBounce();
    if (!m_windows.hasCompositor()) {
        m_panel->hide();
        return;
    }
    QPointer<TriggerPanel> panel(m_panel.get());
    m_animator.fade(*m_panel, 0, fadeDuration, WindowCurves::easeIn, [panel] {
        if (!panel)
            return;
        // Hidden first and made opaque afterwards, so the window does not flash back at the end of
        // the fade.
        panel->hide();
        panel->setWindowOpacity(1);
    });
}

// ---- Placement ----

QPointF TriggerWidget::origin() const {
    if (!m_panel)
        return {};
    return restingFrame().topLeft();
}

void TriggerWidget::setOrigin(const QPointF& origin) {
    // Ended before the new frame is set, since ending it puts the window at the old target. The
    // size always returns to 56 × 28.
    endBounce();
    m_panel->setFrame(QRectF(origin, QSizeF(TriggerPanel::size)));
}

std::optional<QPointF> TriggerWidget::defaultOrigin() const {
    const std::optional<ScreenGeometry::Screen> screen = m_screens.mainScreen();
    if (!screen)
        return std::nullopt;
    const QRectF visible = m_screens.toWindowSystem(screen->visible);
    // With y up, the rectangle's bottom() is its largest y, the upper edge on the screen. For a
    // visible area of 1920 × 1040 at (0, 0) the origin is (1920 − 56 − 20, 1040 − 28 − 20) =
    // (1844, 992), the window's lower left corner.
    return QPointF(visible.right() - TriggerPanel::size.width() - margin,
                   visible.bottom() - TriggerPanel::size.height() - margin);
}

void TriggerWidget::restorePosition() {
    if (!m_panel)
        return;
    const std::optional<double> x = AppSettings::number(SettingsKey::triggerX);
    const std::optional<double> y = AppSettings::number(SettingsKey::triggerY);
    // One coordinate alone, or a value that is infinite or not a number, counts as nothing stored
    // and leads to the default corner.
    if (x && y && std::isfinite(*x) && std::isfinite(*y)) {
        setOrigin(QPointF(*x, *y));
        // Runs after setOrigin() because it tests the frame the window has by then.
        clampOntoVisibleScreen();
        return;
    }
    if (const std::optional<QPointF> corner = defaultOrigin())
        setOrigin(*corner);
}

void TriggerWidget::clampOntoVisibleScreen() {
    if (!m_panel)
        return;
    // Converted back because the screens' visible parts are in Qt's coordinates, y down.
    const QRectF frame = m_screens.fromWindowSystem(restingFrame());
    for (const ScreenGeometry::Screen& screen : m_screens.screens()) {
        // Any overlap is enough, so a window hanging partly off a screen stays where it is. If its
        // monitor is unplugged it moves to the default corner, and a later show() with the monitor
        // back returns it to the stored place.
        if (screen.visible.intersects(frame))
            return;
    }
    if (const std::optional<QPointF> corner = defaultOrigin())
        setOrigin(*corner);
}

// ---- Actions ----

void TriggerWidget::executePrimaryAction() {
    // While the alarm is active but no handler is set for it, the click falls through to the
    // stored action.
    if (m_isAlarmActive && onAlarmClick) {
        onAlarmClick();
        return;
    }
    executeAction(AppSettings::triggerAction());
}

void TriggerWidget::executeAction(const QString& id) {
    using Callback = std::function<void()> TriggerWidget::*;
    // The table holds pointers to members, not the callbacks themselves, so it can be built once
    // and still run whatever handler is set at the time of the call. Ids must match exactly; an
    // unknown one, or one whose handler is empty, does nothing.
    static const std::pair<QLatin1String, Callback> table[] = {
        {QLatin1String("toggle"), &TriggerWidget::onToggle},
        {QLatin1String("newNote"), &TriggerWidget::onNewNote},
        {QLatin1String("pasteNote"), &TriggerWidget::onPasteNote},
        {QLatin1String("browse"), &TriggerWidget::onBrowse},
        {QLatin1String("palette"), &TriggerWidget::onSearch},
        {QLatin1String("float"), &TriggerWidget::onFloatToggle},
    };
    for (const auto& [name, callback] : table) {
        if (id == name) {
            if (const std::function<void()>& run = this->*callback)
                run();
            return;
        }
    }
}

void TriggerWidget::pulseForAlarm() {
    if (TriggerDotView* view = dotView())
        view->animateBurst();
}

void TriggerWidget::animateDots(bool hiding) {
    if (TriggerDotView* view = dotView())
        view->animateWave(hiding);
}

void TriggerWidget::animateCollapse(bool collapsing) {
    if (TriggerDotView* view = dotView())
        view->animateCollapse(collapsing);
}

void TriggerWidget::menuNewNote() {
    if (onNewNote)
        onNewNote();
}

void TriggerWidget::menuPasteNote() {
    if (onPasteNote)
        onPasteNote();
}

void TriggerWidget::menuBrowse() {
    if (onBrowse)
        onBrowse();
}

void TriggerWidget::menuToggleVisibility() {
    if (onToggle)
        onToggle();
}

void TriggerWidget::menuFloat() {
    if (onFloatToggle)
        onFloatToggle();
}

void TriggerWidget::showContextMenu(QPointF at) {
    if (!m_panel)
        return;
    // Built anew for each opening, so the show or hide title and the check mark reflect the state
    // the owner reports at that moment.
    auto menu = std::make_unique<QMenu>();
    menu->setPalette(AppPalette::forAppearance(DesktopSettings::current().isDark()));
    const QColor ink = menu->palette().color(QPalette::Text);
    QPointer<TriggerWidget> self(this);
    const auto add = [&](const QString& title, const QString& symbol,
                         void (TriggerWidget::*run)()) {
        QAction* action = menu->addAction(SymbolIcon::icon(symbol, 16, ink), title);
        // `self` and `run` are captured by value because the action fires long after this function
        // has returned.
        connect(action, &QAction::triggered, this, [self, run] {
            if (self)
                (self.data()->*run)();
        });
        return action;
    };
    add(QStringLiteral("New Note"), QStringLiteral("square.and.pencil"),
        &TriggerWidget::menuNewNote);
    add(QStringLiteral("Paste as Note"), QStringLiteral("doc.on.clipboard"),
        &TriggerWidget::menuPasteNote);
    add(QStringLiteral("Browse All Notes"), QStringLiteral("list.bullet"),
        &TriggerWidget::menuBrowse);
    menu->addSeparator();
    // Without an isHidden callback the notes count as shown, and the entry offers to hide them.
    const bool hidden = isHidden && isHidden();
    add(hidden ? QStringLiteral("Show All Notes") : QStringLiteral("Hide All Notes"),
        hidden ? QStringLiteral("eye") : QStringLiteral("eye.slash"),
        &TriggerWidget::menuToggleVisibility);
    QAction* floating = add(QStringLiteral("Float on Top"), QStringLiteral("pin.circle"),
                            &TriggerWidget::menuFloat);
    floating->setCheckable(true);
    floating->setChecked(isFloating && isFloating());
    // popup() returns at once, so the menu has to live on in a member; a local one would be
    // destroyed before the user could choose. A menu from an earlier call is deleted here.
    m_menu = std::move(menu);
    m_menu->popup(m_panel->mapToGlobal(at).toPoint());
}

// ---- Popovers ----

void TriggerWidget::showNoNotesPopover() {
    showInfoPopover(QStringLiteral("rectangle.on.rectangle.slash"),
                    QStringLiteral("No notes on this Space"), noNotesPopoverSeconds);
}

void TriggerWidget::showFirstRunHint() {
    // Without a time limit the hint stays until a left press or the next bubble closes it.
    showInfoPopover(QStringLiteral("eye"), QStringLiteral("Click to hide or show all notes"),
                    std::nullopt);
}

void TriggerWidget::closeInfoPopover() {
    if (m_popover)
        static_cast<NotePopover*>(m_popover.data())->dismiss();
}

void TriggerWidget::showInfoPopover(const QString& symbol, const QString& text,
                                    std::optional<double> dismissAfter) {
    if (!m_panel || !m_panel->isVisible())
        return;
    // The old bubble is dismissed while m_popover still points at it, before the new one takes its
    // place.
    closeInfoPopover();
    auto* popover = new NotePopover(popoverContent(symbol, text), m_panel.get(),
                                    NotePopover::Input::passive); // deletes itself on close
    popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover = popover;
    // The monitor is made for the first bubble and then reused, so its signal is connected once
    // and a press does not dismiss twice.
    if (!m_clickMonitor) {
        m_clickMonitor = GlobalClickMonitor::create();
        connect(m_clickMonitor.get(), &GlobalClickMonitor::leftButtonPressed, this,
                [this] { closeInfoPopover(); });
    }
    QPointer<TriggerWidget> self(this);
    popover->onClosed = [self] {
        if (self && self->m_clickMonitor)
            self->m_clickMonitor->stop();
    };
    popover->present(m_panel.get());
    // The monitor runs while a bubble is up: a passive bubble does not get the presses itself, and
    // onClosed stops the monitor again.
    m_clickMonitor->start();
    if (dismissAfter) {
        const auto delay = std::chrono::milliseconds(std::llround(*dismissAfter * 1000));
        // The timer holds its own bubble and not m_popover, so one left from an earlier bubble
        // cannot close a newer one early. A value of 3 becomes 3000 ms.
        QPointer<NotePopover> weak(popover);
        m_clock.singleShot(popover, delay, [weak] {
            if (weak)
                weak->dismiss();
        });
    }
}
