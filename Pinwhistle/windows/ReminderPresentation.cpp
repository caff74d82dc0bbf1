/*
 * Puts three displays on a note's window: the due alarm, the focus flash and the preview. An alarm
 * runs from raiseForReminder through attachAlarmHalo to restoreAfterReminder, where
 * detachAlarmHalo takes the halo over and fades it. Alarms and previews share one halo per note,
 * found by note id; a flash owns its halo under a number of its own and gives way to one already
 * there. The timed endings look their entry up again when they fire, because a closed window or a
 * newer preview may have removed or replaced it.
 */
#include "windows/ReminderPresentation.h"

#include "noteview/AlarmHaloWindow.h"
#include "noteview/Animation.h"
#include "noteview/NoteViewModel.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/WindowServices.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QEvent>
#include <QPainter>

#include <array>
#include <cmath>

// ---- The bounce ----

namespace TapBounce {

// Finds the pair of keys around `t` and eases between their values. At t = 0.22, x is 0.44,
// halfway from 0.28 to 0.6, so the result is 0.96 plus 0.04 times the second curve at 0.5.
double scale(double t) {
    struct Key {
        double time;
        double value;
    };
    static constexpr std::array<Key, 5> keys{
        {{0, 1.0}, {0.28, 0.96}, {0.6, 1.0}, {0.8, 0.985}, {1, 1.0}}};
    // curves[i] leads from keys[i] to keys[i + 1], so there must be one curve fewer than there are
    // keys.
    static const std::array<TimingCurve, 4> curves{TimingCurve::easeOut(), TimingCurve::easeInOut(),
                                                   TimingCurve::easeOut(),
                                                   TimingCurve::easeInOut()};
    // Times before the start or past the end take the first or last key, both 1.0, so the content
    // rests at full size.
    const double x = std::clamp(t / duration, 0.0, 1.0);
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        if (x <= keys[i + 1].time) {
            const double p = (x - keys[i].time) / (keys[i + 1].time - keys[i].time);
            return keys[i].value + (keys[i + 1].value - keys[i].value) * curves[i].value(p);
        }
    }
    return 1.0;
}

} // namespace TapBounce

void ScaleAboutCentreEffect::setScale(double scale) {
    if (m_scale == scale)
        return;
    m_scale = scale;
    update();
}

void ScaleAboutCentreEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset);
    // The painter applies the last transform first: a point is moved so that the centre is the
    // origin, scaled, then moved back. With the centre at x = 100 and a scale of 0.96, x = 0 is
    // drawn at 4 and x = 100 stays put.
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, source);
    painter->restore();
}

// ---- Presentation ----

namespace {

void logAlarm(const QString& line) {
    DiagnosticLog::shared().append(line, QStringLiteral("alarm"));
}

} // namespace

ReminderPresentation::ReminderPresentation(StickyWindowManager& manager)
    : m_manager(manager) {}

// An entry leaves m_resizeObserved at its panel's Destroy event, so the keys left here are panels
// that still exist.
ReminderPresentation::~ReminderPresentation() {
    for (auto it = m_resizeObserved.cbegin(); it != m_resizeObserved.cend(); ++it)
        it.key()->removeEventFilter(this);
}

AlarmHaloWindow* ReminderPresentation::halo(const QString& noteId) const {
    const auto it = m_alarmHalos.find(noteId);
    return it == m_alarmHalos.end() ? nullptr : it->second.get();
}

// A finished bounce leaves its entry in m_bounces, but the QPointer in it turns null once the
// effect is deleted. The test is therefore on the pointer, not on the key.
bool ReminderPresentation::isBouncing(const QString& noteId) const {
    return !m_bounces.value(noteId).isNull();
}

void ReminderPresentation::raiseForReminder(const Note& note) {
    const QString id = note.filename;
    if (!m_manager.panel(id))
        m_manager.showWindowWithoutFocus(note);
    StickyPanel* panel = m_manager.panel(id);
    // Without a panel even now, the raise ends before any alarm state is recorded, so there is
    // nothing to undo.
    if (!panel)
        return;
    NoteViewModel* vm = m_manager.viewModel(id);
    const bool collapsed = m_manager.isCollapsed(id);
    // Recorded before the steps below expand the window and show hidden notes, and only at the
    // first raise. A repeated raise of the same alarm would otherwise take the already expanded
    // window for the state before it.
    if (!m_priorState.contains(id))
        m_priorState.insert(id, {collapsed, m_manager.levelIsFloating(vm && vm->isPinned()),
                                 m_manager.notesHidden()});
    m_manager.alarmingNoteIds.insert(id);
    if (vm)
        vm->setAlarming(true);
    if (collapsed) {
        if (vm)
            vm->setCollapsed(false);
        m_manager.setCollapsed(false, id);
    }
    if (m_manager.notesHidden())
        m_manager.showAllNotes();
    QWindow* window = WindowServices::windowOf(panel);
    m_manager.windowServices().setAbove(window, true);
    m_manager.windowServices().showWithoutActivating(window);
    // On a repeated raise the halo is already there and is only fitted to the window again.
    attachAlarmHalo(*panel, id, vm ? vm->color() : note.color);
}

