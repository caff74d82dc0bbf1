// The note panel's two drag loops: the single snap drag and the group drag of touching notes,
// their settle at the release and the feedback of a new contact.
#include "windows/StickyPanel.h"
#include "windows/StickyPanelDragLoop.h"
#include "windows/StickyWindowManager.h"

#include "platform/NotificationCenter.h"
#include "platform/gui/DesktopScreens.h"
#include "store/AppSettings.h"
#include "windows/FrameGeometry.h"
#include "windows/FrameTween.h"
#include "windows/SnapClickSound.h"
#include "windows/SnapSolver.h"

#include <QPointer>

#include <cmath>

using namespace FrameGeometry;

namespace {

constexpr double defaultSnapDistance = 14;
constexpr double idleSpeedReset = 0.05;
constexpr double onTarget = 0.01;
constexpr double sameLine = 0.001;

double attractionDistance() {
    const double d = AppSettings::number(SettingsKey::snapDistance, defaultSnapDistance);
    return d > 0 ? d : defaultSnapDistance;
}

// The nearest line within `reach` of `value`; the earlier one among equally near lines.
std::optional<double> nearestLine(const std::vector<double>& lines, double value, double reach) {
    std::optional<double> best;
    double bestDistance = 0;
    for (double line : lines) {
        const double d = std::fabs(value - line);
        if (d <= reach && (!best || d < bestDistance)) {
            best = line;
            bestDistance = d;
        }
    }
    return best;
}

bool holds(const std::vector<double>& lines, double held) {
    return std::any_of(lines.begin(), lines.end(),
                       [held](double l) { return std::fabs(l - held) < sameLine; });
}

// One axis of a snap step: the held line while it still exists and lies within reach, else a
// new one when new lines may engage.
std::optional<double> lineOnAxis(const std::vector<double>& lines, double value,
                                 const std::optional<double>& held, double reach, bool allowNew) {
    if (held && reach >= std::fabs(value - *held) && holds(lines, *held))
        return held;
    if (allowNew)
        return nearestLine(lines, value, reach);
    return std::nullopt;
}

bool changed(const std::optional<double>& line, const std::optional<double>& held) {
    if (!line && !held)
        return false;
    return !(line && held && *line == *held);
}

QRectF unionOf(const std::vector<QRectF>& frames) {
    QRectF u;
    for (const QRectF& f : frames)
        u = u.isNull() ? f : u.united(f);
    return u;
}

} // namespace

void StickyPanel::alignmentFeedback() const {
    if (manager && manager->alignmentFeedback)
        manager->alignmentFeedback();
}

QPointF StickyPanel::pointerLocation() const {
    return globalWindowSystemPoint(m_screens->pointer());
}

void StickyPanel::resetSnapState() {
    snapLineX.reset();
    snapLineY.reset();
    snapSmoother = SnapSmoother::forDrag(AppSettings::number(SettingsKey::snapDistance, 0));
    pointerSpeed = 0;
    lastPointerTime.reset();
}

StickyPanel::FrameCache
StickyPanel::makeFrameCache(const QSet<const StickyPanel*>& excluded) const {
    FrameCache cache;
    for (StickyPanel* p : connectablePanels()) {
        if (!excluded.contains(p))
            cache.emplace_back(p, p->frame());
    }
    return cache;
}

QList<StickyPanel*> StickyPanel::findConnectedPanels(StickyPanel* from,
                                                     std::optional<QList<StickyPanel*>> among) {
    QList<StickyPanel*> list = among ? *among : connectablePanels();
    if (!list.contains(from))
        list.append(from);
    std::vector<QRectF> frames;
    frames.reserve(std::size_t(list.size()));
    for (StickyPanel* p : list)
        frames.push_back(p->frame());
    const std::set<int> component = SnapSolver::connectedComponent(int(list.indexOf(from)), frames,
                                                                   SnapSolver::connectionThreshold);
    QList<StickyPanel*> group;
    for (int i = 0; i < list.size(); ++i) {
        if (component.count(i))
            group.append(list[i]);
    }
    return group;
}

