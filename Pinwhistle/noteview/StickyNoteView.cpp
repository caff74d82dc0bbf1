/*
 * Draws one note's body and ties it to its model: a column of title bar and editor, with a scrim,
 * an alarm overlay and a ring stacked above it. Model, settings and notification handlers set up
 * in the constructor lead to target values for tint, ring and editor opacity, computed from the
 * current state; animateBody moves the animated values there and painting samples them at the
 * ticker's time. Edits run the other way, from the editor into the model at once and to onSave
 * after a delay. Showing and hiding the view brackets the key monitor and the published grip dots
 * frame.
 */
#include "noteview/StickyNoteView.h"

#include "editor/StickyTextEditor.h"
#include "noteview/GripDotWave.h"
#include "noteview/GripDotsView.h"
#include "noteview/NotePopover.h"
#include "noteview/NoteTitleBar.h"
#include "noteview/VisualEffectBlur.h"
#include "platform/gui/DesktopSettings.h"
#include "store/AppSettings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// One table for all note views: the key is the note's filename, the value the dots' rectangle in
// window coordinates. reportDotsFrame writes an entry and forgetDotsFrame takes it out when the
// view hides or dies.
QHash<QString, QRectF> StickyPanelDots::dotsRectByNoteId;
QPointer<NoteShareDelegate> StickyNoteView::activeShareDelegate;

namespace {

// Each edit restarts the timer with this delay, so a burst of typing gives one save, 800 ms after
// its last change.
constexpr auto saveDelay = Clock::Milliseconds(800);
constexpr double hoverDuration = 0.15;
constexpr double pulseTintDuration = 0.55;
constexpr double pulseRingDuration = 0.4;

// Rounded rather than cut, so that a product landing just under a whole millisecond does not lose
// one: 7 * 0.04 + 0.2 gives 480.
Clock::Milliseconds seconds(double s) {
    return Clock::Milliseconds(std::lround(s * 1000));
}

QColor paletteColor(NoteColor color, double alpha = 1) {
    const SRGBColor c = color.paletteColor();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(alpha));
}

QPainterPath roundedBody(const QRectF& rect, double radius) {
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

} // namespace

// The ring over everything: drawn from the view's animated ring, never hit.
class StickyNoteView::RingLayer : public QWidget {
public:
    explicit RingLayer(StickyNoteView& view)
        : QWidget(&view)
        , m_view(view) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Ring ring = m_view.displayedRing();
        if (ring.opacity <= 0 || ring.width <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(paletteColor(m_view.viewModel().color(), ring.opacity), ring.width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Stroked inside the border: the shape inset by half the line.
        const double half = ring.width / 2;
        // Taking half the line off the path's radius keeps the stroke's outer edge at radius 8
        // whatever the width: a 3 wide ring is inset by 1.5 and follows radius 6.5, a 1.5 wide one
        // 0.75 and 7.25.
        const double radius = std::max(0.0, 8 - half);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
    }

private:
    StickyNoteView& m_view;
};

// The editor's dimming: a veil of the body's own colour over the editor at 1 − its opacity,
// drawn atop what is there (it keeps every pixel's alpha), which leaves the body as it is and
// draws the text as the editor at that opacity would look over an opaque body (and very nearly
// so over a translucent one), without an offscreen copy of every editor.
class StickyNoteView::EditorScrim : public QWidget {
public:
    explicit EditorScrim(StickyNoteView& view)
        : QWidget(&view)
        , m_view(view) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // An inactive note's editor opacity of 0.8 gives a veil of 0.2; at full opacity there is
        // nothing to paint.
        const double veil = 1.0 - m_view.displayedEditorOpacity();
        if (veil <= 0)
            return;
        QColor colour = m_view.bodyColor();
        // Replaces the body colour's own alpha: the veil's strength comes from the editor opacity
        // alone.
        colour.setAlphaF(float(veil));
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(rect(), colour);
    }

private:
    StickyNoteView& m_view;
};

// The clear layer over a ringing note's editor: a click anywhere on it silences the alarm.
class StickyNoteView::AlarmOverlay : public QWidget {
public:
    explicit AlarmOverlay(StickyNoteView& view)
        : QWidget(&view)
        , m_view(view) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press makes this widget the one that gets the matching release, and keeps the
    // press from travelling on to the note below.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a left button let go inside the layer counts, so a press dragged off it leaves the
        // alarm ringing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_view.dismissAlarm();
    }

private:
    StickyNoteView& m_view;
};

