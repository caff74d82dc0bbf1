/*
 * Plays the window manager in memory. A request such as setAbove() is logged first and then stored
 * in the window's state, which is created on first use; queries look the state up without creating
 * it and fall back to defaults. Any window that gets a state or a place in the stacking order is
 * also tracked, so that its destruction removes it from both. Focus is kept in two places, one of
 * our windows and a foreign id, and the foreign id wins while it is set.
 */
#include "platform/gui/FakeWindowServices.h"

#include <QGuiApplication>

namespace {
constexpr quint32 allDesktops = 0xFFFFFFFF;
} // namespace

FakeWindowServices::FakeWindowServices(QObject* parent)
    : WindowServices(parent) {}

void FakeWindowServices::track(QWindow* window) {
    // Connects once per window; without this check every touch would add another connection to
    // destroyed().
    if (m_tracked.contains(window))
        return;
    m_tracked.insert(window);
    connect(window, &QObject::destroyed, this, &FakeWindowServices::forget);
}

// Runs while the object is being destroyed, when it is no longer a QWindow: the pointer serves
// only for comparison and must not be dereferenced. Logged calls stay, but their QPointer reads
// null, as does m_active if it was this window.
void FakeWindowServices::forget(QObject* window) {
    m_tracked.remove(window);
    m_states.remove(window);
    m_stacking.removeIf([window](QWindow* w) { return static_cast<QObject*>(w) == window; });
}

// The reference points into the hash, so it must not be kept across a call that may add or remove
// another window's state.
FakeWindowServices::State& FakeWindowServices::stateOf(QWindow* window) {
    track(window);
    return m_states[window];
}

const FakeWindowServices::State* FakeWindowServices::findState(QWindow* window) const {
    const auto it = m_states.constFind(window);
    return it == m_states.cend() ? nullptr : &*it;
}

void FakeWindowServices::record(const QString& name, QWindow* window, const QVariant& argument) {
    m_calls.push_back({name, window, argument});
}

void FakeWindowServices::raiseToTop(QWindow* window) {
    track(window);
    // Removed first so that a window has one place in the list; the end of the list is the top.
    m_stacking.removeAll(window);
    m_stacking.append(window);
}

void FakeWindowServices::setAbove(QWindow* window, bool above) {
    record(QStringLiteral("setAbove"), window, above);
    stateOf(window).above = above;
}

void FakeWindowServices::setSkipTaskbar(QWindow* window, bool skip) {
    record(QStringLiteral("setSkipTaskbar"), window, skip);
    stateOf(window).skipTaskbar = skip;
}

void FakeWindowServices::setOnAllDesktops(QWindow* window, bool all) {
    record(QStringLiteral("setOnAllDesktops"), window, all);
    // Turning it off puts the window on the desktop current now, not on the one it had before.
    stateOf(window).desktop = all ? allDesktops : m_currentDesktop;
}

bool FakeWindowServices::isOnActiveDesktop(QWindow* window) const {
    const State* state = findState(window);
    // A window that was never given a desktop counts as being on the active one.
    if (!state || !state->desktop)
        return true;
    return *state->desktop == allDesktops || *state->desktop == m_currentDesktop;
}

void FakeWindowServices::moveToCurrentDesktop(QWindow* window) {
    record(QStringLiteral("moveToCurrentDesktop"), window);
    State& state = stateOf(window);
    // An unset desktop compares unequal too, so such a window gets the current one; a window on
    // all desktops stays there.
    if (state.desktop != allDesktops)
        state.desktop = m_currentDesktop;
}

void FakeWindowServices::activate(QWindow* window) {
    record(QStringLiteral("activate"), window);
    // Cleared because activeWindow() would otherwise go on answering with the foreign window.
    m_activeForeign = 0;
    if (!window->isVisible())
        window->show();
    raiseToTop(window);
    // Set without waiting for Qt to grant the focus, so activeWindow() names this window at once,
    // offscreen too.
    m_active = window;
    window->requestActivate();
}

// Raises the window but leaves both focus members alone, which is the difference from activate().
void FakeWindowServices::showWithoutActivating(QWindow* window) {
    record(QStringLiteral("showWithoutActivating"), window);
    if (!window->isVisible())
        showInactive(window);
    raiseToTop(window);
}

WId FakeWindowServices::activeWindow() const {
    if (m_activeForeign)
        return m_activeForeign;
    return m_active ? m_active->winId() : 0;
}

void FakeWindowServices::addForeignWindow(WId window, std::optional<qint64> process) {
    m_foreign.insert(window, process);
}

void FakeWindowServices::removeForeignWindow(WId window) {
    m_foreign.remove(window);
    // Keeps the rule that m_activeForeign is 0 or a window in m_foreign. With it cleared,
    // activeWindow() falls back to our own last activated window.
    if (m_activeForeign == window)
        m_activeForeign = 0;
}

void FakeWindowServices::setActiveForeignWindow(WId window) {
    // A foreign window must be added before it can get the focus; an unknown id counts as 0.
    m_activeForeign = m_foreign.contains(window) ? window : 0;
}

bool FakeWindowServices::startMove(QWindow* window, const QPoint& pointer) {
    record(QStringLiteral("startMove"), window, pointer);
    return m_movesWindows;
}

std::optional<qint64> FakeWindowServices::processOf(WId window) const {
    // The stored value is itself optional: a known window that does not tell its process gives
    // none, just like an unknown id.
    if (const auto it = m_foreign.constFind(window); it != m_foreign.cend())
        return *it;
    for (QWindow* mine : QGuiApplication::allWindows()) {
        // handle() is asked first because winId() would create a native window for one that has
        // none yet.
        if (mine->handle() && mine->winId() == window)
            return QCoreApplication::applicationPid();
    }
    return std::nullopt;
}