StickyPanel::SnapStep StickyPanel::applySnap(const QPointF& p, const QSizeF& s,
                                             const QSet<const StickyPanel*>& excluding,
                                             const FrameCache& cache, const QPointF& delta,
                                             bool quiet) {
    if (!AppSettings::boolDefaultingTrue(SettingsKey::snapEnabled))
        return {p, p, false};
    std::vector<QRectF> neighbours;
    neighbours.reserve(cache.size());
    for (const auto& [panel, frame] : cache) {
        if (!excluding.contains(panel))
            neighbours.push_back(frame);
    }

    const double now = m_clock->uptime();
    if (!delta.isNull()) {
        if (lastPointerTime && now > *lastPointerTime)
            pointerSpeed = std::hypot(delta.x(), delta.y()) / (now - *lastPointerTime) * 0.4 +
                           pointerSpeed * 0.6;
        lastPointerTime = now;
    } else if (lastPointerTime && now - *lastPointerTime > idleSpeedReset) {
        pointerSpeed = 0;
    }

    std::optional<QRectF> screen;
    if (auto s = m_screens->screenOf(geometry()))
        screen = m_screens->toWindowSystem(s->visible);
    else if (auto main = m_screens->mainScreen())
        screen = m_screens->toWindowSystem(main->visible);

    const double reach = attractionDistance();
    const bool allowNew = quiet || pointerSpeed < fastPointerSpeed;
    const std::vector<double> xs =
        SnapSolver::linesX(QRectF(p, s), neighbours, screen, SnapSolver::snapGap);
    const std::optional<double> lineX = lineOnAxis(xs, p.x(), snapLineX, reach, allowNew);
    const std::vector<double> ys = SnapSolver::linesY(
        QRectF(QPointF(lineX.value_or(p.x()), p.y()), s), neighbours, screen, SnapSolver::snapGap);
    const std::optional<double> lineY = lineOnAxis(ys, p.y(), snapLineY, reach, allowNew);

    if (!quiet) {
        if (lineX && (!snapLineX || *snapLineX != *lineX)) {
            lastSnapDirection = p.x() > *lineX ? QStringLiteral("left") : QStringLiteral("right");
            alignmentFeedback();
            didSnap = true;
        }
        if (lineY && (!snapLineY || *snapLineY != *lineY)) {
            lastSnapDirection = p.y() > *lineY ? QStringLiteral("bottom") : QStringLiteral("top");
            alignmentFeedback();
            didSnap = true;
        }
    }

    const QPointF settled(lineX ? *lineX : nearestLine(xs, p.x(), reach).value_or(p.x()),
                          lineY ? *lineY : nearestLine(ys, p.y(), reach).value_or(p.y()));
    const bool xChanged = changed(lineX, snapLineX);
    const bool yChanged = changed(lineY, snapLineY);
    snapSmoother.decay(now);
    const QPointF shown = snapSmoother.retarget(
        QPointF(lineX.value_or(p.x()), lineY.value_or(p.y())), delta, xChanged, yChanged, now);
    snapLineX = lineX;
    snapLineY = lineY;
    return {shown, settled, lineX || lineY};
}

// ---- The loops ----

void StickyPanel::runSnapDrag(const QPointF& startMouse, bool useMiddleButton) {
    finishSettling();
    const QRectF f0 = frame();
    resetSnapState();
    didSnap = false;
    lastSnapDirection = QStringLiteral("both");
    auto drag = std::make_unique<DragLoop>();
    drag->button = useMiddleButton ? Qt::MiddleButton : Qt::LeftButton;
    const QList<StickyPanel*> connectable = connectablePanels();
    for (StickyPanel* p : connectable)
        drag->neighbours.append(p);
    drag->connected = findConnectedPanels(this, connectable).size() > 1;
    drag->cache = makeFrameCache({this});
    drag->startMouse = drag->previousPointer = startMouse;
    drag->startOrigin = drag->raw = f0.topLeft();
    drag->size = f0.size();
    drag->target = applySnap(f0.topLeft(), f0.size(), {}, drag->cache, {}, true).settled;
    drag->check = drag->connected;
    m_drag = std::move(drag);
}