// Clears the alarm mark and the halo first, whether or not a raise was recorded; only the window's
// level and saved state depend on the record.
void ReminderPresentation::restoreAfterReminder(const QString& id) {
    m_manager.alarmingNoteIds.remove(id);
    NoteViewModel* vm = m_manager.viewModel(id);
    if (vm)
        vm->setAlarming(false);
    detachAlarmHalo(id);
    const auto prior = m_priorState.constFind(id);
    if (prior == m_priorState.cend())
        return;
    // Copied because erasing the entry ends the iterator's life. The entry goes even when the
    // panel is gone, so that the next alarm records afresh.
    const PriorState state = *prior;
    m_priorState.erase(prior);
    StickyPanel* panel = m_manager.panel(id);
    if (!panel)
        return;
    // The level rule, not the level recorded at the raise: a note pinned during its alarm
    // stays floating, one unpinned meanwhile does not. Unchanged, both are the same.
    m_manager.updatePinLevel(id, vm && vm->isPinned());
    // Expanded for the alarm, it stays so; its file says so.
    if (state.wasCollapsed)
        m_manager.saveWindowState(id);
}

void ReminderPresentation::tearDownReminder(const Note& note) {
    // The second test covers a note that still alarms although its reminder date is already empty.
    if (note.reminderDate || m_manager.alarmingNoteIds.contains(note.filename))
        m_manager.notifications().post(NotificationName::ReminderDismissed, note.filename);
}

// Keeps one halo for each note id: an existing one is only moved to the panel's frame and keeps
// its colour and run.
void ReminderPresentation::attachAlarmHalo(StickyPanel& panel, const QString& id, NoteColor color) {
    if (AlarmHaloWindow* existing = halo(id)) {
        existing->setGeometry(AlarmHaloWindow::frameFor(panel.geometry()));
        return;
    }
    auto made = std::make_unique<AlarmHaloWindow>(panel.geometry(), color,
                                                  AlarmHaloRun::sustained(), std::nullopt,
                                                  m_manager.windowServices(), m_manager.clock());
    made->attach(&panel);
    m_alarmHalos[id] = std::move(made);
    observeHaloResize(panel, id);
}

// The hash is keyed by panel, so finding an id means walking the values. erase() returns the next
// entry, hence the step forward only in the other branch.
void ReminderPresentation::unobserveHaloResize(const QString& id) {
    for (auto it = m_resizeObserved.begin(); it != m_resizeObserved.end();) {
        if (it.value() == id) {
            it.key()->removeEventFilter(this);
            it = m_resizeObserved.erase(it);
        } else {
            ++it;
        }
    }
}

void ReminderPresentation::observeHaloResize(StickyPanel& panel, const QString& id) {
    unobserveHaloResize(id);
    panel.installEventFilter(this);
    m_resizeObserved.insert(&panel, id);
}

bool ReminderPresentation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // The panel is looked up by id, not cast from `watched`, and both it and the halo may be
        // missing.
        const auto it = m_resizeObserved.constFind(watched);
        if (it != m_resizeObserved.cend()) {
            StickyPanel* panel = m_manager.panel(*it);
            if (AlarmHaloWindow* h = halo(*it); h && panel)
                h->setGeometry(AlarmHaloWindow::frameFor(panel->geometry()));
        }
    } else if (event->type() == QEvent::Destroy) {
        // Only the key is dropped here. Left in, it would be a dangling pointer for the destructor
        // to call.
        m_resizeObserved.remove(watched);
    }
    // The event is only observed; returning true would keep the resize from the panel itself.
    return false;
}

