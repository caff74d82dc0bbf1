/*
 * Builds, places and reopens the app's secondary windows, holding each through a unique_ptr so
 * that closing one hides it and the next request replaces it. The About box and the cheat sheet
 * take the same path: host() fixes the window's size from its content, place() centres that size
 * on the primary screen, activate() shows it. The order matters, because place() reads the size
 * host() has set. Preferences and onboarding bring windows of their own, and Preferences joins the
 * path at place(). The clock and screens chosen in the constructor are shared with the windows
 * that need them.
 */
#include "shell/SecondaryWindows.h"

#include "platform/gui/AppPalette.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/RaisedWindows.h"
#include "platform/gui/ScreenFit.h"
#include "platform/gui/SoundPlayer.h"
#include "settings/AboutMusic.h"
#include "settings/AboutRetroView.h"
#include "settings/OnboardingWindow.h"
#include "settings/PreferencesWindowController.h"
#include "settings/ShortcutsCheatSheet.h"
#include "store/AppSettings.h"

#include <QCloseEvent>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace {

// CustomizeWindowHint switches off the default decorations, so the window gets a title and a close
// button but no minimise or maximise button.
constexpr Qt::WindowFlags decoratedWindow =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// A decorated top-level that tells its owner when it closes.
class HostWindow final : public QWidget {
public:
    explicit HostWindow(std::function<void()> willClose = {})
        : QWidget(nullptr, decoratedWindow)
        , m_willClose(std::move(willClose)) {
        // The owner keeps the window in a unique_ptr; if Qt deleted it on close, that pointer
        // would dangle.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (m_willClose)
            m_willClose();
    }

private:
    std::function<void()> m_willClose;
};