// Binds the callbacks to a window manager and a note id, both looked up at the moment of each
// call. The id is a shared reference, so after a rename the same callbacks act on the new name;
// once the manager is gone they do nothing.
StickyNoteView::Callbacks
StickyNoteView::Callbacks::forWindow(std::function<NoteWindowServices*()> manager,
                                     std::shared_ptr<NoteIdRef> id) {
    Callbacks c;
    c.onSave = [manager, id](const Note& note) {
        if (NoteWindowServices* m = manager())
            m->onSave(id->value, note);
    };
    c.onClose = [manager, id] {
        if (NoteWindowServices* m = manager())
            m->closeWindow(id->value);
    };
    c.onPinChanged = [manager, id](bool pinned) {
        if (NoteWindowServices* m = manager())
            m->updatePinLevel(id->value, pinned);
    };
    c.onCollapse = [manager, id](bool collapsed) {
        if (NoteWindowServices* m = manager())
            m->setCollapsed(collapsed, id->value);
    };
    c.onSpacesChanged = [manager, id](bool allSpaces) {
        if (NoteWindowServices* m = manager())
            m->updateSpaceBehavior(id->value, allSpaces);
    };
    c.onDelete = [manager, id] {
        NoteWindowServices* m = manager();
        if (!m)
            return;
        // An id without an open model yields null and nothing is deleted. The snapshot hands over
        // the note as it stands now, unsaved edits included.
        if (NoteViewModel* vm = m->noteViewModels().value(id->value))
            m->deleteNote(vm->snapshot());
    };
    c.onRename = [manager, id](const QString& name) -> std::optional<Note> {
        if (NoteWindowServices* m = manager())
            return m->onRename(id->value, name);
        return std::nullopt;
    };
    return c;
}

StickyNoteView::StickyNoteView(NoteViewModel& viewModel, Callbacks callbacks, QWidget* parent)
    : StickyNoteView(viewModel, std::move(callbacks), Services(), parent) {}

