/*
 * Builds a window whose toolbar picks one page at a time and keeps the window as tall as that
 * page. A tab click (select) and a page layout change (fitWindowToSelectedTab) take the same path:
 * targetHeight measures the page, frame turns this into a window rectangle bounded by the screen,
 * showScrolling sizes the scrolled content, and setFrame or animateResize applies the rectangle.
 * One repeating timer drives tick, which finishes a resize before it advances a fade.
 * m_isSwitching holds from the start of an animated switch until its fade ends, and turns away
 * other switches and refits meanwhile.
 */
#include "settings/PreferencesWindowController.h"

#include "platform/gui/AppPalette.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/ScreenFit.h"
#include "platform/gui/SymbolIcon.h"
#include "settings/AppearanceTab.h"
#include "settings/EditorTab.h"
#include "settings/GeneralTab.h"
#include "settings/HotkeysTab.h"
#include "settings/PreferencesView.h"
#include "store/AppSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

// One running resize or fade: a function of clock time from `start` over `seconds`.
struct PreferencesWindowController::Tween {
    double start = 0;
    double seconds = 0;
    QRect from;
    QRect to;
    std::function<void()> completion;

    // A duration of zero or less counts as finished, which also avoids dividing by zero. With
    // start 10 and seconds 0.2, a clock time of 10.05 gives 0.25, and from 10.2 on the answer
    // stays 1.
    double progress(double now) const {
        return seconds <= 0 ? 1.0 : std::clamp((now - start) / seconds, 0.0, 1.0);
    }
};

namespace {

constexpr int iconSize = 22;

QEasingCurve easeInOut() {
    return QEasingCurve(QEasingCurve::InOutQuad);
}

} // namespace

PreferencesWindowController::PreferencesWindowController(PreferencesServices services)
    : m_clock(services.clock ? *services.clock : Clock::system())
    , m_screens(services.screens ? *services.screens : DesktopScreens::system()) {
    // The order matters beyond the toolbar: the selected tab is stored as an index into this list,
    // so moving an entry changes which tab a stored value opens. The ids must differ, because
    // toolbarItemClicked takes the first match.
    m_tabs = {
        {QStringLiteral("prefs.General"), QStringLiteral("General"), QStringLiteral("gearshape"),
         new GeneralTab(services.updates)},
        {QStringLiteral("prefs.Appearance"), QStringLiteral("Appearance"),
         QStringLiteral("paintpalette"), new AppearanceTab},
        {QStringLiteral("prefs.Editor"), QStringLiteral("Editor"), QStringLiteral("note.text"),
         new EditorTab},
        {QStringLiteral("prefs.Hotkeys"), QStringLiteral("Hotkeys"), QStringLiteral("keyboard"),
         new HotkeysTab(services.accessibility)},
    };
    build();
}

// The clock and screens are held by reference and must outlive this object. At least one tab is
// needed, since build ends by selecting one, and build hands the pages to the window.
PreferencesWindowController::PreferencesWindowController(std::vector<Tab> tabs, Clock& clock,
                                                         DesktopScreens* screens)
    : m_clock(clock)
    , m_screens(screens ? *screens : DesktopScreens::system())
    , m_tabs(std::move(tabs)) {
    build();
}

// The window goes first, while the state its event filters read still exists.
PreferencesWindowController::~PreferencesWindowController() {
    m_frameTimer.reset();
    m_window.reset();
}

QWidget* PreferencesWindowController::window() const {
    return m_window.get();
}

