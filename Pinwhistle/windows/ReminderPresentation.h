#pragma once

#include "noteview/AlarmHalo.h"
#include "platform/Clock.h"
#include "store/Note.h"

#include <QGraphicsEffect>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class AlarmHaloWindow;
class StickyPanel;
class StickyWindowManager;

// The scale of a focus flash's bounce at `t` seconds into it: 1, 0.96, 1, 0.985, 1 at 0, 0.28,
// 0.6, 0.8 and 1 of its 0.5 s, eased out, in and out, out, in and out between them.
namespace TapBounce {
inline constexpr double duration = 0.5;
double scale(double t);
} // namespace TapBounce

// Draws a widget (and its children) scaled about its centre; the widget stays live.
class ScaleAboutCentreEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    void setScale(double scale);
    double scale() const { return m_scale; }

protected:
    void draw(QPainter* painter) override;

private:
    double m_scale = 1;
};

// A due reminder on screen: the note's window shown without taking the keyboard, expanded,
// raised above other windows and ringed by a sustained halo that follows it; dismissed, the
// halo fades and the window's level follows the level rule again. Also the focus flash (a
// one-shot aura and a bounce that show where a note is) and the alarm preview. The window
// manager owns one and forwards its operations to it. Main thread only.
class ReminderPresentation : public QObject {
public:
    explicit ReminderPresentation(StickyWindowManager& manager);
    ~ReminderPresentation() override;

    static constexpr double haloFadeSeconds = 0.6;
    static constexpr double flashSeconds = 1.3;
    static constexpr Clock::Milliseconds flashLifetime{1400};
    static constexpr Clock::Milliseconds followInterval{16};
    static constexpr Clock::Milliseconds pulseInterval{1000};

    // The window state before the first raise of the current alarm.
    struct PriorState {
        bool wasCollapsed = false;
        bool wasFloating = false;
        bool wasHidden = false;
    };

    void raiseForReminder(const Note& note);
    void restoreAfterReminder(const QString& noteId);
    // Announces the dismissal of a note's reminder before the note is deleted.
    void tearDownReminder(const Note& note);
    void flashFocus(const QString& noteId);
    void flashFocusOnFrontmost(const std::optional<QString>& noteId);
    void previewAlarm(std::optional<AlarmHaloStyle> style, double seconds,
                      const std::optional<QString>& noteId);

    // The note's window closes: its halo goes at once.
    void release(const QString& noteId);
    void rekey(const QString& from, const QString& to);

    AlarmHaloWindow* halo(const QString& noteId) const;
    const QHash<QString, PriorState>& reminderPriorState() const { return m_priorState; }
    // Focus-flash halos alive now.
    int flashCount() const { return int(m_flashes.size()); }
    bool isBouncing(const QString& noteId) const;

private:
    struct Flash {
        std::unique_ptr<AlarmHaloWindow> halo;
        std::unique_ptr<Clock::Timer> follow;
    };
    struct Preview {
        std::unique_ptr<Clock::Timer> pulse;
        int generation = 0;
    };

    void attachAlarmHalo(StickyPanel& panel, const QString& noteId, NoteColor color);
    void observeHaloResize(StickyPanel& panel, const QString& noteId);
    void unobserveHaloResize(const QString& noteId);
    void detachAlarmHalo(const QString& noteId);
    void tapBounce(StickyPanel& panel);
    std::optional<QString> frontmostNoteId() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    StickyWindowManager& m_manager;
    std::map<QString, std::unique_ptr<AlarmHaloWindow>> m_alarmHalos;
    QHash<QString, PriorState> m_priorState;
    QHash<QObject*, QString> m_resizeObserved; // panel → note id
    std::map<int, Flash> m_flashes;
    int m_nextFlash = 0;
    std::map<QString, Preview> m_previews;
    int m_previewGeneration = 0;
    // Halos fading out, deleted when done.
    std::vector<std::unique_ptr<AlarmHaloWindow>> m_fading;
    QHash<QString, QPointer<ScaleAboutCentreEffect>> m_bounces;
    std::map<const void*, std::unique_ptr<Clock::Timer>> m_bounceTimers; // by effect
};
