/*
 * Gives a sticky note its reminder behaviour: choosing a time, watching it run down, clearing it
 * and stopping the ring. The view calls in through the hooks that install() fills, and the
 * popovers call back through closures that hold the view in a QPointer, so a popover that outlives
 * its view does nothing. Setting and clearing take the same path: change the view model, pass its
 * snapshot to onSave, close the popover, post a notification. The two widgets know nothing of
 * notes and report through the functions handed to them.
 */
#include "noteview/NoteReminders.h"

#include "noteview/FontWeight.h"
#include "noteview/NoteViewModel.h"
#include "noteview/NoteWindowServices.h"
#include "platform/gui/SymbolIcon.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

using namespace std::chrono_literals;

// The palette's text colour at 55% opacity, so it suits light and dark palettes alike. It is read
// at the time of the call and does not follow later palette changes by itself.
QColor secondaryColor(const QWidget& widget) {
    QColor colour = widget.palette().color(QPalette::WindowText);
    colour.setAlphaF(0.55f);
    return colour;
}

void setTextColor(QLabel& label, const QColor& colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

// The locale's short date and time, to the minute.
QString dateAndMinuteFormat() {
    const QLocale locale;
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // Takes out the seconds together with the separator before them: "h:mm:ss AP" becomes "h:mm
    // AP", and "HH.mm.ss" becomes "HH.mm".
    time.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return locale.dateFormat(QLocale::ShortFormat) + u' ' + time.trimmed();
}

QPushButton* smallButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(systemFont(11));
    // Inside a dialog a push button would otherwise become the one Return presses as soon as it
    // has the focus.
    button->setAutoDefault(false);
    return button;
}

// Escape anywhere in the app but in an open menu, while the note rings: it silences the note
// and reaches nothing else (no shortcut, no editor).
class AlarmKeyMonitor : public QObject {
public:
    explicit AlarmKeyMonitor(std::function<void()> onEscape)
        : m_onEscape(std::move(onEscape)) {
        // A filter on the application object sees an event before the widget it is meant for does,
        // which is what makes Escape work wherever the focus is.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // One Escape keystroke can come through twice, first as ShortcutOverride and then as
        // KeyPress. Both are swallowed, but only the press calls onEscape, so the note is silenced
        // once.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // An open menu (the tray's) runs its own keys: Escape closes it and silences nothing.
        if (QApplication::activePopupWidget())
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken here, so that no shortcut claims the key before its press arrives.
            event->accept();
            return true;
        }
        const auto onEscape = m_onEscape; // the call may remove this monitor
        // From here on the monitor may be destroyed, so nothing after this call may touch a
        // member.
        onEscape();
        return true;
    }

private:
    std::function<void()> m_onEscape;
};

} // namespace

// ---- The view's reminder parts ----