bool FakeWindowServices::activateWindow(WId id) {
    record(QStringLiteral("activateWindow"), nullptr, QVariant::fromValue(quint64(id)));
    if (m_foreign.contains(id)) {
        m_activeForeign = id;
        return true;
    }
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle() && window->winId() == id) {
            // One of our windows leaves two log entries, "activateWindow" with the id and then
            // "activate" with the window.
            activate(window);
            return true;
        }
    }
    return false;
}

// Walks the stacking order from the top for visible windows, then adds the remaining ones in the
// order given. With A, B, C stacked bottom to top, B hidden and D never stacked, asking for A, B,
// C, D gives C, A, B, D.
QList<QWindow*> FakeWindowServices::frontToBack(const QList<QWindow*>& windows) const {
    QList<QWindow*> result;
    for (auto it = m_stacking.crbegin(); it != m_stacking.crend(); ++it) {
        if (windows.contains(*it) && (*it)->isVisible())
            result.append(*it);
    }
    for (QWindow* window : windows) {
        if (!result.contains(window))
            result.append(window);
    }
    return result;
}

void FakeWindowServices::restackBelow(QWindow* window, QWindow* reference) {
    record(QStringLiteral("restackBelow"), window, QVariant::fromValue(reference));
    track(window);
    track(reference);
    // Taken out before the reference is looked up, since removing it afterwards could shift the
    // index. Putting C below A in A, B, C first leaves A, B, finds A at 0 and ends as C, A, B.
    m_stacking.removeAll(window);
    qsizetype at = m_stacking.indexOf(reference);
    // A reference that is not stacked yet enters on top, with the window directly beneath it.
    if (at < 0) {
        m_stacking.append(reference);
        at = m_stacking.size() - 1;
    }
    m_stacking.insert(at, window);
}

void FakeWindowServices::setShape(QWindow* window, const QRegion& shape) {
    record(QStringLiteral("setShape"), window, shape);
    stateOf(window).shape = shape;
}

void FakeWindowServices::setUrgent(QWindow* window, bool urgent) {
    record(QStringLiteral("setUrgent"), window, urgent);
    stateOf(window).urgent = urgent;
}

bool FakeWindowServices::isViewable(QWindow* window) const {
    // A value from setViewable() wins over visibility and desktop until clearViewable().
    if (const State* state = findState(window); state && state->viewable)
        return *state->viewable;
    return window->isVisible() && isOnActiveDesktop(window);
}

void FakeWindowServices::watchFrame(QWindow* window) {
    // Counted, so that several watchers can share a window: after two watches and one unwatch it
    // is still watched.
    ++stateOf(window).watches;
}

void FakeWindowServices::unwatchFrame(QWindow* window) {
    State& state = stateOf(window);
    if (state.watches > 0)
        --state.watches;
}

int FakeWindowServices::callCount(const QString& name, QWindow* window) const {
    int count = 0;
    for (const Call& call : m_calls) {
        // Without a window every call of that name counts, including those whose window has since
        // been destroyed.
        if (call.name == name && (!window || call.window == window))
            ++count;
    }
    return count;
}

bool FakeWindowServices::isAbove(QWindow* window) const {
    const State* state = findState(window);
    return state && state->above;
}

bool FakeWindowServices::skipsTaskbar(QWindow* window) const {
    const State* state = findState(window);
    return state && state->skipTaskbar;
}

bool FakeWindowServices::isUrgent(QWindow* window) const {
    const State* state = findState(window);
    return state && state->urgent;
}

QRegion FakeWindowServices::shapeOf(QWindow* window) const {
    const State* state = findState(window);
    return state ? state->shape : QRegion();
}

bool FakeWindowServices::isWatched(QWindow* window) const {
    const State* state = findState(window);
    return state && state->watches > 0;
}

std::optional<quint32> FakeWindowServices::desktopOf(QWindow* window) const {
    const State* state = findState(window);
    return state ? state->desktop : std::nullopt;
}

QList<QWindow*> FakeWindowServices::stacking() const {
    return m_stacking;
}

void FakeWindowServices::setCompositor(bool active) {
    if (m_compositor == active)
        return;
    m_compositor = active;
    emit compositorChanged(active);
}

// Emits nothing, even for watched windows whose viewability changes with it; reportFrameChange()
// can announce that.
void FakeWindowServices::setCurrentDesktop(quint32 desktop) {
    m_currentDesktop = desktop;
}

void FakeWindowServices::setDesktop(QWindow* window, quint32 desktop) {
    stateOf(window).desktop = desktop;
}

void FakeWindowServices::setStacking(const QList<QWindow*>& bottomToTop) {
    for (QWindow* window : bottomToTop)
        track(window);
    // Replaces the whole order: a window left out loses its place but keeps its state.
    m_stacking = bottomToTop;
}

void FakeWindowServices::setViewable(QWindow* window, bool viewable) {
    State& state = stateOf(window);
    state.viewable = viewable;
    // Sent on each call for a watched window, even when the value is the one it already had.
    if (state.watches > 0)
        emit frameChanged(window);
}

void FakeWindowServices::clearViewable(QWindow* window) {
    State& state = stateOf(window);
    state.viewable.reset();
    if (state.watches > 0)
        emit frameChanged(window);
}

void FakeWindowServices::reportFrameChange(QWindow* window) {
    // Unlike setViewable(), this does not ask whether the window is watched.
    emit frameChanged(window);
}