StickyNoteView::StickyNoteView(NoteViewModel& viewModel, Callbacks callbacks, Services services,
                               QWidget* parent)
    : QWidget(parent)
    , m_viewModel(&viewModel)
    , m_callbacks(std::move(callbacks))
    , m_clock(services.clock ? services.clock : &Clock::system())
    , m_notifications(services.notifications ? services.notifications
                                             : &NotificationCenter::defaultCenter())
    , m_revealInFinder(std::move(services.revealInFinder))
    , m_shareServices(std::move(services.share))
    , m_hooks(services.hooks ? std::move(*services.hooks) : defaultHooks()) {
    m_reminderPickerDate = m_clock->now();
    // The share services run on the view's clock unless they bring their own.
    if (!m_shareServices.clock)
        m_shareServices.clock = m_clock;
    readSettings();
    m_inkIsLight = viewModel.color().needsLightInk(
        {NoteColor::Surface::noteBody, NoteColor::Surface::titleBand}, 1.0);
    // The snapshot is taken when the timer fires, not when it was started, so it holds every edit
    // made in between. The model can be gone by then, hence the check.
    m_saveTimer = m_clock->makeTimer(
        [this] {
            if (m_viewModel && m_callbacks.onSave)
                m_callbacks.onSave(m_viewModel->snapshot());
        },
        false);
    // Supplies the time that animateBody and the displayed values read, so it has to exist before
    // any of them runs.
    m_ticker = std::make_unique<FrameTicker>(this, *m_clock,
                                             [this](double now) { return animating(now); });
    setMouseTracking(true);

    auto* layout = new QVBoxLayout(this); // owned by this widget
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new NoteTitleBar(*this);
    layout->addWidget(m_titleBar);
    m_editorHost = new StickyTextEditorHost(editorValue(), this);
    layout->addWidget(m_editorHost, 1);
    // The three overlays are children outside the layout: updateLayout and resizeEvent place them
    // by hand, and updateLayout fixes their stacking.
    m_editorScrim = new EditorScrim(*this);
    m_alarmOverlay = new AlarmOverlay(*this);
    m_ringLayer = new RingLayer(*this);

    NoteTitleBar& bar = *m_titleBar;
    // Which part of the title bar each popover hangs from; both reminder popovers share the clock.
    // setPopoverState and popover dereference the entry for a kind unchecked, so a new kind needs
    // a row here.
    const struct {
        NotePopoverKind kind;
        QWidget* anchor;
    } anchors[] = {
        {NotePopoverKind::colorPicker, &bar.gripDotsSlot()},
        {NotePopoverKind::deleteConfirm, &bar.closeSlot()},
        {NotePopoverKind::rename, &bar.titleText()},
        {NotePopoverKind::reminderPicker, &bar.reminderClock()},
        {NotePopoverKind::reminderCountdown, &bar.reminderClock()},
        {NotePopoverKind::allSpaces, &bar.allSpacesBadge()},
    };
    for (const auto& a : anchors) {
        const NotePopoverKind kind = a.kind;
        // The content is built by the hook on request, not here. A popover that reports its own
        // opening or closing goes back through setPopoverState, whose equality check ends the
        // round trip.
        m_popovers[int(kind)] = std::make_unique<PopoverPresentation>(
            a.anchor,
            [this, kind]() -> std::unique_ptr<QWidget> {
                return m_hooks.popoverContent ? m_hooks.popoverContent(*this, kind) : nullptr;
            },
            [this, kind](bool open) { setPopoverState(kind, open); });
    }
    // The slot's moves and resizes are the sign that the published dots rectangle is out of date.
    bar.gripDotsSlot().installEventFilter(this);

    NoteViewModel* vm = &viewModel;
    // Text typed in the editor is already there when the model reports it, so only content from
    // elsewhere replaces the editor's value; without the comparison each keystroke would set the
    // editor again.
    connect(vm, &NoteViewModel::contentChanged, this, [this] {
        if (textView() && textView()->text() != m_viewModel->content())
            m_editorHost->setEditor(editorValue());
    });
    // The editor's value carries copies of colour and opacity and has to be made anew. Durations
    // of 0 let the body take its new look without a fade.
    const auto recolour = [this] {
        updateInk();
        m_editorHost->setEditor(editorValue());
        animateBody(0, 0, 0);
        m_titleBar->refresh();
        update();
    };
    connect(vm, &NoteViewModel::colorChanged, this, recolour);
    connect(vm, &NoteViewModel::opacityChanged, this, recolour);
    for (auto signal :
         {&NoteViewModel::titleChanged, &NoteViewModel::isPinnedChanged,
          &NoteViewModel::showOnAllSpacesChanged, &NoteViewModel::reminderDateChanged})
        connect(vm, signal, this, [this] { m_titleBar->refresh(); });
    connect(vm, &NoteViewModel::isCollapsedChanged, this, [this] { updateLayout(); });
    // The overlay follows the alarm, while tint and ring fade to their new values. The key monitor
    // is installed only for a view that is on screen; appear() does it for a note that was already
    // ringing when shown.
    connect(vm, &NoteViewModel::isAlarmingChanged, this, [this] {
        updateLayout();
        animateBody(hoverDuration, hoverDuration, 0);
        m_titleBar->refresh();
        if (!m_appeared)
            return;
        if (m_viewModel->isAlarming())
            installAlarmKeyMonitor();
        else
            removeAlarmKeyMonitor();
    });
    // A rename moves the published rectangle to the new name, but only if one was published:
    // without a key the view is not on screen or not laid out yet.
    connect(vm, &NoteViewModel::filenameChanged, this, [this] {
        if (m_dotsKey)
            reportDotsFrame();
    });

    DesktopSettings& desktop = DesktopSettings::current();
    connect(&desktop, &DesktopSettings::darkChanged, this, [this] {
        updateInk();
        if (MarkdownTextView* text = textView())
            text->viewDidChangeEffectiveAppearance();
        m_titleBar->refresh();
        update();
    });
    // The alarm tint depends on this setting, so a ringing note has to be given its new target at
    // once.
    connect(&desktop, &DesktopSettings::reduceMotionChanged, this, [this] {
        animateBody(0, 0, 0);
        m_titleBar->refresh();
    });
    connect(&desktop, &DesktopSettings::reduceTransparencyChanged, this, [this] { update(); });
    connect(&AppSettings::changes(), &AppSettings::ChangeNotifier::valueChanged, this,
            [this](const QString& key) {
                if (key == rawValue(SettingsKey::windowTransparency) ||
                    key == rawValue(SettingsKey::defaultAllSpaces)) {
                    readSettings();
                    m_titleBar->refresh();
                    update();
                    emit viewStateChanged();
                }
            });

    observeNotifications();
    // The starting state is set without animation, or the first frames would fade in from nothing.
    m_tint.setImmediately(tintOpacity());
    const std::optional<Ring> r = ring();
    // With no ring the width still starts at 1.5, the hover ring's, so that the first hover
    // changes only the opacity.
    m_ringWidth.setImmediately(r ? r->width : 1.5);
    m_ringOpacity.setImmediately(r ? r->opacity : 0);
    m_editorOpacity.setImmediately(editorOpacity());
    updateLayout();
    animating(m_ticker->now());
}

// Teardown has to be called here: when the base destructor runs, this class's hideEvent can no
// longer be reached.
StickyNoteView::~StickyNoteView() {
    disappear();
}

// ---- Derived ----

bool StickyNoteView::isActive() const {
    return m_isHovered || m_isKeyWindow;
}

bool StickyNoteView::inkIsLight() const {
    return m_inkIsLight;
}

QColor StickyNoteView::ink() const {
    return m_inkIsLight ? QColor::fromRgbF(1, 1, 1, 1) : QColor::fromRgbF(0, 0, 0, 0.85f);
}

double StickyNoteView::tintOpacity() const {
    if (m_viewModel->isAlarming()) {
        if (DesktopSettings::current().reduceMotion())
            return 1;
        return m_reminderPulse ? 1 : 0.35;
    }
    const double w = m_viewModel->color() == NoteColor::white ? 0.7 : 1.0;
    const double a = isActive() ? 0.77 : 0.66;
    return std::min(1.0, m_viewModel->opacity() * w * a);
}

