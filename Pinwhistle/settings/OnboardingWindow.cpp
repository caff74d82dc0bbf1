/*
 * Shows the first-run window unless the completed setting is already stored, and ends onboarding
 * at most once for each object. show() puts an OnboardingView into a masked, fixed-size host
 * window and centres it. The view's last step and a user's close of the host both lead to
 * complete(), where a flag stops a second pass. complete() stores the setting, hides the window,
 * leaves its deletion to the event loop and only then runs the owner's callback.
 */
#include "settings/OnboardingWindow.h"

#include "platform/gui/RaisedWindows.h"
#include "settings/OnboardingView.h"
#include "store/AppSettings.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace {

// The onboarding's top-level window. A close the user asks for (through the window manager,
// a spontaneous close) completes onboarding; the app closing its windows as it quits does not.
class OnboardingHostWindow final : public QWidget {
public:
    explicit OnboardingHostWindow(std::function<void()> onClose)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint)
        , m_onClose(std::move(onClose)) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (event->spontaneous() && m_onClose)
            m_onClose();
    }

private:
    std::function<void()> m_onClose;
};

// The content's shape: square top corners, bottom corners rounded.
QRegion contentShape(int width, int height, int radius) {
    // Each bottom corner is a quadratic curve whose control point is the square corner itself. At
    // 600 by 460 with radius 16, the right one leaves the side at (600, 444) and meets the bottom
    // edge at (584, 460).
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(width, 0);
    path.lineTo(width, height - radius);
    path.quadTo(width, height, width - radius, height);
    path.lineTo(radius, height);
    path.quadTo(0, height, 0, height - radius);
    path.closeSubpath();
    return QRegion(path.toFillPolygon().toPolygon());
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(value +
// 0.5) alone would give -2.
int roundedAwayFromZero(double value) {
    return int(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

} // namespace

OnboardingWindow::OnboardingWindow(OnboardingServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {}

// The guarded pointer is null after complete(), or if the window was destroyed elsewhere, and
// deleting null does nothing.
OnboardingWindow::~OnboardingWindow() {
    delete m_window.data();
}

void OnboardingWindow::show() {
    if (AppSettings::boolean(SettingsKey::onboardingCompleted, false))
        return;
    // The callbacks live in the window, which can outlast this object while its deferred deletion
    // is pending; the guard then turns them into no-ops.
    QPointer<OnboardingWindow> self(this);
    auto* window = new OnboardingHostWindow([self] {
        if (self)
            self->complete();
    });
    window->setWindowTitle(QString());
    // Closing only hides the window; deleting it stays with complete() and the destructor.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new OnboardingView(m_services, [self] {
        if (self)
            self->complete();
    }));
    window->setFixedSize(OnboardingView::viewWidth, OnboardingView::viewHeight);
    window->setMask(contentShape(OnboardingView::viewWidth, OnboardingView::viewHeight,
                                 OnboardingView::bottomCornerRadius));
    RaisedWindows::setLevel(window, RaisedWindows::raisedLevel);

    // Centred in the screen's free area, on whole pixels.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int x = roundedAwayFromZero(area.x() + (area.width() - window->width()) / 2.0);
        const int y = roundedAwayFromZero(area.y() + (area.height() - window->height()) / 2.0);
        window->setGeometry(x, y, window->width(), window->height());
    }
    window->show();
    window->raise();
    window->activateWindow();
    m_window = window;
}

void OnboardingWindow::complete() {
    if (m_isCompleting)
        return;
    // Set before any other work, so a second call made while the window hides or the callback runs
    // returns at once.
    m_isCompleting = true;
    AppSettings::setValue(SettingsKey::onboardingCompleted, true);
    if (QWidget* window = m_window.data()) {
        window->hide();
        // Possibly inside the window's own close: it goes once that has returned.
        window->deleteLater();
    }
    // Cleared before the callback, so window() is already null there and the destructor leaves the
    // window to its pending deletion.
    m_window.clear();
    if (onComplete)
        onComplete();
}
