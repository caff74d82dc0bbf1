#pragma once

#include "noteview/ReminderTime.h"
#include "noteview/StickyNoteView.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QDateTimeEdit;
class QLabel;
class QPushButton;

// The reminder parts of a note view: the picker and countdown popovers at the title bar's
// reminder clock, setting and clearing the note's reminder, and silencing the note while it
// rings (a click on it, the alarm slot, or Escape anywhere in the app). The view reaches them
// through its hooks; install() puts them there.
namespace NoteReminders {

// Fills the reminder parts of `hooks`: the picker's and the countdown's contents (other
// popovers are left to what `hooks` gave before), the dismissal and the alarm key monitor.
void install(StickyNoteView::Hooks& hooks);

// The date truncated to the minute becomes the note's reminder: saved through onSave, the
// picker closed, then "ReminderSet" with that date.
void setReminder(StickyNoteView& view, const QDateTime& date);
// The countdown's "Clear Reminder": no reminder, onSave, the countdown closed, then
// "ReminderSet" with a null date.
void clearFromCountdown(StickyNoteView& view);
// Silences the ringing note: the pulse off, the reminder that rang removed and saved (a
// reminder set for later while it rang stays), then "ReminderDismissed".
void dismissAlarm(StickyNoteView& view);
// While installed, Escape pressed anywhere in the app dismisses the note's alarm and goes no
// further; every other key passes. Its token is the view's alarmKeyMonitor.
void installAlarmKeyMonitor(StickyNoteView& view);
void removeAlarmKeyMonitor(StickyNoteView& view);

std::unique_ptr<QWidget> pickerPopover(StickyNoteView& view);
std::unique_ptr<QWidget> countdownPopover(StickyNoteView& view);

} // namespace NoteReminders

// The picker's content: "Set Reminder", a button per preset, a date-and-time field from
// `earliest` on, "Cancel" and "Set".
class ReminderPickerView : public QWidget {
public:
    struct Actions {
        std::function<void(const ReminderTime::Preset&)> preset;
        std::function<void(const QDateTime&)> set;
        std::function<void()> cancel;
        std::function<void(const QDateTime&)> dateChanged;
    };

    ReminderPickerView(const QDateTime& date, const QDateTime& earliest, Actions actions,
                       QWidget* parent = nullptr);

    QPushButton* presetButton(int index) const { return m_presets[std::size_t(index)]; }
    QDateTimeEdit* dateField() const { return m_date; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* setButton() const { return m_set; }

private:
    Actions m_actions;
    std::array<QPushButton*, 4> m_presets{};
    QDateTimeEdit* m_date = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_set = nullptr;
};

// The countdown's content: the time left to the reminder (a clock, "4m 05s", "remaining"),
// or "Overdue!" once it has come, and "Clear Reminder". It reads the clock once a second
// while it exists.
class ReminderCountdownView : public QWidget {
public:
    ReminderCountdownView(std::optional<QDateTime> reminderDate, std::function<void()> onClear,
                          Clock& clock, QWidget* parent = nullptr);
    ~ReminderCountdownView() override;

    void setReminderDate(std::optional<QDateTime> date);
    const std::optional<QDateTime>& reminderDate() const { return m_reminderDate; }
    // The time shown: the date of the last tick.
    const QDateTime& now() const { return m_now; }

    bool isOverdue() const;
    // What the large line reads: the countdown, or "Overdue!"; empty without a reminder.
    QString headline() const;
    QString symbolName() const; // "clock.fill", "clock.badge.checkmark", or empty
    QPushButton* clearButton() const { return m_clear; }
    QLabel* headlineLabel() const { return m_headline; }
    QLabel* remainingLabel() const { return m_remaining; }

private:
    void tick();
    void refresh();

    std::optional<QDateTime> m_reminderDate;
    std::function<void()> m_onClear;
    Clock& m_clock;
    QDateTime m_now;
    std::unique_ptr<Clock::Timer> m_timer;
    QLabel* m_symbol = nullptr;
    QLabel* m_headline = nullptr;
    QLabel* m_remaining = nullptr;
    QPushButton* m_clear = nullptr;
    QString m_symbolName;
};