double StickyNoteView::displayedTintOpacity() const {
    return m_tint.value(m_ticker->now());
}

// An alarm takes precedence over hovering. Its strength g runs from 0.25 for a fully clear note to
// 1 for an opaque one, so the ring stays visible on a note that is hardly there: opacity 0.5 gives
// g = 0.625, and the ring beats between 0.625 * 0.35, about 0.22, and 0.625 * 0.95, about 0.59. No
// value means that the ring fades out.
std::optional<StickyNoteView::Ring> StickyNoteView::ring() const {
    if (m_viewModel->isAlarming()) {
        const double opacity = m_viewModel->opacity();
        const double g = opacity <= 0 ? 0.25 : std::min(1.0, opacity) * 0.75 + 0.25;
        return Ring{m_reminderPulse ? 3.0 : 1.5, g * (m_reminderPulse ? 0.95 : 0.35)};
    }
    if (m_isHovered)
        return Ring{1.5, 0.6};
    return std::nullopt;
}

StickyNoteView::Ring StickyNoteView::displayedRing() const {
    const double now = m_ticker->now();
    return {m_ringWidth.value(now), m_ringOpacity.value(now)};
}

double StickyNoteView::editorOpacity() const {
    return isActive() ? 1.0 : 0.8;
}

double StickyNoteView::displayedEditorOpacity() const {
    return m_editorOpacity.value(m_ticker->now());
}

// Negative radii count as 0, for which roundedBody gives a plain rectangle.
void StickyNoteView::setCornerRadius(double radius) {
    m_cornerRadius = std::max(0.0, radius);
    m_titleBar->refresh();
    update();
}

QWidget* StickyNoteView::ringLayer() const {
    return m_ringLayer;
}

MarkdownTextView* StickyNoteView::textView() const {
    return m_editorHost->textView();
}

// ---- Editing and saving ----

StickyTextEditor StickyNoteView::editorValue() {
    // Text is read from and written to the model through closures and so stays current, while
    // colour and opacity are copied here: a change of either needs a new value passed to
    // setEditor.
    StickyTextEditor editor;
    editor.text = {[this] { return m_viewModel ? m_viewModel->content() : QString(); },
                   [this](const QString& text) { setEditorText(text); }};
    editor.noteColor = m_viewModel->color();
    editor.noteOpacity = m_viewModel->opacity();
    editor.onScrollBounce = [this](const QString& direction) { animateGripDots(direction); };
    editor.onRequestDelete = [this] { setShowDeleteConfirm(true); };
    return editor;
}

void StickyNoteView::setEditorText(const QString& text) {
    if (!m_viewModel || text == m_viewModel->content())
        return;
    NoteViewModel& vm = *m_viewModel;
    // Read before setContent overwrites it: the old text is needed to tell whether the title was
    // derived from it.
    const QString old = vm.content();
    vm.setContent(text);
    const auto derivedTitle = [&vm](const QString& body) {
        return Note::extractHeading(body).value_or(Note::titleFromFilename(vm.filename()));
    };
    // The title follows the text only while it still equals what the old text would give, its
    // heading or else the title from the filename. A note titled Milk by its heading becomes Bread
    // when the heading does; one the user named Shop keeps that name.
    if (vm.title() == derivedTitle(old))
        vm.setTitle(derivedTitle(text));
    vm.setModifiedAt(m_clock->now());
    scheduleDebouncedSave();
}

void StickyNoteView::scheduleDebouncedSave() {
    m_saveTimer->start(saveDelay);
}

void StickyNoteView::cancelDebouncedSave() {
    m_saveTimer->stop();
}

bool StickyNoteView::isSavePending() const {
    return m_saveTimer->isActive();
}

// The model changes first, so both the window's level and the saved snapshot get the new state.
// This saves at once, without the typing delay.
void StickyNoteView::togglePin() {
    NoteViewModel& vm = *m_viewModel;
    vm.setPinned(!vm.isPinned());
    if (m_callbacks.onPinChanged)
        m_callbacks.onPinChanged(vm.isPinned());
    if (m_callbacks.onSave)
        m_callbacks.onSave(vm.snapshot());
}

// Only the collapse callback is told and nothing is saved from here; the editor hides through the
// model's isCollapsedChanged signal, which runs updateLayout.
void StickyNoteView::toggleCollapse() {
    NoteViewModel& vm = *m_viewModel;
    vm.setCollapsed(!vm.isCollapsed());
    if (m_callbacks.onCollapse)
        m_callbacks.onCollapse(vm.isCollapsed());
}

