#pragma once

#include "noteview/AlarmHalo.h"
#include "noteview/Animation.h"
#include "platform/Clock.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class WindowServices;
class WindowUnderlay;

// The halo in a window of its own, 56 points larger than its note on every side: the
// click-through light of a ringing note, a focus flash or the alarm preview.
//
// The window is override-redirect and transparent for input, never takes the focus and shows
// without activating; attached to a note's top-level window it stays directly below it, moves
// and resizes with it and hides while the note is not viewable (WindowUnderlay). It is never
// pulled back onto the screen, so at a screen edge it reaches past it. Its look (AlarmHaloView:
// corner radius 8, inset 56, period 2 s, 3 rings) is drawn at display rate on the clock's
// time; a look that stands still (reduced motion) is drawn once.
//
// Without a compositor the halo would be an opaque frame: it is not shown then (one line in
// the log, category "alarm"), and shows when one starts.
//
// The window manager makes one per ringing note, flash or preview from the panel's frame,
// attaches it to the panel, and for a dismissal calls fadeOut(0.6) and deletes it when done.
// Main thread only.
class AlarmHaloWindow : public QWidget {
public:
    static constexpr int margin = 56;

    // `style` none: the one stored in "alarmHaloStyle", else aura. `noteFrame` is the note's
    // frame in Qt's global coordinates; the window starts 56 points larger, hidden.
    AlarmHaloWindow(const QRect& noteFrame, NoteColor color, AlarmHaloRun run,
                    std::optional<AlarmHaloStyle> style, WindowServices& windowServices,
                    Clock& clock = Clock::system());
    ~AlarmHaloWindow() override;

    // The window's frame for a note's frame.
    static QRect frameFor(const QRect& noteFrame);

    // Follows `note` (a top-level window) from now on; shown while it is viewable and a
    // compositor runs.
    void attach(QWidget* note);
    void detach();
    QWidget* note() const { return m_note; }

    // Fades the whole halo to clear over `seconds` (ease-out), then detaches and calls `done`
    // (which may delete the window).
    void fadeOut(double seconds, std::function<void()> done = {});
    bool isFadingOut() const { return m_fading; }

    const AlarmHaloView& view() const { return m_view; }
    // Frames drawn so far.
    int frameCount() const { return m_frames; }
    // Whether the look changes from frame to frame at this moment.
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateShown();
    double fadeLevel(double now) const;

    Clock& m_clock;
    WindowServices& m_services;
    AlarmHaloView m_view;
    std::unique_ptr<WindowUnderlay> m_underlay;
    std::unique_ptr<FrameTicker> m_ticker;
    QPointer<QWidget> m_note;
    bool m_loggedNoCompositor = false;
    int m_frames = 0;
    // The fade-out: from 1 to 0 along an ease-out, from m_fadeStart for m_fadeSeconds.
    bool m_fading = false;
    double m_fadeStart = 0;
    double m_fadeSeconds = 0;
    std::function<void()> m_fadeDone;
    std::unique_ptr<Clock::Timer> m_fadeTimer;
};