void StickyPanel::runGroupDrag(const QList<StickyPanel*>& group, bool useMiddleButton,
                               std::optional<QPointF> startMouse) {
    const QPointF m0 = startMouse.value_or(pointerLocation());
    for (StickyPanel* p : group)
        p->finishSettling();
    auto drag = std::make_unique<DragLoop>();
    drag->group = true;
    drag->button = useMiddleButton ? Qt::MiddleButton : Qt::LeftButton;
    std::vector<QRectF> frames;
    for (StickyPanel* p : group) {
        const QRectF f = p->frame();
        drag->members.emplace_back(p, f.topLeft());
        drag->excluded.insert(p);
        frames.push_back(f);
    }
    resetSnapState();
    didSnap = false;
    lastSnapDirection = QStringLiteral("both");
    for (StickyPanel* p : connectablePanels())
        drag->neighbours.append(p);
    drag->cache = makeFrameCache(drag->excluded);
    const QRectF b0 = unionOf(frames);
    drag->startMouse = drag->previousPointer = m0;
    drag->startOrigin = drag->raw = b0.topLeft();
    drag->size = b0.size();
    drag->target =
        applySnap(b0.topLeft(), b0.size(), drag->excluded, drag->cache, {}, true).settled;
    m_drag = std::move(drag);
}

void StickyPanel::dragStep(const QPointF& m) {
    DragLoop& d = *m_drag;
    const QPointF pointerDelta = m - d.previousPointer;
    d.previousPointer = m;
    if (!d.group) {
        d.raw = d.startOrigin + (m - d.startMouse);
        const SnapStep r = applySnap(d.raw, d.size, {}, d.cache, pointerDelta, false);
        setFrame(QRectF(r.shown, frame().size()));
        d.target = r.settled;
        if (r.attracted || d.check) {
            const QList<StickyPanel*> group = findConnectedPanels(this, d.livingNeighbours());
            const bool joined = group.size() > 1;
            if (joined && !d.connected)
                playConnectFeedback(group, true);
            d.connected = d.check = joined;
        } else {
            d.check = false;
        }
    } else {
        const QPointF offsetOfPointer = m - d.startMouse;
        std::vector<QRectF> frames;
        for (const auto& [p, origin] : d.members) {
            if (p)
                frames.emplace_back(origin + offsetOfPointer, p->frame().size());
        }
        const QRectF b = unionOf(frames);
        const SnapStep r =
            applySnap(b.topLeft(), b.size(), d.excluded, d.cache, pointerDelta, false);
        d.raw = b.topLeft();
        d.target = r.settled;
        const QPointF offset = r.shown - d.startOrigin;
        for (const auto& [p, origin] : d.members) {
            if (p)
                p->setFrame(QRectF(origin + offset, p->frame().size()));
        }
        if (r.attracted || d.priorAttraction) {
            const QList<StickyPanel*> group = findConnectedPanels(this, d.livingNeighbours());
            const bool outside = std::any_of(group.begin(), group.end(), [&d](StickyPanel* p) {
                return !d.excluded.contains(p);
            });
            if (outside && !d.touchingOutside)
                playConnectFeedback(group, false);
            d.touchingOutside = outside;
        }
        d.priorAttraction = r.attracted;
    }
    updateGlideTimer();
}

void StickyPanel::glideStep() {
    if (!m_drag)
        return;
    DragLoop& d = *m_drag;
    const SnapStep r = applySnap(d.raw, d.size, d.group ? d.excluded : QSet<const StickyPanel*>(),
                                 d.cache, {}, false);
    d.target = r.settled;
    if (!d.group) {
        setFrame(QRectF(r.shown, frame().size()));
    } else {
        const QPointF offset = r.shown - d.startOrigin;
        for (const auto& [p, origin] : d.members) {
            if (p)
                p->setFrame(QRectF(origin + offset, p->frame().size()));
        }
    }
    updateGlideTimer();
}

void StickyPanel::updateGlideTimer() {
    if (m_drag && snapSmoother.isGliding()) {
        if (!m_glideTimer)
            m_glideTimer =
                m_clock->makeTimer([this] { glideStep(); }, true, Clock::Precision::Precise);
        if (!m_glideTimer->isActive())
            m_glideTimer->start(glideInterval);
    } else if (m_glideTimer) {
        m_glideTimer->stop();
    }
}