// The date is cleared before the snapshot, so the saved note no longer has it. The post then tells
// ReminderManager, with a null in place of the date standing for removal.
void StickyNoteView::clearReminder() {
    NoteViewModel& vm = *m_viewModel;
    vm.setReminderDate(std::nullopt);
    if (m_callbacks.onSave)
        m_callbacks.onSave(vm.snapshot());
    m_notifications->post(NoteWindowServices::reminderSetNotification, vm.filename(),
                          {{QStringLiteral("date"), QVariant::fromValue(nullptr)}});
}

void StickyNoteView::revealInFinder() {
    if (m_revealInFinder && m_viewModel)
        m_revealInFinder(m_viewModel->snapshot());
}

// ---- Hooks ----

void StickyNoteView::shareNote() {
    // An unset hook makes the action do nothing, here and in the three hook calls that follow.
    if (m_hooks.shareNote)
        m_hooks.shareNote(*this);
}

QRectF StickyNoteView::shareAnchorRect() const {
    if (!m_dotsFrameInWindow.isNull())
        return m_dotsFrameInWindow;
    const QWidget* content = window();
    // Stands in until the dots have reported a frame: a 44 by 20 box starting 80 from the right
    // edge. QRect::right() is one less than the width, hence the + 1: a window 300 wide gives x =
    // 220.
    return QRectF(content->rect().right() + 1 - 80, 2, 44, 20);
}

void StickyNoteView::dismissAlarm() {
    if (m_hooks.dismissAlarm)
        m_hooks.dismissAlarm(*this);
}

void StickyNoteView::installAlarmKeyMonitor() {
    if (m_hooks.installAlarmKeyMonitor)
        m_hooks.installAlarmKeyMonitor(*this);
}

void StickyNoteView::removeAlarmKeyMonitor() {
    if (m_hooks.removeAlarmKeyMonitor)
        m_hooks.removeAlarmKeyMonitor(*this);
}

// ---- Grip dots ----

void StickyNoteView::animateGripDots(const QString& direction) {
    // Clears the dots, then wave i adds its own to those already lit at i * interval, until
    // everything goes out at the plan's clear time. Each step reads the current set when it fires,
    // which is what makes the waves add up.
    const GripDotWave::Plan plan = GripDotWave::plan(direction);
    setGripAnimDots({});
    for (std::size_t i = 0; i < plan.waves.size(); ++i) {
        // Copied because the plan is a local that is gone by the time the timers fire.
        const std::vector<int> wave = plan.waves[i];
        m_clock->singleShot(this, seconds(double(i) * plan.interval), [this, wave] {
            QSet<int> lit = m_gripAnimDots;
            for (int dot : wave)
                lit.insert(dot);
            setGripAnimDots(lit);
        });
    }
    m_clock->singleShot(this, seconds(plan.clearTime()), [this] { setGripAnimDots({}); });
}

void StickyNoteView::animateGripDotsSequentialBump() {
    // A ripple through dots 0 to 7: each lights 40 ms after the one before and goes out 200 ms
    // later, so up to five are lit together. Dot 7 is lit from 280 to 480 ms, which ends the run.
    for (int dot = 0; dot < 8; ++dot) {
        m_clock->singleShot(this, seconds(dot * 0.04), [this, dot] {
            QSet<int> lit = m_gripAnimDots;
            lit.insert(dot);
            setGripAnimDots(lit);
        });
        m_clock->singleShot(this, seconds(dot * 0.04 + 0.2), [this, dot] {
            QSet<int> lit = m_gripAnimDots;
            lit.remove(dot);
            setGripAnimDots(lit);
        });
    }
}

void StickyNoteView::setGripAnimDots(const QSet<int>& dots) {
    if (dots == m_gripAnimDots)
        return;
    m_gripAnimDots = dots;
    m_titleBar->gripDots().setLitDots(dots);
    emit viewStateChanged();
}

void StickyNoteView::reportDotsFrame() {
    // A hidden view or slot publishes nothing, since its position may not have been laid out yet;
    // the slot's Show event brings the call back.
    if (!m_viewModel || !isVisible())
        return;
    const QWidget& slot = m_titleBar->gripDotsSlot();
    if (!slot.isVisible())
        return;
    const QRectF frame(QPointF(slot.mapTo(window(), QPoint(0, 0))), QSizeF(slot.size()));
    m_dotsFrameInWindow = frame;
    const QString key = m_viewModel->filename();
    // After a rename the entry under the old name has to go, or it would stay in the shared table
    // with no view left to remove it.
    if (m_dotsKey && *m_dotsKey != key)
        StickyPanelDots::dotsRectByNoteId.remove(*m_dotsKey);
    StickyPanelDots::dotsRectByNoteId.insert(key, frame);
    m_dotsKey = key;
}

void StickyNoteView::forgetDotsFrame() {
    // The key is emptied in the same step that hands out its old value, so a second call, such as
    // hiding followed by destruction, finds nothing to remove.
    if (m_dotsKey)
        StickyPanelDots::dotsRectByNoteId.remove(*std::exchange(m_dotsKey, std::nullopt));
}

