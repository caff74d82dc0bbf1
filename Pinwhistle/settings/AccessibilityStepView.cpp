/*
 * Builds an onboarding page with two looks, one asking for a permission and one confirming it, and
 * polls the permission to switch between them. While the page is on screen a timer runs poll(),
 * which compares the current trust with m_granted, retargets the icon's cross-fade and lets
 * applyLook() swap the visible part and the Return keys. A second timer repaints the icon until
 * the fade has ended. openSettings() lowers a raised window and remembers it in loweredWindow(), a
 * static shared by all instances, and a later poll() that finds trust raises it again.
 */
#include "settings/AccessibilityStepView.h"

#include "platform/gui/AccessibilityPermission.h"
#include "platform/gui/RaisedWindows.h"
#include "settings/OnboardingControls.h"
#include "settings/OnboardingEffects.h"
#include "settings/PreferencesView.h"
#include "settings/ReferenceTime.h"
#include "store/AppSettings.h"

#include <QApplication>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Loaded on the first call and kept for the process; a null image from a failed load is kept as
// well, which is why the painter below tests for null.
const QImage& lockIcon() {
    static const QImage icon = downsampledBundledIcon(QStringLiteral("privacy_security"), 192);
    return icon;
}

const QImage& grantedIcon() {
    static const QImage icon =
        downsampledBundledIcon(QStringLiteral("privacy_security_granted"), 192);
    return icon;
}

} // namespace

// m_granted is read from m_permission in the initialiser list, so m_permission must stay declared
// before it. A permission object passed in the services is used as it is; otherwise one is created
// as a child of this view and is deleted with it.
AccessibilityStepView::AccessibilityStepView(const OnboardingServices& services, bool dark,
                                             bool reduceMotion, std::function<void()> onContinue,
                                             QWidget* parent)
    : QWidget(parent)
    , m_clock(*services.clock)
    , m_dark(dark)
    , m_reduceMotion(reduceMotion)
    , m_onContinue(std::move(onContinue))
    , m_permission(services.accessibility ? services.accessibility
                                          : new AccessibilityPermission(this))
    , m_granted(m_permission->isTrusted()) {
    // Starts the fade at rest on the current state, so a page opened with trust already given
    // shows the granted icon at once, without a cross-fade.
    m_iconFade = Tween::still(m_granted ? 1 : 0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);

    // The painter asks for the opacity each time it runs, so a repaint alone moves the fade on. At
    // 0.25 the lock is drawn at 0.75 and the shield at 0.25. Without granted art the lock picture
    // stands in for both.
    auto* icon = new StepIconView(
        [this](QPainter& p, const QRectF& r) {
            const double granted = grantedIconOpacity();
            const QImage& grantedImage = grantedIcon().isNull() ? lockIcon() : grantedIcon();
            const QColor accent = OnboardingLook::accent();
            paintOnboardingStepIcon(p, lockIcon(), QStringLiteral("lock.fill"), 76, r.center(),
                                    accent, 1 - granted);
            paintOnboardingStepIcon(p, grantedImage, QStringLiteral("checkmark.shield.fill"), 76,
                                    r.center(), accent, granted);
        },
        this);
    m_icon = icon;
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    m_heading = new PrefText(QStringLiteral("Global Shortcuts"), 17, QFont::DemiBold,
                             PrefText::Tone::primary, this);
    m_heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_heading);
    column->addSpacing(8);

    // The two parts share the column and applyLook() shows one of them at a time, so the layout
    // gives the hidden one no space.
    m_notGrantedPart = new QWidget(this);
    auto* notGranted = new QVBoxLayout(m_notGrantedPart);
    notGranted->setContentsMargins(40, 0, 40, 0);
    notGranted->setSpacing(0);
    m_explanation = new PrefText(
        QStringLiteral("Keyboard shortcuts need Accessibility permission to work from any app."),
        13, QFont::Normal, PrefText::Tone::secondary, m_notGrantedPart);
    m_explanation->setAlignment(Qt::AlignHCenter);
    m_explanation->setWordWrap(true);
    notGranted->addWidget(m_explanation);
    notGranted->addSpacing(24);
    m_openSettings = new ProminentButton(QStringLiteral("Open System Settings"), m_notGrantedPart);
    notGranted->addWidget(m_openSettings, 0, Qt::AlignHCenter);
    notGranted->addSpacing(12);
    m_skip =
        new PlainTextButton(QStringLiteral("Skip for now"), PreferencesStyle::font(nullptr, 12),
                            OnboardingLook::secondary(dark), m_notGrantedPart);
    notGranted->addWidget(m_skip, 0, Qt::AlignHCenter);
    column->addWidget(m_notGrantedPart);

    m_grantedPart = new QWidget(this);
    auto* granted = new QVBoxLayout(m_grantedPart);
    granted->setContentsMargins(0, 0, 0, 0);
    granted->setSpacing(0);
    m_badge = new GrantedBadge(m_grantedPart);
    granted->addWidget(m_badge, 0, Qt::AlignHCenter);
    granted->addSpacing(24);
    m_continue = new ProminentButton(QStringLiteral("Continue"), m_grantedPart);
    granted->addWidget(m_continue, 0, Qt::AlignHCenter);
    column->addWidget(m_grantedPart);
    column->addStretch(1);

    // Return presses "Continue" in the granted look and nothing in the other one.
    m_returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    // Qt reports the keypad's Enter as a key of its own, apart from Return, so it needs a second
    // shortcut.
    m_enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    for (QShortcut* key : {m_returnKey, m_enterKey})
        connect(key, &QShortcut::activated, m_continue, &QAbstractButton::click);

    connect(m_openSettings, &QAbstractButton::clicked, this, [this] { openSettings(); });
    connect(m_skip, &QAbstractButton::clicked, this, [this] {
        if (m_onContinue)
            m_onContinue();
    });
    // Does the same as skipping: the callback isn't told whether the permission was granted.
    connect(m_continue, &QAbstractButton::clicked, this, [this] {
        if (m_onContinue)
            m_onContinue();
    });

    m_pollTimer = m_clock.makeTimer([this] { poll(); }, true);
    m_fadeTimer = m_clock.makeTimer(
        [this] {
            // The repaint is requested before the end is tested, so the tick that stops the timer
            // still brings a last paint with the fade's final value.
            m_icon->update();
            if (m_iconFade.finished(ReferenceTime::seconds(m_clock)))
                m_fadeTimer->stop();
        },
        true, Clock::Precision::Precise);
    // Must come after the parts, shortcuts, icon and badge have been created, as both calls use
    // them without null checks.
    applyLook();
    applyColors();
}