// Halves go outwards on both sides of zero: 10.5 gives 11 and -10.5 gives -11, where a plain
// floor(value + 0.5) would give -10.
int roundedAwayFromZero(double value) {
    return int(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

// A window the user closed still exists but is hidden, so it counts as not open, just like a null
// pointer.
bool isOpen(const QWidget* window) {
    return window && window->isVisible();
}

} // namespace

// The clock and the screens are kept as references, so the objects passed in must outlive this
// one.
SecondaryWindows::SecondaryWindows(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_screens(services.screens ? *services.screens : DesktopScreens::system()) {}

SecondaryWindows::~SecondaryWindows() {
    if (m_aboutMusic)
        m_aboutMusic->stop();
}

// For a 400 x 300 window in an area at (0, 25) of 1440 x 875, x is 520 and y is 312.5, rounded to
// 313. At a height of 1000, y would be -38 and is held at 25.
QPoint SecondaryWindows::centredOrigin(const QSize& size, const QRectF& area) {
    const int x = roundedAwayFromZero(area.x() + (area.width() - size.width()) / 2.0);
    const int y = roundedAwayFromZero(area.y() + (area.height() - size.height()) / 2.0);
    return {x, std::max(y, roundedAwayFromZero(area.y()))};
}

QRect SecondaryWindows::placement(const QSize& size, const QMargins& frame, const QRectF& area) {
    return ScreenFit::keptWithin(QRect(centredOrigin(size, area), size), frame,
                                 area.toAlignedRect());
}

void SecondaryWindows::place(QWidget* window) const {
    // The level is set even when there is no primary screen; the window then keeps the geometry it
    // has.
    RaisedWindows::setLevel(window, RaisedWindows::raisedLevel);
    // The content is centred; the window manager's title bar sits above it.
    if (const std::optional<ScreenGeometry::Screen> screen = m_screens.primary())
        window->setGeometry(placement(window->size(), ScreenFit::frameOf(window), screen->visible));
}

void SecondaryWindows::host(QWidget* window, QWidget* content) const {
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QSize size = content->sizeHint().expandedTo(content->minimumSizeHint());
    const std::optional<ScreenGeometry::Screen> screen = m_screens.primary();
    // Without a screen the limit is the content's own height, so the branch without scrolling is
    // taken.
    const int tallest = screen ? ScreenFit::tallestClient(screen->visible.toAlignedRect(),
                                                          ScreenFit::frameOf(window))
                               : size.height();
    if (size.height() <= tallest) {
        // The layout makes the content a child of the window, which then owns it; callers can pass
        // a bare new.
        column->addWidget(content);
    } else {
        QScrollArea* box = ScreenFit::scrollingBox(content);
        AppPalette::follow(box); // the bar in the sheet's appearance
        column->addWidget(box);
        // The scroll bar's width is added so that it takes no room from the content: 500 x 1200
        // with a limit of 850 and a bar of 15 becomes 515 x 850.
        size = QSize(size.width() + box->verticalScrollBar()->sizeHint().width(), tallest);
    }
    window->setFixedSize(size);
}

void SecondaryWindows::activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

void SecondaryWindows::bringForward(QWidget* window) {
    window->show();
    window->raise();
}

void SecondaryWindows::showAbout() {
    if (isOpen(m_aboutWindow.get())) {
        activate(m_aboutWindow.get());
        return;
    }
    // A box the user closed is replaced by a new one; its music stopped when it closed.
    m_aboutWindow.reset();
    // The old window, whose view was given the old music, is already destroyed here, so replacing
    // the music leaves no view pointing at it.
    m_aboutMusic = std::make_unique<AboutMusic>(
        m_services.sounds ? *m_services.sounds : SoundPlayer::system(), m_clock);

    QPointer<SecondaryWindows> self(this);
    AboutMusic* music = m_aboutMusic.get();
    auto window = std::make_unique<HostWindow>([self, music] {
        // The raw pointer is used only while it is still the music this object owns; a callback
        // that outlives its music or its owner does nothing.
        if (self && self->m_aboutMusic.get() == music)
            music->stop();
    });
    window->setWindowTitle(aboutTitle);
    QPalette black = window->palette();
    black.setColor(QPalette::Window, Qt::black);
    window->setPalette(black);
    window->setAutoFillBackground(true);

    AboutRetroView::Services view;
    view.clock = &m_clock;
    view.music = music;
    view.updates = m_services.updates;
    host(window.get(), new AboutRetroView(view));
    // Placed before it is shown, so that it does not first appear somewhere else.
    place(window.get());
    activate(window.get());
    m_aboutWindow = std::move(window);

    if (!AppSettings::boolean(SettingsKey::aboutMusicMuted, false))
        music->play();
}

void SecondaryWindows::showCheatSheet() {
    if (isOpen(m_cheatSheetWindow.get())) {
        bringForward(m_cheatSheetWindow.get());
        return;
    }
    // Built anew, so that it shows the hotkeys as they are now.
    auto window = std::make_unique<HostWindow>();
    window->setWindowTitle(cheatSheetTitle);
    host(window.get(), new ShortcutsCheatSheet());
    place(window.get());
    activate(window.get());
    m_cheatSheetWindow = std::move(window);
}

void SecondaryWindows::openPreferences() {
    if (m_preferencesController && isOpen(m_preferencesController->window())) {
        bringForward(m_preferencesController->window());
        return;
    }
    PreferencesServices services;
    services.updates = m_services.updates;
    services.accessibility = m_services.accessibility;
    services.clock = &m_clock;
    services.screens = &m_screens;
    auto controller = std::make_unique<PreferencesWindowController>(services);
    QWidget* window = controller->window();
    // Without a window the new controller is dropped and the previous one, if any, stays in place.
    if (!window)
        return;
    place(window);
    activate(window);
    m_preferencesController = std::move(controller);
}

void SecondaryWindows::showOnboardingIfNeeded(std::function<void()> onComplete) {
    // Once onboarding is completed `onComplete` is dropped without being called, so a caller must
    // not wait for it.
    if (AppSettings::boolean(SettingsKey::onboardingCompleted, false))
        return;
    OnboardingServices services;
    services.clock = &m_clock;
    services.accessibility = m_services.accessibility;
    services.notifications =
        m_services.notifications ? m_services.notifications : &NotificationCenter::defaultCenter();
    m_onboardingWindow = std::make_unique<OnboardingWindow>(services);
    m_onboardingWindow->onComplete = std::move(onComplete);
    m_onboardingWindow->show();
}