// Moves the halo's ownership to m_fading, so halo() finds nothing at once and a new alarm can
// attach its own halo while the old one fades.
void ReminderPresentation::detachAlarmHalo(const QString& id) {
    unobserveHaloResize(id);
    auto node = m_alarmHalos.extract(id);
    if (node.empty())
        return;
    AlarmHaloWindow* fading = node.mapped().get();
    m_fading.push_back(std::move(node.mapped()));
    fading->fadeOut(haloFadeSeconds, [this, fading] {
        fading->hide();
        // Several halos may be fading together, so the finished one is found by its address, not
        // by its position.
        std::erase_if(m_fading, [fading](const auto& h) { return h.get() == fading; });
    });
}

// Drops the halo without a fade, unlike detachAlarmHalo. With the preview entry gone too, that
// preview's pulses stop and its end timer finds nothing to do.
void ReminderPresentation::release(const QString& id) {
    unobserveHaloResize(id);
    m_alarmHalos.erase(id);
    m_priorState.remove(id);
    m_previews.erase(id);
}

void ReminderPresentation::rekey(const QString& from, const QString& to) {
    if (auto node = m_alarmHalos.extract(from); !node.empty()) {
        node.key() = to;
        m_alarmHalos.insert(std::move(node));
        // The manager must already know the panel by `to`, or resizes stay filed under the old id.
        // Inserting with the same panel as key overwrites that id.
        if (StickyPanel* panel = m_manager.panel(to))
            observeHaloResize(*panel, to);
    }
    if (m_priorState.contains(from))
        m_priorState.insert(to, m_priorState.take(from));
    if (auto node = m_previews.extract(from); !node.empty()) {
        node.key() = to;
        m_previews.insert(std::move(node));
    }
    if (m_bounces.contains(from))
        m_bounces.insert(to, m_bounces.take(from));
}

// ---- The focus flash ----

void ReminderPresentation::flashFocus(const QString& id) {
    // A note with an alarm or preview halo is ringed already, so it gets neither aura nor bounce.
    if (halo(id))
        return;
    StickyPanel* panel = m_manager.panel(id);
    if (!panel)
        return;
    const NoteViewModel* vm = m_manager.viewModel(id);
    const NoteColor color = vm ? vm->color() : NoteColor::yellow;
    Clock& clock = m_manager.clock();
    // Each flash takes a new number, since the same note can be flashed again before its first
    // flash ends.
    const int key = m_nextFlash++;
    Flash& flash = m_flashes[key];
    flash.halo = std::make_unique<AlarmHaloWindow>(
        panel->geometry(), color, AlarmHaloRun::oneShot(clock.now(), flashSeconds),
        AlarmHaloStyle::aura, m_manager.windowServices(), clock);
    flash.halo->attach(panel);
    logAlarm(QStringLiteral("focus flash on ") + id);
    tapBounce(*panel);
    // The panel may close during the flash, so the follow timer holds weak pointers and does
    // nothing once either is gone.
    QPointer<StickyPanel> weakPanel(panel);
    QPointer<AlarmHaloWindow> weakHalo(flash.halo.get());
    flash.follow = clock.makeTimer(
        [weakPanel, weakHalo] {
            if (weakPanel && weakHalo)
                weakHalo->setGeometry(AlarmHaloWindow::frameFor(weakPanel->geometry()));
        },
        true, Clock::Precision::Precise);
    flash.follow->start(followInterval);
    // The 1400 ms lifetime outlasts the 1.3 s run by 0.1 s, so the halo is not cut off before its
    // end.
    clock.singleShot(this, flashLifetime, [this, key] {
        const auto it = m_flashes.find(key);
        if (it == m_flashes.end())
            return;
        it->second.follow->stop();
        if (it->second.halo)
            it->second.halo->hide();
        // Released on a later turn: this may run inside the follow timer's own turn.
        Flash done = std::move(it->second);
        m_flashes.erase(it);
        m_manager.clock().releaseLater(this, std::move(done));
    });
}