// The timers are members, so they are destroyed before QWidget deletes the child widgets their
// callbacks touch.
AccessibilityStepView::~AccessibilityStepView() = default;

// A QPointer turns null by itself when the window is destroyed, so a later poll() can't raise a
// window that is gone.
QPointer<QWidget>& AccessibilityStepView::loweredWindow() {
    static QPointer<QWidget> window;
    return window;
}

double AccessibilityStepView::grantedIconOpacity() const {
    return m_iconFade.value(ReferenceTime::seconds(m_clock));
}

void AccessibilityStepView::setDark(bool dark) {
    m_dark = dark;
    applyColors();
}

// Takes effect at the next change of trust; a fade already running keeps its course.
void AccessibilityStepView::setReduceMotion(bool reduce) {
    m_reduceMotion = reduce;
}

void AccessibilityStepView::applyColors() {
    m_heading->setColor(OnboardingLook::primary(m_dark));
    m_explanation->setColor(OnboardingLook::secondary(m_dark));
    m_skip->setColor(OnboardingLook::secondary(m_dark));
    m_badge->setDark(m_dark);
    update();
}

// Brings the visible part, the Return keys and the icon in line with m_granted; call it after each
// change of that field. Disabling the shortcuts matters because click() would otherwise work on
// the hidden button too.
void AccessibilityStepView::applyLook() {
    m_notGrantedPart->setVisible(!m_granted);
    m_grantedPart->setVisible(m_granted);
    m_returnKey->setEnabled(m_granted);
    m_enterKey->setEnabled(m_granted);
    m_icon->update();
}

// Starts polling without an immediate check, so trust gained while the page was hidden shows about
// one interval later. The isActive() test keeps a repeated show event from restarting the
// interval.
void AccessibilityStepView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_pollTimer->isActive())
        m_pollTimer->start(pollInterval);
}

void AccessibilityStepView::hideEvent(QHideEvent* event) {
    m_pollTimer->stop();
    QWidget::hideEvent(event);
}

void AccessibilityStepView::openSettings() {
    // Only the first visible raised window (the onboarding's own) is taken down, so that the
    // desktop's settings can come in front of it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && RaisedWindows::level(window) == RaisedWindows::raisedLevel) {
            RaisedWindows::setLevel(window, RaisedWindows::normalLevel);
            loweredWindow() = window;
            break;
        }
    }
    // Runs even when no raised window was found.
    AccessibilityPermission::requestAndOpenSettings(*AppSettings::store());
}

void AccessibilityStepView::poll() {
    const bool granted = m_permission->isTrusted();
    if (granted != m_granted) {
        m_granted = granted;
        const double t = ReferenceTime::seconds(m_clock);
        // Retargets the existing fade instead of making a new one. With Reduce Motion the duration
        // is 0 and no timer is started; the repaint from applyLook() is then enough. Otherwise
        // 0.45 seconds at 16 ms a tick gives about 28 repaints.
        m_iconFade = m_iconFade.retargeted(granted ? 1 : 0, t, m_reduceMotion ? 0 : crossFade);
        if (!m_reduceMotion)
            m_fadeTimer->start(Clock::Milliseconds(16));
        applyLook();
    }
    // Tested on each poll and not just on a change, so a window lowered while trust was already
    // there is raised too. The exchange empties the shared pointer first, so the window is raised
    // once and doesn't take the focus again every second.
    if (granted) {
        if (QPointer<QWidget> window = std::exchange(loweredWindow(), nullptr)) {
            RaisedWindows::setLevel(window, RaisedWindows::raisedLevel);
            window->raise();
            window->activateWindow();
        }
    }
}
