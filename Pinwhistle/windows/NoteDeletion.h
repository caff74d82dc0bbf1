#pragma once

#include "platform/Clock.h"
#include "store/Note.h"
#include "store/NoteColor.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class Sound;
class SoundPlayer;
class StickyWindowManager;
class WindowServices;

// The smoke where a deleted note was: a 128-point click-through window above every note that
// shows the ten frames of "puff.png", tinted with the note's colour, one every 0.04 s. It never
// takes the focus. Without a compositor it is shaped to each frame's smoke, so that it is
// never an opaque square. Main thread only.
class PuffWindow : public QWidget {
public:
    static constexpr int side = 128;
    static constexpr int frameCount = 10;

    // `center` in Qt's global coordinates.
    PuffWindow(const std::vector<QImage>& frames, const QPoint& center, WindowServices& services);

    // The strip's ten frames, each with its smoke filled with `tint` (source-atop). None when
    // the strip is not ten frames wide.
    static std::vector<QImage> tintedFrames(const QImage& strip, const QColor& tint);

    void showFrame(int index);
    int currentFrame() const { return m_current; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateShape();

    std::vector<QImage> m_frames;
    WindowServices& m_services;
    int m_current = 0;
};

// Deleting a note from its window or from the palette: the window vanishes at once with the
// delete sound and a puff of smoke, then closes (writing nothing for a note the store no longer
// has) and the file goes to the Trash, ending its reminder. While a window is being deleted its
// view's saves write nothing, so that a text save due meanwhile never brings back a file that
// is already in the Trash. The window manager owns one. Main thread only.
class NoteDeletion {
public:
    NoteDeletion(StickyWindowManager& manager, SoundPlayer& sounds);
    ~NoteDeletion();

    static constexpr Clock::Milliseconds frameInterval{40};
    static constexpr Clock::Milliseconds puffLifetime{450};

    void deleteNote(const Note& note);
    // The note's window is on its way out: its view saves nothing.
    bool isDeleting(const QString& noteId) const { return m_deleting.contains(noteId); }
    // The puff on screen now (tests and screenshots), if any.
    PuffWindow* puff() const { return m_puffs.empty() ? nullptr : m_puffs.back().data(); }

private:
    void playPoofAnimation(const QRectF& frame, NoteColor color, std::function<void()> completion);
    void finish(Note note);
    Sound* deleteSound();

    StickyWindowManager& m_manager;
    SoundPlayer& m_sounds;
    std::unique_ptr<Sound> m_deleteSound;
    bool m_soundLoaded = false;
    QSet<QString> m_deleting;
    std::vector<QPointer<PuffWindow>> m_puffs;
};