void StickyPanel::endDrag() {
    if (!m_drag)
        return;
    const std::unique_ptr<DragLoop> d = std::move(m_drag);
    if (m_glideTimer)
        m_glideTimer->stop();
    QPointer<StickyPanel> self(this);
    if (!d->group) {
        const QPointF origin = frame().topLeft();
        if (std::fabs(origin.x() - d->target.x()) > onTarget ||
            std::fabs(origin.y() - d->target.y()) > onTarget) {
            const bool connected = d->connected;
            settle({{this, d->target}}, [self, connected] {
                if (!self || connected)
                    return;
                const QList<StickyPanel*> group = findConnectedPanels(self);
                if (group.size() > 1)
                    self->playConnectFeedback(group, true);
            });
        }
        didSnap = false;
        return;
    }
    std::vector<QRectF> frames;
    for (const auto& [p, origin] : d->members) {
        if (p)
            frames.push_back(p->frame());
    }
    const QPointF delta = d->target - unionOf(frames).topLeft();
    if (std::fabs(delta.x()) > onTarget || std::fabs(delta.y()) > onTarget) {
        std::vector<std::pair<StickyPanel*, QPointF>> targets;
        for (const auto& [p, origin] : d->members) {
            if (p)
                targets.emplace_back(p.data(), p->frame().topLeft() + delta);
        }
        const QSet<const StickyPanel*> excluded = d->excluded;
        const bool touchingOutside = d->touchingOutside;
        settle(targets, [self, excluded, touchingOutside] {
            if (!self || touchingOutside)
                return;
            const QList<StickyPanel*> group = findConnectedPanels(self);
            if (std::any_of(group.begin(), group.end(),
                            [&excluded](StickyPanel* p) { return !excluded.contains(p); }))
                self->playConnectFeedback(group, false);
        });
    }
    if (noteId)
        handleTutorial(TutorialCoordinator::GroupDragged{*noteId});
}

// ---- Settling ----

void StickyPanel::settle(const std::vector<std::pair<StickyPanel*, QPointF>>& targets,
                         std::function<void()> completion) {
    auto remaining = std::make_shared<int>(int(targets.size()));
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    QPointer<StickyPanel> self(this);
    std::vector<std::unique_ptr<FrameTween>> tweens;
    for (const auto& [panel, origin] : targets) {
        tweens.push_back(std::make_unique<FrameTween>(
            *panel, QRectF(origin, panel->frame().size()), settleDuration,
            [self, remaining, done] {
                if (--*remaining > 0)
                    return;
                const std::function<void()> completion = std::move(*done);
                if (self) {
                    // Released on a later turn: this runs inside one of them.
                    auto finished = std::move(self->m_settleTweens);
                    self->m_settleTweens.clear();
                    self->m_clock->releaseLater(self, std::move(finished));
                }
                if (completion)
                    completion();
            },
            *m_clock));
    }
    m_settleTweens = std::move(tweens);
}

bool StickyPanel::isSettling() const {
    return std::any_of(m_settleTweens.begin(), m_settleTweens.end(),
                       [](const std::unique_ptr<FrameTween>& t) { return t->isRunning(); });
}

void StickyPanel::finishSettling() {
    std::vector<std::unique_ptr<FrameTween>> tweens = std::move(m_settleTweens);
    m_settleTweens.clear();
    for (const std::unique_ptr<FrameTween>& tween : tweens) {
        if (tween->isRunning())
            tween->finish();
    }
}

// ---- Feedback ----

void StickyPanel::playConnectFeedback(const QList<StickyPanel*>& group, bool tutorialSnap) {
    const double now = m_clock->uptime();
    if (AppSettings::boolDefaultingTrue(SettingsKey::soundEnabled) &&
        (!lastSoundTime || now - *lastSoundTime > soundInterval)) {
        if (m_clickSound)
            m_clickSound->play();
        lastSoundTime = now;
    }
    const QString direction = lastSnapDirection;
    QList<QPointer<StickyPanel>> panels;
    for (StickyPanel* p : group)
        panels.append(p);
    QPointer<StickyPanel> self(this);
    m_clock->singleShot(this, Clock::Milliseconds(0), [self, panels, direction, tutorialSnap] {
        if (!self)
            return;
        QSet<QString> ids;
        for (const QPointer<StickyPanel>& p : panels) {
            if (!p || !p->noteId)
                continue;
            ids.insert(*p->noteId);
            self->m_notifications->post(NotificationName::StickyGripAnimation, *p->noteId,
                                        {{QStringLiteral("axis"), direction}});
        }
        if (tutorialSnap)
            self->handleTutorial(TutorialCoordinator::Snapped{ids});
    });
}