void PreferencesWindowController::build() {
    m_window =
        std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint |
                                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_window->setObjectName(identifier);
    m_window->setWindowTitle(QStringLiteral("Settings"));
    AppPalette::follow(m_window.get());

    m_toolbar = new QToolBar(m_window.get());
    m_toolbar->setObjectName(toolbarIdentifier);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(iconSize, iconSize));
    m_actions = new QActionGroup(m_toolbar);
    m_actions->setExclusive(true);

    const auto spacer = [] {
        auto* w = new QWidget;
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return w;
    };
    // Expanding spacers at both ends keep the tab buttons centred.
    m_toolbar->addWidget(spacer());
    for (const Tab& tab : m_tabs) {
        // An action created with the group as parent joins it at once, so the group lists the
        // actions in m_tabs order; select and refreshIcons rely on one index fitting both lists.
        auto* item = new QAction(tab.label, m_actions);
        item->setObjectName(tab.id);
        item->setData(tab.id);
        item->setCheckable(true);
        m_toolbar->addAction(item);
        if (QWidget* button = m_toolbar->widgetForAction(item)) {
            button->setObjectName(tab.id);
            button->setAccessibleDescription(tab.label);
        }
        // The setChecked calls in select do not emit triggered, so checking a tab there cannot
        // lead back into select.
        connect(item, &QAction::triggered, this, [this, item] { toolbarItemClicked(item); });
    }
    m_toolbar->addWidget(spacer());

    m_content = new QWidget;
    m_box = ScreenFit::scrollingBox(m_content, m_window.get());
    m_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_box, 1);

    for (const Tab& tab : m_tabs) {
        tab.controller->setParent(m_content);
        tab.controller->hide();
    }
    m_content->installEventFilter(this);
    m_window->installEventFilter(this);

    // The window needs a real size before the first select, because frame works out the new height
    // as a difference from the current one.
    const int toolbarHeight = m_toolbar->sizeHint().height();
    m_window->setFixedSize(PreferencesPage::pageWidth, toolbarHeight + initialContentHeight);
    m_content->resize(PreferencesPage::pageWidth, initialContentHeight);
    refreshIcons();

    const QVariant remembered = AppSettings::value(AppSettings::OtherKey::preferencesSelectedTab);
    // A missing or non-numeric setting opens the first tab. NaN must be replaced before the clamp,
    // which would let it through to the int conversion. With four tabs, 2.7 opens index 2, 9 opens
    // index 3 and -1 opens index 0; select then stores the corrected index.
    const double index = AppSettings::numberValue(remembered).value_or(0);
    select(int(std::clamp(std::isfinite(index) ? index : 0.0, 0.0, double(m_tabs.size() - 1))),
           false);
}

// The symbols are drawn in the window's text colour, so they follow the appearance.
void PreferencesWindowController::refreshIcons() {
    const QList<QAction*> items = m_actions->actions();
    for (size_t i = 0; i < m_tabs.size(); ++i)
        items[qsizetype(i)]->setIcon(SymbolIcon::icon(m_tabs[i].symbol, iconSize,
                                                      PreferencesStyle::primary(m_window.get())));
}

// Uses the toolbar's size hint, as build and frame do, so the three agree even before the layout
// has given the toolbar its height. Right after build sets the size, this is initialContentHeight.
int PreferencesWindowController::contentHeight() const {
    return m_window->height() - m_toolbar->sizeHint().height();
}

void PreferencesWindowController::toolbarItemClicked(QAction* item) {
    const QString id = item ? item->data().toString() : QString();
    for (int i = 0; i < int(m_tabs.size()); ++i) {
        if (m_tabs[size_t(i)].id == id) {
            select(i, true);
            return;
        }
    }
}

void PreferencesWindowController::select(int index, bool animated) {
    const QList<QAction*> items = m_actions->actions();
    // The click has already checked its own action in the exclusive group, so a refused switch
    // must check the current tab's action again, or the toolbar would mark a page that is not
    // shown. The index starts at -1, which lets the first call from build through even for tab 0.
    if (index == m_selectedIndex || m_isSwitching || !m_window || !m_content) {
        if (m_selectedIndex >= 0)
            items[m_selectedIndex]->setChecked(true);
        return;
    }
    items[index]->setChecked(true);
    AppSettings::setValue(AppSettings::OtherKey::preferencesSelectedTab, index);
    m_selectedIndex = index;

    for (const Tab& tab : m_tabs)
        tab.controller->hide();
    PreferencesPage* page = m_tabs[size_t(index)].controller;
    page->setGeometry(m_content->rect());
    const bool onScreen = m_window->isVisible();
    if (animated && onScreen) {
        // The page is made transparent before it is shown, so that it stays unseen while the
        // window resizes and only appears with the fade.
        auto* effect = new QGraphicsOpacityEffect(page);
        effect->setOpacity(0);
        page->setGraphicsEffect(effect);
        m_fadeEffect = effect;
    } else {
        page->setGraphicsEffect(nullptr);
    }
    page->show();
    if (page->layout())
        page->layout()->activate();

    // Only the shown page may refit the window, so the filter leaves the previous page before it
    // goes on the new one.
    if (m_heightObservation)
        m_heightObservation->removeEventFilter(this);
    m_heightObservation = page;
    page->installEventFilter(this);

    m_box->verticalScrollBar()->setValue(0);
    const int wanted = targetHeight(index);
    const std::optional<QRect> target = frame(wanted);
    // Only a page too tall for the screen makes frame add the scroll bar's width, so a width above
    // pageWidth means scrolling. With no target the window already has the right size, and its own
    // width gives the answer.
    showScrolling(wanted,
                  (target ? target->width() : m_window->width()) > PreferencesPage::pageWidth);
    // No resize means no fade would follow, so the effect is removed here; otherwise the page
    // would stay at opacity 0.
    if (!target) {
        page->setGraphicsEffect(nullptr);
        return;
    }
    if (animated && onScreen) {
        m_isSwitching = true;
        QPointer<QWidget> shown = page;
        animateResize(*target, [this, shown] {
            fadeIn(shown, [this] {
                // The flag is cleared first because the refit returns early while it is set. The
                // refit then catches up with layout changes turned away during the switch.
                m_isSwitching = false;
                fitWindowToSelectedTab();
            });
        });
        return;
    }
    setFrame(*target);
    page->setGraphicsEffect(nullptr);
}