namespace NoteReminders {

void install(StickyNoteView::Hooks& hooks) {
    // The earlier function is moved into the new one and not dropped, so popover kinds not handled
    // here still get their contents from it.
    auto others = std::move(hooks.popoverContent);
    hooks.popoverContent = [others](StickyNoteView& view,
                                    NotePopoverKind kind) -> std::unique_ptr<QWidget> {
        if (kind == NotePopoverKind::reminderPicker)
            return pickerPopover(view);
        if (kind == NotePopoverKind::reminderCountdown)
            return countdownPopover(view);
        return others ? others(view, kind) : nullptr;
    };
    hooks.dismissAlarm = dismissAlarm;
    hooks.installAlarmKeyMonitor = installAlarmKeyMonitor;
    hooks.removeAlarmKeyMonitor = removeAlarmKeyMonitor;
}

void setReminder(StickyNoteView& view, const QDateTime& date) {
    NoteViewModel& vm = view.viewModel();
    // Seconds are dropped before the date is stored, saved or announced, so all three carry the
    // same value: 10:30:40 is kept as 10:30:00.
    const QDateTime reminder = ReminderTime::truncatedToMinute(date);
    vm.setReminderDate(reminder);
    // The snapshot must be taken after the view model has the new date, or the old reminder would
    // be saved.
    if (view.callbacks().onSave)
        view.callbacks().onSave(vm.snapshot());
    view.setShowReminderPicker(false);
    view.notifications().post(NoteWindowServices::reminderSetNotification, vm.filename(),
                              {{QStringLiteral("date"), reminder}});
}

void clearFromCountdown(StickyNoteView& view) {
    NoteViewModel& vm = view.viewModel();
    vm.setReminderDate(std::nullopt);
    if (view.callbacks().onSave)
        view.callbacks().onSave(vm.snapshot());
    view.setShowReminderCountdown(false);
    // The "date" key is present with a null value, so a receiver tells clearing from setting by
    // the value and not by a missing key.
    view.notifications().post(NoteWindowServices::reminderSetNotification, vm.filename(),
                              {{QStringLiteral("date"), QVariant::fromValue(nullptr)}});
}

void dismissAlarm(StickyNoteView& view) {
    NoteViewModel& vm = view.viewModel();
    view.setReminderPulse(false);
    // Only the reminder that rang goes: one set for later while the note rang is kept.
    const std::optional<QDateTime> reminder = vm.reminderDate();
    // A reminder due exactly now counts as the one that rang. If the note rang for 9:00 and was
    // set to 15:00 meanwhile, a dismissal at 9:02 finds 15:00 still ahead and neither removes nor
    // saves anything.
    if (reminder && *reminder <= view.clock().now()) {
        vm.setReminderDate(std::nullopt);
        if (view.callbacks().onSave)
            view.callbacks().onSave(vm.snapshot());
    }
    // Posted even when the reminder was kept, since the ringing has stopped either way.
    view.notifications().post(NotificationName::ReminderDismissed, vm.filename());
}

void installAlarmKeyMonitor(StickyNoteView& view) {
    // At most one monitor per view: a second call leaves the installed one in place.
    if (view.alarmKeyMonitor)
        return;
    QPointer<StickyNoteView> target(&view);
    view.alarmKeyMonitor = std::make_unique<AlarmKeyMonitor>([target] {
        if (target)
            target->dismissAlarm();
    });
}

void removeAlarmKeyMonitor(StickyNoteView& view) {
    // Destroying the monitor also takes its filter off the application. This does nothing when
    // none is installed, and it may run from inside the monitor's own event handling.
    view.alarmKeyMonitor.reset();
}

std::unique_ptr<QWidget> pickerPopover(StickyNoteView& view) {
    QPointer<StickyNoteView> target(&view);
    ReminderPickerView::Actions actions;
    actions.preset = [target](const ReminderTime::Preset& preset) {
        // The preset is worked out from the time of the click, not from when the popover opened,
        // so a picker left open for three minutes does not give a date three minutes early.
        if (target)
            setReminder(*target, ReminderTime::presetDate(preset, target->clock().now()));
    };
    actions.set = [target](const QDateTime& date) {
        if (target)
            setReminder(*target, date);
    };
    actions.cancel = [target] {
        if (target)
            target->setShowReminderPicker(false);
    };
    actions.dateChanged = [target](const QDateTime& date) {
        // Hands each edit to the view, whose reminderPickerDate() is what the next picker starts
        // from.
        if (target)
            target->setReminderPickerDate(date);
    };
    return std::make_unique<ReminderPickerView>(view.reminderPickerDate(), view.clock().now(),
                                                std::move(actions));
}

std::unique_ptr<QWidget> countdownPopover(StickyNoteView& view) {
    QPointer<StickyNoteView> target(&view);
    auto countdown = std::make_unique<ReminderCountdownView>(
        view.viewModel().reminderDate(),
        [target] {
            if (target)
                clearFromCountdown(*target);
        },
        view.clock());
    // The countdown is the connection's context object, so the connection ends with it and the raw
    // pointer in the lambda is never used after its death. The date is read afresh from the view
    // model each time.
    QObject::connect(&view.viewModel(), &NoteViewModel::reminderDateChanged, countdown.get(),
                     [c = countdown.get(), target] {
                         if (target)
                             c->setReminderDate(target->viewModel().reminderDate());
                     });
    return countdown;
}

} // namespace NoteReminders

// ---- The picker ----

ReminderPickerView::ReminderPickerView(const QDateTime& date, const QDateTime& earliest,
                                       Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions)) {
    auto* stack = new QVBoxLayout(this); // owned by this widget
    stack->setContentsMargins(28, 14, 40, 14);
    stack->setSpacing(10);
    stack->setAlignment(Qt::AlignHCenter);
    setMinimumWidth(300);

    auto* title = new QLabel(QStringLiteral("Set Reminder"), this);
    title->setFont(systemFont(12, QFont::Medium));
    stack->addWidget(title, 0, Qt::AlignHCenter);

    auto* presets = new QHBoxLayout; // owned by the stack
    presets->setSpacing(6);
    for (std::size_t i = 0; i < ReminderTime::presets().size(); ++i) {
        const ReminderTime::Preset preset = ReminderTime::presets()[i];
        // The array has four slots and is filled by index, so presets() must not grow beyond four
        // without it. Each button keeps its own copy of the preset, as the loop's variable is gone
        // by the time of a click.
        m_presets[i] = smallButton(preset.title, this);
        connect(m_presets[i], &QPushButton::clicked, this, [this, preset] {
            if (m_actions.preset)
                m_actions.preset(preset);
        });
        presets->addWidget(m_presets[i]);
    }
    stack->addLayout(presets);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    stack->addWidget(divider);

    m_date = new QDateTimeEdit(this);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(dateAndMinuteFormat());
    // The minimum comes first, so a date earlier than it is raised to it by the field. Both are
    // set before the signal is connected, so filling in the starting values is not reported as an
    // edit.
    m_date->setMinimumDateTime(earliest);
    m_date->setDateTime(date);
    m_date->setFont(systemFont(12));
    m_date->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_date, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& value) {
        if (m_actions.dateChanged)
            m_actions.dateChanged(value);
    });
    stack->addWidget(m_date, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout; // owned by the stack
    buttons->setSpacing(8);
    m_cancel = smallButton(QStringLiteral("Cancel"), this);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_actions.cancel)
            m_actions.cancel();
    });
    m_set = smallButton(QStringLiteral("Set"), this);
    // Makes this the dialog's Return button by explicit choice, although smallButton turned the
    // automatic choice off.
    m_set->setDefault(true);
    connect(m_set, &QPushButton::clicked, this, [this] {
        if (m_actions.set)
            m_actions.set(m_date->dateTime());
    });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_set);
    stack->addLayout(buttons);
    // A layout can only align an item it already holds, so these two calls have to follow the
    // addLayout calls.
    stack->setAlignment(buttons, Qt::AlignHCenter);
    stack->setAlignment(presets, Qt::AlignHCenter);
}