// ---- View state ----

void StickyNoteView::setShowColorPicker(bool show) {
    setPopoverState(NotePopoverKind::colorPicker, show);
}
void StickyNoteView::setShowDeleteConfirm(bool show) {
    setPopoverState(NotePopoverKind::deleteConfirm, show);
}
void StickyNoteView::setRenaming(bool renaming) {
    setPopoverState(NotePopoverKind::rename, renaming);
}
void StickyNoteView::setShowReminderPicker(bool show) {
    setPopoverState(NotePopoverKind::reminderPicker, show);
}
void StickyNoteView::setShowReminderCountdown(bool show) {
    setPopoverState(NotePopoverKind::reminderCountdown, show);
}
void StickyNoteView::setShowAllSpacesPopover(bool show) {
    setPopoverState(NotePopoverKind::allSpaces, show);
}

// The one place that ties a kind to its flag; a value outside the enum gives null, which
// popoverState reads as closed and setPopoverState ignores.
bool* StickyNoteView::popoverField(NotePopoverKind kind) {
    switch (kind) {
    case NotePopoverKind::colorPicker:
        return &m_showColorPicker;
    case NotePopoverKind::deleteConfirm:
        return &m_showDeleteConfirm;
    case NotePopoverKind::rename:
        return &m_isRenaming;
    case NotePopoverKind::reminderPicker:
        return &m_showReminderPicker;
    case NotePopoverKind::reminderCountdown:
        return &m_showReminderCountdown;
    case NotePopoverKind::allSpaces:
        return &m_showAllSpacesPopover;
    }
    return nullptr;
}

bool StickyNoteView::popoverState(NotePopoverKind kind) const {
    // The cast only lets the const reader share the lookup; nothing is written through it.
    const bool* field = const_cast<StickyNoteView*>(this)->popoverField(kind);
    return field && *field;
}

void StickyNoteView::setPopoverState(NotePopoverKind kind, bool open) {
    // The setters and the popovers' own reports both end here. The flag is written before the
    // presentation is updated, so a report arriving during that update finds the value equal and
    // stops.
    bool* field = popoverField(kind);
    if (!field || *field == open)
        return;
    *field = open;
    // The clock that anchors the picker appears with it.
    if (kind == NotePopoverKind::reminderPicker)
        m_titleBar->refresh();
    m_popovers[int(kind)]->update(open);
    emit viewStateChanged();
}

PopoverPresentation& StickyNoteView::popover(NotePopoverKind kind) const {
    return *m_popovers[int(kind)];
}

void StickyNoteView::setReminderPulse(bool pulse) {
    if (pulse == m_reminderPulse)
        return;
    m_reminderPulse = pulse;
    // The editor's duration is 0 because its opacity does not depend on the pulse. The ring
    // reaches its target before the tint does, and both are done well within the 2 s between
    // pulses.
    animateBody(pulseTintDuration, pulseRingDuration, 0);
    m_titleBar->refresh();
    emit viewStateChanged();
}

void StickyNoteView::setHovered(bool hovered) {
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    animateBody(hoverDuration, hoverDuration, hoverDuration);
    emit viewStateChanged();
}

void StickyNoteView::setTitlebarHovered(bool hovered) {
    if (hovered == m_isTitlebarHovered)
        return;
    m_isTitlebarHovered = hovered;
    // Only the grip dots care about this state: tint, ring and editor depend on hovering over the
    // note as a whole.
    m_titleBar->gripDots().setTitlebarHovered(hovered);
    emit viewStateChanged();
}

void StickyNoteView::setKeyWindow(bool key) {
    // Written a turn after the activation: a window closed meanwhile may have no model left.
    if (key == m_isKeyWindow || !m_viewModel)
        return;
    m_isKeyWindow = key;
    animateBody(hoverDuration, hoverDuration, hoverDuration);
    emit viewStateChanged();
}

void StickyNoteView::readSettings() {
    m_windowTransparency = AppSettings::boolean(SettingsKey::windowTransparency, true);
    m_defaultAllSpaces = AppSettings::boolDefaultingTrue(SettingsKey::defaultAllSpaces);
}

void StickyNoteView::updateInk() {
    // ink() reads this stored answer, so it has to be renewed before anything is repainted after a
    // colour or appearance change.
    m_inkIsLight = m_viewModel->color().needsLightInk(
        {NoteColor::Surface::noteBody, NoteColor::Surface::titleBand}, 1.0);
}