int PreferencesWindowController::targetHeight(int index) const {
    const PreferencesPage* page = m_tabs[size_t(index)].controller;
    const int preferred = page->idealHeight();
    return preferred > 0 ? preferred : page->sizeHint().height();
}

std::optional<QRect> PreferencesWindowController::availableArea() const {
    // The screen the window is on; the primary one, where it is placed, before it is shown.
    std::optional<ScreenGeometry::Screen> screen = m_screens.screenOf(QRectF(m_window->geometry()));
    if (!screen)
        screen = m_screens.primary();
    if (!screen)
        return std::nullopt;
    // Rounds fractional edges outward to whole pixels.
    return screen->visible.toAlignedRect();
}

std::optional<QRect> PreferencesWindowController::frame(int fittingContentHeight) const {
    if (!m_window || !m_content)
        return std::nullopt;
    const QMargins margins = ScreenFit::frameOf(m_window.get());
    const std::optional<QRect> area = availableArea();
    int height = fittingContentHeight;
    int width = PreferencesPage::pageWidth;
    if (area) {
        // With room for a client area 700 high and a toolbar of 60, a page of 900 gets 640 and the
        // window grows wider by the scroll bar, so the page keeps its full width beside it.
        const int tallest =
            ScreenFit::tallestClient(*area, margins) - m_toolbar->sizeHint().height();
        if (height > tallest) {
            height = std::max(tallest, 0);
            width += m_box->verticalScrollBar()->sizeHint().width();
        }
    }
    const int delta = height - contentHeight();
    // The delta is a whole number, so this holds only when it is 0.
    if (std::abs(delta) <= 0.5 && width == m_window->width())
        return std::nullopt;
    // Qt's y grows downward, so keeping the top edge keeps y; unless the bottom would leave the
    // screen.
    const QRect current = m_window->geometry();
    const QRect kept(current.x(), current.y(), width, current.height() + delta);
    return area ? ScreenFit::keptWithin(kept, margins, *area) : kept;
}

// A page that does not fit scrolls, its whole height inside the box; one that fits is only
// clipped while the window grows to it.
void PreferencesWindowController::showScrolling(int pageHeight, bool scrolls) {
    m_box->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_content->setMinimumHeight(pageHeight);
    // Content fills at least the visible box: in a viewport of 400, a page of 300 gets 400 and one
    // of 900 gets 900. A change of size reaches the page through eventFilter.
    m_content->resize(m_content->width(), std::max(pageHeight, m_box->viewport()->height()));
}

void PreferencesWindowController::fitWindowToSelectedTab() {
    if (m_isSwitching || m_selectedIndex < 0 || !m_window)
        return;
    const int wanted = targetHeight(m_selectedIndex);
    const std::optional<QRect> target = frame(wanted);
    showScrolling(wanted,
                  (target ? target->width() : m_window->width()) > PreferencesPage::pageWidth);
    if (!target)
        return;
    if (m_window->isVisible())
        animateResize(*target, {});
    else
        setFrame(*target);
}