void ReminderPresentation::tapBounce(StickyPanel& panel) {
    if (DesktopSettings::current().reduceMotion() || !panel.content() || !panel.noteId)
        return;
    QWidget* content = panel.content();
    const QString id = *panel.noteId;
    auto* effect = new ScaleAboutCentreEffect;
    content->setGraphicsEffect(effect); // owned by the content; replaces a running one
    m_bounces.insert(id, effect);
    Clock& clock = m_manager.clock();
    const double start = clock.uptime();
    QPointer<ScaleAboutCentreEffect> weak(effect);
    QPointer<QWidget> weakContent(content);
    // Keyed by effect, not by note: when a second bounce replaces the first, the first's timer has
    // to find and remove its own entry.
    std::unique_ptr<Clock::Timer>& timer = m_bounceTimers[effect];
    timer = clock.makeTimer(
        [this, effect, weak, weakContent, start] {
            const double t = m_manager.clock().uptime() - start;
            // `weak` is null once the content is deleted or a newer bounce has replaced this
            // effect; the timer then goes straight to its clean-up.
            if (weak && t < TapBounce::duration) {
                weak->setScale(TapBounce::scale(t));
                return;
            }
            // Only this bounce's own effect is taken off. Clearing it also deletes it, which is
            // what makes isBouncing() false.
            if (weak && weakContent && weakContent->graphicsEffect() == weak)
                weakContent->setGraphicsEffect(nullptr);
            // Released on a later turn: this runs inside the timer's own tick.
            const auto it = m_bounceTimers.find(effect);
            if (it == m_bounceTimers.end())
                return;
            it->second->stop();
            std::unique_ptr<Clock::Timer> done = std::move(it->second);
            m_bounceTimers.erase(it);
            m_manager.clock().releaseLater(this, std::move(done));
        },
        true, Clock::Precision::Precise);
    timer->start(followInterval);
}

// The panel with the keyboard wins wherever it stands in the list; otherwise the first visible one
// in noteIds() order is taken, or none.
std::optional<QString> ReminderPresentation::frontmostNoteId() const {
    std::optional<QString> visible;
    for (const QString& id : m_manager.noteIds()) {
        StickyPanel* panel = m_manager.panel(id);
        if (!panel)
            continue;
        if (panel->isKey())
            return id;
        if (!visible && panel->isVisible())
            visible = id;
    }
    return visible;
}

void ReminderPresentation::flashFocusOnFrontmost(const std::optional<QString>& noteId) {
    if (const std::optional<QString> id = noteId ? noteId : frontmostNoteId())
        flashFocus(*id);
}

// ---- The preview ----

void ReminderPresentation::previewAlarm(std::optional<AlarmHaloStyle> style, double seconds,
                                        const std::optional<QString>& noteId) {
    // Stored before the halo is made, because attachAlarmHalo passes no style of its own. The
    // setting outlasts the preview and is written even when no note is open.
    if (style)
        AppSettings::setValue(SettingsKey::alarmHaloStyle, rawValue(*style));
    const std::optional<QString> target = noteId ? noteId : frontmostNoteId();
    StickyPanel* panel = target ? m_manager.panel(*target) : nullptr;
    if (!panel) {
        logAlarm(QStringLiteral("preview alarm: no open note to show it on"));
        return;
    }
    const QString id = *target;
    NoteViewModel* vm = m_manager.viewModel(id);
    if (vm)
        vm->setAlarming(true);
    attachAlarmHalo(*panel, id, vm ? vm->color() : NoteColor::yellow);

    Clock& clock = m_manager.clock();
    NotificationCenter& center = m_manager.notifications();
    // A second preview of the same note reuses the entry: its new pulse timer replaces the old one
    // and its new generation outdates the old end timer.
    Preview& preview = m_previews[id];
    preview.generation = ++m_previewGeneration;
    preview.pulse =
        clock.makeTimer([&center, id] { center.post(NotificationName::ReminderPulse, id); }, true);
    preview.pulse->start(pulseInterval);
    // The timer's first tick comes only after a second, so the first pulse is posted by hand.
    center.post(NotificationName::ReminderPulse, id);
    logAlarm(QStringLiteral("preview alarm: style=%1 for %2s")
                 .arg(rawValue(storedAlarmHaloStyle()))
                 .arg(static_cast<long long>(std::trunc(seconds))));
    const int generation = preview.generation;
    // Negative lengths count as 0, and 1.5 s becomes 1500 ms.
    clock.singleShot(this, Clock::Milliseconds(std::llround(std::max(0.0, seconds) * 1000)),
                     [this, id, generation] {
                         const auto it = m_previews.find(id);
                         // If a 5 s preview is started again after 3 s, the first end timer fires
                         // at 5 s, sees the newer generation and leaves the halo alone; the second
                         // ends it at 8 s.
                         if (it == m_previews.end() || it->second.generation != generation)
                             return;
                         it->second.pulse->stop();
                         m_previews.erase(it);
                         if (NoteViewModel* model = m_manager.viewModel(id))
                             model->setAlarming(false);
                         detachAlarmHalo(id);
                     });
}
