/*
 * Opens, places, sizes and closes the palette window, and passes what the user picked in it to the
 * app. show() scales and places the panel, resets the search state, remembers the active window
 * and starts watching for outside clicks; hide() undoes this and can give the focus back. While
 * open, height reports from the view resize the panel. Moves by the user are saved as the next
 * opening position, so the controller's own moves are marked by a flag and left out.
 */
#include "palette/SearchWindowController.h"

#include "palette/PaletteFrame.h"
#include "palette/PaletteScale.h"
#include "palette/SearchPanel.h"
#include "palette/SearchView.h"
#include "palette/WindowDragHandle.h"
#include "platform/gui/AppPalette.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/GlobalClickMonitor.h"
#include "platform/gui/WindowServices.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <unistd.h>

namespace {

// Shared by the whole process, so isSearchActive() can answer without a controller.
bool searchActive = false;

const QString originX = SearchWindowController::paletteOriginKey + QStringLiteral("/x");
const QString originY = SearchWindowController::paletteOriginKey + QStringLiteral("/y");

// The cast drops the fraction and does not round: 412.9 becomes "412".
QString truncated(double value) {
    return QString::number(static_cast<long long>(value));
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A window of this process, whatever the window manager says of its process.
bool isOwnWindow(WId window) {
    for (const QWindow* mine : QGuiApplication::allWindows()) {
        // The handle is tested first because winId() would create a native window for a QWindow
        // that has none yet.
        if (mine->handle() && mine->winId() == window)
            return true;
    }
    return false;
}

} // namespace

SearchWindowController::SearchWindowController(VaultManager& vaultManager)
    : SearchWindowController(vaultManager, Services{}) {}

SearchWindowController::SearchWindowController(VaultManager& vaultManager, Services services,
                                               QObject* parent)
    : QObject(parent)
    , m_vaultManager(vaultManager)
    , m_screens(services.screens ? *services.screens : DesktopScreens::system())
    , m_clock(services.clock ? *services.clock : Clock::system()) {
    // A service passed in is borrowed and stays with the caller; otherwise one is created and
    // owned here. The rest of the class uses the plain pointer in both cases.
    if (services.windowServices) {
        m_windowServices = services.windowServices;
    } else {
        m_ownWindowServices = WindowServices::create();
        m_windowServices = m_ownWindowServices.get();
    }
    if (services.clickMonitor) {
        m_clickMonitor = services.clickMonitor;
    } else {
        m_ownClickMonitor = GlobalClickMonitor::create();
        m_clickMonitor = m_ownClickMonitor.get();
    }
    m_searchState = std::make_unique<SearchState>(m_vaultManager, m_clock);
    m_idlePaletteHeight = AppSettings::numberValue(AppSettings::value(paletteIdleHeightKey));
    // The state, the idle height and the scale must be ready before setupWindow(), which reads all
    // three for the view and the first frame.
    PaletteFrame::setScale(PaletteScale::current());
    setupWindow();
    setupCallbacks();
}

SearchWindowController::~SearchWindowController() {
    removeClickMonitors();
    // hide() has already cleared the flag for a hidden window, so only a palette destroyed while
    // open has to do it.
    if (m_window && m_window->isVisible())
        setSearchActive(false);
}

bool SearchWindowController::isSearchActive() {
    return searchActive;
}

void SearchWindowController::setSearchActive(bool active) {
    if (searchActive == active)
        return;
    searchActive = active;
    emit searchActiveChanged(active);
}

void SearchWindowController::setupWindow() {
    const double s = PaletteFrame::scale();
    // The idle height is kept unscaled, so it is multiplied by the scale when the frame is set
    // below.
    const double h = m_idlePaletteHeight.value_or(PaletteGeometry::firstHeight);
    m_window = std::make_unique<SearchPanel>(m_screens);
    AppPalette::follow(m_window.get());
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel's height is the controller's; the view's content never holds it open.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // Created without a parent; adding it to the layout makes the panel its owner.
    m_view = new SearchView(*m_searchState, m_clock);
    layout->addWidget(m_view);
    QWindow* native = WindowServices::windowOf(m_window.get());
    m_windowServices->setAbove(native, true);
    m_windowServices->setSkipTaskbar(native, true);
    m_windowServices->setOnAllDesktops(native, true);
    m_window->setCompositing(m_windowServices->hasCompositor());
    connect(m_windowServices, &WindowServices::compositorChanged, m_window.get(),
            [this](bool compositing) { m_window->setCompositing(compositing); });

    // Placed once the window services have set the window up: a change of its flags moves
    // the native window back to where Qt first made it.
    m_window->setFrame(QRectF(0, 0, PaletteGeometry::baseWidth * s, h * s));
    m_window->onMoved = [this] { windowDidMove(); };
    m_window->onBecomeKey = [this] { m_windowManagerMoves = false; };
    m_view->dragHandle()->startSystemMove = [this](QWindow* window, const QPoint& pointer) {
        // True only if the window manager took over the move. It stays set until the panel becomes
        // key again, and windowDidResignKey() ignores the loss of focus meanwhile.
        m_windowManagerMoves = m_windowServices->startMove(window, pointer);
        return m_windowManagerMoves;
    };
    m_window->onResignKey = [this] { windowDidResignKey(); };

    const QSizeF size = m_window->frame().size();
    m_window->setFrameOrigin(savedPaletteOrigin(size).value_or(centeredPaletteOrigin(size)));
}

void SearchWindowController::setupCallbacks() {
    SearchState& state = *m_searchState;
    state.onNoteSelected = [this](const Note& note) {
        // The palette is closed before the app's handler runs, and without reactivating the
        // previous app, which would compete with the note for the focus.
        hide(false);
        if (onNoteSelected)
            onNoteSelected(note);
    };
    state.onClose = [this] { hide(true); };
    // Unlike the selection handlers, this one leaves the palette open.
    state.onNoteDeleted = [this](const Note& note) {
        if (onNoteDeleted)
            onNoteDeleted(note);
    };
    state.onScaleChanged = [this] {
        if (m_window)
            applyScale(true);
    };
    state.onNoteSelectedAtLine = [this](const Note& note, int line,
                                        const std::optional<QString>& query) {
        hide(false);
        if (onNoteSelectedAtLine)
            onNoteSelectedAtLine(note, line, query);
    };
    state.onExecuteCommand = [this](const QString& id) {
        // Browsing happens inside the palette, so this command switches the mode without closing
        // it or reaching the app.
        if (id == QLatin1String("browse")) {
            m_searchState->enterBrowseMode();
            return;
        }
        hide(false);
        if (onExecuteCommand)
            onExecuteCommand(id);
    };
    state.onCreateNoteWithTitle = [this](const QString& title) {
        hide(false);
        if (onCreateNoteWithTitle)
            onCreateNoteWithTitle(title);
    };
    state.onDesiredHeight = [this](double height) { setPaletteHeight(height); };
}

// Puts back the earlier value rather than false. show() has the flag set when it resizes through
// here, and clearing it would end that protection too soon.
void SearchWindowController::setFrameQuietly(const QRectF& frame) {
    const bool saved = m_isRestoringPosition;
    m_isRestoringPosition = true;
    m_window->setFrame(frame);
    m_isRestoringPosition = saved;
}

void SearchWindowController::setPaletteHeight(double requested) {
    if (!m_window)
        return;
    const double s = PaletteFrame::scale();
    const double h = PaletteGeometry::clampedHeight(requested, s);
    // The height of the idle palette is remembered so that the next opening can start at it. It is
    // divided by the scale first: 300 at scale 1.25 is 240 before nearest() is applied. The
    // setting is written only when the value changes.
    if (m_searchState->isIdle()) {
        const double idle = PaletteGeometry::nearest(h / s);
        if (!m_idlePaletteHeight || *m_idlePaletteHeight != idle)
            AppSettings::setValue(paletteIdleHeightKey, idle);
        m_idlePaletteHeight = idle;
    }
    // No frame comes back when there is nothing to change, and the window is then left alone.
    if (const std::optional<QRectF> frame =
            PaletteGeometry::resized(m_window->frame(), requested, s))
        setFrameQuietly(*frame);
}

std::optional<QRectF> SearchWindowController::visibleFrameOfPanel() const {
    std::optional<ScreenGeometry::Screen> screen = m_screens.screenOf(QRectF(m_window->geometry()));
    // Falls back to the primary screen when the panel lies on none; with no screen at all the
    // caller gets no bounds.
    if (!screen)
        screen = m_screens.primary();
    if (!screen)
        return std::nullopt;
    return m_screens.toWindowSystem(screen->visible);
}

void SearchWindowController::applyScale(bool keepingOnScreen) {
    const double s = PaletteScale::current();
    // Set before any frame is computed, because the height functions read PaletteFrame::scale().
    PaletteFrame::setScale(s);
    if (const std::optional<QRectF> frame =
            PaletteGeometry::scaled(m_window->frame(), s, visibleFrameOfPanel(), keepingOnScreen))
        setFrameQuietly(*frame);
}

void SearchWindowController::applyIdleHeight() {
    // Until an idle height has been learned or loaded, the panel keeps its present size.
    if (!m_idlePaletteHeight)
        return;
    if (const std::optional<QRectF> frame = PaletteGeometry::preSized(
            m_window->frame(), *m_idlePaletteHeight, PaletteFrame::scale()))
        setFrameQuietly(*frame);
}

std::optional<QPointF> SearchWindowController::savedPaletteOrigin(const QSizeF& size) const {
    const std::optional<double> x = AppSettings::numberValue(AppSettings::value(originX));
    const std::optional<double> y = AppSettings::numberValue(AppSettings::value(originY));
    // Both coordinates are needed; with one missing, the callers centre the panel instead.
    if (!x || !y)
        return std::nullopt;
    QList<QRectF> visible;
    for (const ScreenGeometry::Screen& screen : m_screens.screens())
        visible.append(m_screens.toWindowSystem(screen.visible));
    return PaletteGeometry::savedOrigin(QPointF(*x, *y), size, visible);
}

QPointF SearchWindowController::centeredPaletteOrigin(const QSizeF& size) const {
    // Uses the screen under the pointer, then the primary one.
    std::optional<ScreenGeometry::Screen> screen = m_screens.screenAt(m_screens.pointer());
    if (!screen)
        screen = m_screens.primary();
    if (!screen)
        return PaletteGeometry::centeredOrigin(size, std::nullopt);
    return PaletteGeometry::centeredOrigin(size, m_screens.toWindowSystem(screen->visible));
}

void SearchWindowController::show(bool preSizingToIdle) {
    if (!m_window)
        return;
    // Read before anything changes, because a palette that is already open must not be shrunk to
    // its idle height.
    const bool wasVisible = m_window->isVisible();
    m_isRestoringPosition = true;
    // The order matters: scale first, then idle height, then the origin, since the placement
    // depends on the final size.
    applyScale(false);
    if (preSizingToIdle && !wasVisible)
        applyIdleHeight();
    const QSizeF size = m_window->frame().size();
    m_window->setFrameOrigin(savedPaletteOrigin(size).value_or(centeredPaletteOrigin(size)));
    // The flag outlives this call by one turn of the event loop, so move events caused by the
    // placement are not saved as the user's choice.
    m_clock.singleShot(this, Clock::Milliseconds(0), [this] { m_isRestoringPosition = false; });
    setSearchActive(true);
    m_searchState->reset();

    // Must be read before the panel is shown and activated, or the palette itself would be the
    // active window. When the active window belongs to this app the earlier value is kept, so
    // calling show() on an open palette does not lose the app to return to.
    const WId frontmost = m_windowServices->activeWindow();
    if (frontmost != 0 && !isOwnWindow(frontmost) &&
        m_windowServices->processOf(frontmost) != std::optional<qint64>(::getpid()))
        m_appToRestoreOnHide = frontmost;

    m_window->show();
    m_window->raise();
    m_windowServices->activate(m_window->windowHandle());

    const QRectF frame = m_window->frame();
    DiagnosticLog::shared().append(
        QStringLiteral("open: frame ") + truncated(frame.width()) + QChar(u'×') +
            truncated(frame.height()) + QStringLiteral(" idleHeight=") +
            (m_idlePaletteHeight ? truncated(*m_idlePaletteHeight) : QStringLiteral("nil")) +
            QStringLiteral(" browse=") + boolText(m_searchState->isBrowseMode()) +
            QStringLiteral(" wasVisible=") + boolText(wasVisible),
        QStringLiteral("palette"));

    // An open palette can be shown again, so the old monitors are removed first and the click
    // monitor is not started twice.
    removeClickMonitors();
    installClickMonitors();
}

void SearchWindowController::hide(bool restoringPreviousApp) {
    removeClickMonitors();
    // Copied and zeroed before hiding, so a second hide() finds nothing to restore and the next
    // opening starts afresh.
    const WId app = m_appToRestoreOnHide;
    m_appToRestoreOnHide = 0;
    if (m_window)
        m_window->hide();
    setSearchActive(false);
    if (restoringPreviousApp && app != 0)
        m_windowServices->activateWindow(app);
}

void SearchWindowController::toggle() {
    if (m_window && m_window->isVisible())
        hide(true);
    else
        show(true);
}

// Skips the idle height, which does not describe a palette showing a list. Browse mode is entered
// afterwards because show() resets the search state.
void SearchWindowController::showBrowse() {
    show(false);
    m_searchState->enterBrowseMode();
}

void SearchWindowController::setPreviousArrangementAvailable(bool available) {
    m_searchState->setHasPreviousArrangement(available);
}

void SearchWindowController::windowDidResignKey() {
    // The window manager holds the keyboard while it moves the panel and gives the focus
    // back when the move ends.
    if (m_windowManagerMoves)
        return;
    // A menu of the palette takes the focus while it is open and gives it back when it
    // closes: the palette stays. Decided once the focus has settled.
    m_clock.singleShot(this, Clock::Milliseconds(0), [this] {
        // Checked again when the timer fires, since the palette may have been hidden or become
        // active meanwhile. The previous app is not reactivated, because the focus has already
        // gone elsewhere.
        if (m_window && m_window->isVisible() && !m_window->isActiveWindow() &&
            !QApplication::activePopupWidget())
            hide(false);
    });
}

void SearchWindowController::windowDidMove() {
    if (m_isRestoringPosition || !m_window)
        return;
    // The window manager confirms the controller's own placements late.
    if (m_window->lastPlacedPosition() == m_window->geometry().topLeft())
        return;
    const QRectF frame = m_window->frame();
    AppSettings::setValue(originX, frame.x());
    // Stores the top edge as PaletteGeometry defines it, not frame.y(). savedPaletteOrigin()
    // combines it with the panel's size at the next opening.
    AppSettings::setValue(originY, PaletteGeometry::top(frame));
}

// Two sources are needed: the click monitor reports presses globally, and the filter on the
// application catches presses in the app's other windows.
void SearchWindowController::installClickMonitors() {
    m_clickMonitor->start();
    connect(m_clickMonitor, &GlobalClickMonitor::leftButtonPressed, this,
            &SearchWindowController::globalClick, Qt::UniqueConnection);
    m_globalClickMonitor = true;
    qApp->installEventFilter(this);
    m_localClickMonitor = true;
}

void SearchWindowController::removeClickMonitors() {
    // Each flag guards its own half, so show(), hide() and the destructor can call this whether or
    // not anything is installed.
    if (m_globalClickMonitor) {
        disconnect(m_clickMonitor, &GlobalClickMonitor::leftButtonPressed, this,
                   &SearchWindowController::globalClick);
        m_clickMonitor->stop();
        m_globalClickMonitor = false;
    }
    if (m_localClickMonitor) {
        // The application object may already be gone when the controller is destroyed during
        // shutdown.
        if (qApp)
            qApp->removeEventFilter(this);
        m_localClickMonitor = false;
    }
}

void SearchWindowController::globalClick() {
    // While a popup menu is open, a press belongs to the menu and must not close the palette.
    if (QApplication::activePopupWidget() || !m_window)
        return;
    // Presses in the palette are its own; those in other windows of the app the event filter
    // sees as well.
    if (QRectF(m_window->geometry()).contains(m_screens.pointer()))
        return;
    hide(false);
}

bool SearchWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends a press to the QWindow before the widgets inside it, so testing for a window object
    // considers it once. Presses in the palette's own window are excluded.
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_window &&
        watched != m_window->windowHandle() && !QApplication::activePopupWidget())
        hide(false);
    // The event is never consumed, so the click that closes the palette still does its work in the
    // other window.
    return false;
}