// ---- The countdown ----

ReminderCountdownView::ReminderCountdownView(std::optional<QDateTime> reminderDate,
                                             std::function<void()> onClear, Clock& clock,
                                             QWidget* parent)
    : QWidget(parent)
    , m_reminderDate(std::move(reminderDate))
    , m_onClear(std::move(onClear))
    , m_clock(clock)
    , m_now(clock.now()) {
    auto* stack = new QVBoxLayout(this); // owned by this widget
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(6);
    setMinimumWidth(140);

    m_symbol = new QLabel(this);
    m_symbol->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_headline = new QLabel(this);
    m_headline->setAlignment(Qt::AlignCenter);
    m_headline->setTextFormat(Qt::PlainText);
    stack->addWidget(m_headline, 0, Qt::AlignHCenter);
    m_remaining = new QLabel(QStringLiteral("remaining"), this);
    m_remaining->setFont(systemFont(11));
    setTextColor(*m_remaining, secondaryColor(*this));
    stack->addWidget(m_remaining, 0, Qt::AlignHCenter);
    stack->addSpacing(4);
    m_clear = smallButton(QStringLiteral("Clear Reminder"), this);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_onClear)
            m_onClear();
    });
    stack->addWidget(m_clear, 0, Qt::AlignHCenter);

    // The callback holds a bare `this`, which is sound because the view owns the timer and the
    // timer goes with it. The clock is held by reference and must outlive the view.
    m_timer = m_clock.makeTimer([this] { tick(); }, true);
    m_timer->start(1000ms);
    // Fills the labels at once; otherwise they would stay blank until the first tick a second
    // later.
    refresh();
}

ReminderCountdownView::~ReminderCountdownView() = default;

void ReminderCountdownView::setReminderDate(std::optional<QDateTime> date) {
    m_reminderDate = std::move(date);
    // Redraws against the time of the last tick, so the new date is measured from a moment up to
    // about a second old until the next tick.
    refresh();
}

void ReminderCountdownView::tick() {
    m_now = m_clock.now();
    refresh();
}

bool ReminderCountdownView::isOverdue() const {
    // Nothing left counts as overdue, so the headline changes at the very moment the reminder
    // falls due. Without a reminder the answer is false.
    return m_reminderDate && m_now.msecsTo(*m_reminderDate) <= 0;
}

QString ReminderCountdownView::headline() const {
    if (!m_reminderDate)
        return {};
    if (isOverdue())
        return QStringLiteral("Overdue!");
    // The format function takes seconds: with 12:05:00 set and 12:00:55 shown, 245000 ms are left
    // and 245.0 is passed on.
    return ReminderCountdown::format(double(m_now.msecsTo(*m_reminderDate)) / 1000.0);
}

QString ReminderCountdownView::symbolName() const {
    return m_symbolName;
}

// Brings all labels in line with m_reminderDate and m_now, so it has to run after either changes.
// There are three states: no reminder leaves only the clear button, a coming one shows everything,
// and an overdue one hides "remaining" and turns the symbol orange.
void ReminderCountdownView::refresh() {
    const bool has = m_reminderDate.has_value();
    const bool overdue = isOverdue();
    m_symbol->setVisible(has);
    m_headline->setVisible(has);
    m_remaining->setVisible(has && !overdue);
    if (!has) {
        m_symbolName.clear();
        return;
    }
    m_symbolName = overdue ? QStringLiteral("clock.badge.checkmark") : QStringLiteral("clock.fill");
    const QColor tint = overdue ? QColor(0xff, 0x95, 0x00) : secondaryColor(*this);
    m_symbol->setPixmap(SymbolIcon::pixmap(m_symbolName, 14, tint, devicePixelRatioF()));
    // The running time is set in a monospaced font, so its characters keep their places as they
    // change each second.
    m_headline->setFont(overdue ? systemFont(13, QFont::Medium)
                                : monospacedSystemFont(16, QFont::Medium));
    m_headline->setText(headline());
}