void StickyNoteView::updateLayout() {
    const bool collapsed = m_viewModel->isCollapsed();
    m_editorHost->setVisible(!collapsed);
    // The overlay takes the editor's clicks, so it may be there only while the note rings;
    // otherwise the text could not be clicked.
    m_alarmOverlay->setVisible(!collapsed && m_viewModel->isAlarming());
    // A collapsed note's minimum height drops to the title strip; with the usual 100 it could not
    // shrink that far.
    setMinimumSize(150, collapsed ? NoteTitleBar::stripHeight : 100);
    m_editorScrim->setVisible(!collapsed);
    m_editorScrim->setGeometry(m_editorHost->geometry());
    m_alarmOverlay->setGeometry(m_editorHost->geometry());
    m_ringLayer->setGeometry(rect());
    // The order of these calls sets the stacking: scrim over the editor, alarm overlay over the
    // scrim, ring on top. The ring lets the mouse through, so clicks still reach the overlay.
    m_editorScrim->raise();
    m_alarmOverlay->raise();
    m_ringLayer->raise();
}

void StickyNoteView::animateBody(double tintDuration, double ringDuration, double editorDuration) {
    const double now = m_ticker->now();
    const TimingCurve curve = TimingCurve::easeInOut();
    m_tint.animateTo(tintOpacity(), now, tintDuration, curve);
    if (const std::optional<Ring> r = ring()) {
        m_ringWidth.animateTo(r->width, now, ringDuration, curve);
        m_ringOpacity.animateTo(r->opacity, now, ringDuration, curve);
    } else {
        // The width is left alone, so a vanishing ring fades at its last width instead of thinning
        // as well.
        m_ringOpacity.animateTo(0, now, ringDuration, curve);
    }
    m_editorOpacity.animateTo(editorOpacity(), now, editorDuration, curve);
    // Repaints the overlays even when every duration is 0 and no animation is left to run; its
    // answer is not needed here.
    animating(now);
    m_ticker->kick();
}

// Called on every frame: says whether to go on.
bool StickyNoteView::animating(double now) const {
    // The repaint is requested before the check, so the frame on which the last animation ends
    // still draws the final values.
    m_ringLayer->update();
    m_editorScrim->update();
    return m_tint.isRunning(now) || m_ringWidth.isRunning(now) || m_ringOpacity.isRunning(now) ||
           m_editorOpacity.isRunning(now);
}

// ---- Notifications ----

void StickyNoteView::observeNotifications() {
    for (const QString& name :
         {NoteWindowServices::showRenameNotification,
          NoteWindowServices::showReminderPickerNotification,
          NoteWindowServices::shareNoteNotification,
          NoteWindowServices::tutorialContentNotification,
          NoteWindowServices::gripAnimationNotification, NotificationName::ReminderFired,
          NotificationName::ReminderPulse, NotificationName::ReminderDismissed}) {
        m_observers.push_back(m_notifications->addObserver(
            name, [this](const Notification& n) { handleNotification(n); }));
    }
}

void StickyNoteView::handleNotification(const Notification& n) {
    // Every note's view receives these posts and picks out its own by the current filename, so a
    // rename needs no new registration. A post that names the old file after a rename is dropped.
    if (!m_viewModel || n.object != m_viewModel->filename())
        return;
    NoteViewModel& vm = *m_viewModel;
    if (n.name == NoteWindowServices::showRenameNotification) {
        // Filled in before the popover opens, so that its content can start from the current
        // title.
        m_renameText = vm.title();
        setRenaming(true);
    } else if (n.name == NoteWindowServices::showReminderPickerNotification) {
        setShowReminderPicker(true);
    } else if (n.name == NoteWindowServices::shareNoteNotification) {
        shareNote();
    } else if (n.name == NoteWindowServices::tutorialContentNotification) {
        const QVariant content = n.userInfo.value(QStringLiteral("content"));
        if (content.typeId() != QMetaType::QString)
            return;
        // Set straight on the model, not through setEditorText: title and modification date stay
        // as they are, the contentChanged handler brings the text into the editor, and the save
        // happens at once.
        vm.setContent(content.toString());
        if (m_callbacks.onSave)
            m_callbacks.onSave(vm.snapshot());
    } else if (n.name == NoteWindowServices::gripAnimationNotification) {
        const QVariant axis = n.userInfo.value(QStringLiteral("axis"));
        // A missing axis, or one that is not a string, plays the wave in both directions.
        animateGripDots(axis.typeId() == QMetaType::QString ? axis.toString()
                                                            : QStringLiteral("both"));
    } else if (n.name == NotificationName::ReminderFired) {
        setReminderPulse(true);
    } else if (n.name == NotificationName::ReminderPulse) {
        // Each pulse flips the state that ReminderFired switched on, so one full swing of tint and
        // ring takes two pulses.
        setReminderPulse(!m_reminderPulse);
    } else if (n.name == NotificationName::ReminderDismissed) {
        setReminderPulse(false);
        removeAlarmKeyMonitor();
        // The reminder that rang goes; one set for later while the note rang stays.
        if (vm.reminderDate() && *vm.reminderDate() <= m_clock->now())
            vm.setReminderDate(std::nullopt);
    }
}

// ---- Events ----