void PreferencesWindowController::setFrame(const QRect& frame) {
    // Only the height changes. The corner is given again with each size: Qt sends a position
    // with every resize, and openbox, which rewrites the frame of a fixed-size window as its
    // size changes, may take one of them for the window's own instead of its frame's and move
    // the window by the frame's border and title.
    m_window->setFixedSize(frame.size());
    // Comes after setFixedSize, because setGeometry is held to the minimum and maximum size and
    // the old limits would keep the former height.
    m_window->setGeometry(frame);
}

void PreferencesWindowController::animateResize(const QRect& target,
                                                std::function<void()> completion) {
    // Starts from the window's present geometry and replaces a resize still under way, whose
    // completion is then dropped. A switch's own resize is not replaced this way, since
    // m_isSwitching stops the callers.
    m_resize = std::make_unique<Tween>(Tween{m_clock.uptime(), resizeSeconds, m_window->geometry(),
                                             target, std::move(completion)});
    if (!m_frameTimer)
        m_frameTimer = m_clock.makeTimer([this] { tick(); }, true, Clock::Precision::Precise);
    if (!m_frameTimer->isActive())
        m_frameTimer->start(Clock::Milliseconds(16));
}

void PreferencesWindowController::fadeIn(QWidget* page, std::function<void()> completion) {
    // If the page or its effect has gone, the completion still runs, as it is what clears
    // m_isSwitching.
    if (!page || !m_fadeEffect) {
        if (completion)
            completion();
        return;
    }
    m_fade = std::make_unique<Tween>(
        Tween{m_clock.uptime(), fadeSeconds, QRect(), QRect(), std::move(completion)});
    // The timer exists by now, because fadeIn is called only from the completion of a resize that
    // animateResize started.
    if (!m_frameTimer->isActive())
        m_frameTimer->start(Clock::Milliseconds(16));
}

void PreferencesWindowController::tick() {
    const double now = m_clock.uptime();
    if (m_resize) {
        const double t = m_resize->progress(now);
        const double eased = easeInOut().valueForProgress(t);
        const QRect& from = m_resize->from;
        const QRect& to = m_resize->to;
        // Going from 400 to 600, a quarter of the time eases to 0.125 and gives 425. Only the
        // height is eased; position and width take their final values on the first tick.
        const int height = int(std::lround(from.height() + (to.height() - from.height()) * eased));
        setFrame(QRect(to.x(), to.y(), to.width(), t >= 1 ? to.height() : height));
        if (t >= 1) {
            // Moved out before the reset, since the completion may itself start a new tween and
            // must not be destroyed while it runs.
            auto completion = std::move(m_resize->completion);
            m_resize.reset();
            if (completion)
                completion();
        }
    } else if (m_fade) {
        const double t = m_fade->progress(now);
        if (m_fadeEffect)
            m_fadeEffect->setOpacity(easeInOut().valueForProgress(t));
        if (t >= 1) {
            if (m_fadeEffect && m_fadeEffect->parent())
                static_cast<QWidget*>(m_fadeEffect->parent())->setGraphicsEffect(nullptr);
            auto completion = std::move(m_fade->completion);
            m_fade.reset();
            if (completion)
                completion();
        }
    }
    // Checked after the completions, so a fade or refit they have just started keeps the timer
    // running.
    if (!m_resize && !m_fade && m_frameTimer)
        m_frameTimer->stop();
}

bool PreferencesWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_heightObservation && event->type() == QEvent::LayoutRequest) {
        if (!m_refitQueued) {
            m_refitQueued = true;
            // The filter sees the request before the page does, so the refit is queued to measure
            // after the page has handled it. The flag folds a burst of requests into one refit.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_refitQueued = false;
                    fitWindowToSelectedTab();
                },
                Qt::QueuedConnection);
        }
    } else if (watched == m_content && event->type() == QEvent::Resize) {
        // Hidden pages are left alone; select gives a page the current size before showing it.
        if (m_selectedIndex >= 0)
            m_tabs[size_t(m_selectedIndex)].controller->setGeometry(m_content->rect());
    } else if (watched == m_window.get() && event->type() == QEvent::PaletteChange) {
        refreshIcons();
    }
    return QObject::eventFilter(watched, event);
}