VisualEffectBlur StickyNoteView::material() const {
    VisualEffectBlur blur;
    blur.material = VisualEffectBlur::Material::hudWindow;
    blur.blendingMode = VisualEffectBlur::BlendingMode::behindWindow;
    // Blur needs both the app's setting and a desktop that does not ask for reduced transparency.
    blur.state = m_windowTransparency && !DesktopSettings::current().reduceTransparency()
                     ? VisualEffectBlur::State::active
                     : VisualEffectBlur::State::inactive;
    // Black and white notes fix the material's appearance, whatever the desktop's; other colours
    // leave it at its default.
    if (m_viewModel->color() == NoteColor::black)
        blur.appearance = VisualEffectBlur::Appearance::dark;
    else if (m_viewModel->color() == NoteColor::white)
        blur.appearance = VisualEffectBlur::Appearance::light;
    return blur;
}

// The colour that paintEvent's two fills add up to, for the scrim to use; a change to how the body
// is painted has to be made here too, or the veil would show as a patch over the editor.
QColor StickyNoteView::bodyColor() const {
    const QColor material = this->material().fillColor(false);
    const QColor tint = paletteColor(m_viewModel->color(), displayedTintOpacity());
    // The tint over the material, as one colour.
    const double ta = tint.alphaF();
    const double ma = material.alphaF();
    const double alpha = ta + ma * (1 - ta);
    // The channels are divided by the total alpha because QColor holds them unmultiplied, so an
    // alpha of 0 has to leave first. A tint alpha of 0.66 over a material of 0.5 gives 0.66 + 0.5
    // * 0.34 = 0.83, and a tint channel of 1 over a material channel of 0 comes to 0.66 / 0.83,
    // about 0.8.
    if (alpha <= 0)
        return QColor(Qt::transparent);
    const auto channel = [&](double t, double m) { return (t * ta + m * ma * (1 - ta)) / alpha; };
    return QColor::fromRgbF(float(channel(tint.redF(), material.redF())),
                            float(channel(tint.greenF(), material.greenF())),
                            float(channel(tint.blueF(), material.blueF())), float(alpha));
}

void StickyNoteView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedBody(rect(), m_cornerRadius));
    // The material goes down first and the tint over it; the clip cuts both to the same rounded
    // shape.
    painter.fillRect(rect(), material().fillColor(false));
    painter.fillRect(rect(), paletteColor(m_viewModel->color(), displayedTintOpacity()));
}

void StickyNoteView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Qt passes a resize to the layout before this handler, so the editor already has its new
    // geometry for the scrim and the alarm overlay to copy.
    m_ringLayer->setGeometry(rect());
    m_editorScrim->setGeometry(m_editorHost->geometry());
    m_alarmOverlay->setGeometry(m_editorHost->geometry());
}

void StickyNoteView::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void StickyNoteView::leaveEvent(QEvent* event) {
    setHovered(false);
    // The title bar lies inside this view, so it cannot stay hovered once the pointer has left the
    // note.
    setTitlebarHovered(false);
    QWidget::leaveEvent(event);
}

void StickyNoteView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show and hide events come from the window system, as when a window is minimised.
    // They do not count as appearing or disappearing, so the key monitor, the dots entry and a
    // pending save outlast them.
    if (!event->spontaneous())
        appear();
}

void StickyNoteView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        disappear();
}

bool StickyNoteView::eventFilter(QObject* watched, QEvent* event) {
    // The filter only listens: the event goes on to the slot in every case.
    if (watched == &m_titleBar->gripDotsSlot()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            // After the layout has placed it.
            QMetaObject::invokeMethod(
                this, [this] { reportDotsFrame(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool StickyNoteView::event(QEvent* event) {
    switch (event->type()) {
    // The event types only prompt a fresh look: the queued call asks isActiveWindow() itself, so
    // several events in one turn settle on the same final state.
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
        // The key state is written on the next turn, never inside the event that reports it.
        QMetaObject::invokeMethod(
            this, [this] { setKeyWindow(isActiveWindow()); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void StickyNoteView::appear() {
    if (m_appeared)
        return;
    m_appeared = true;
    // Queued so that activation and layout are finished when the key state and the dots' position
    // are read.
    QMetaObject::invokeMethod(
        this,
        [this] {
            setKeyWindow(isActiveWindow());
            reportDotsFrame();
        },
        Qt::QueuedConnection);
    if (m_viewModel && m_viewModel->isAlarming())
        installAlarmKeyMonitor();
}

void StickyNoteView::disappear() {
    // A pending save is stopped, not carried out. The call can come twice, from hiding and from
    // the destructor, and the steps below allow for that.
    if (m_saveTimer)
        m_saveTimer->stop();
    // A monitor can also be there without the view having appeared, so its presence alone is
    // enough to have it removed.
    if (m_appeared || alarmKeyMonitor)
        removeAlarmKeyMonitor();
    m_appeared = false;
    forgetDotsFrame();
}
