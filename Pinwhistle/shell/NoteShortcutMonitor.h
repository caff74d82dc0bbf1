#pragma once

#include "shell/NoteShortcuts.h"

#include <QObject>

class AppDelegate;
class QKeyEvent;
class QWidget;

// The notes' keyboard shortcuts while the app has the keyboard: one filter on every key event
// of the app sees each key before any window does; a key of the table is performed and goes no
// further, every other key reaches its window unchanged. It takes the shortcut-override step
// too, so that no shortcut of a window fires for a key the table takes. Main thread only.
class NoteShortcutMonitor : public QObject {
    Q_OBJECT
public:
    explicit NoteShortcutMonitor(AppDelegate& app, QObject* parent = nullptr);
    ~NoteShortcutMonitor() override;

    // A note panel, a window of a note panel (its transient parent or parent widget is one),
    // or no window at all.
    static bool isNoteContext(const QWidget* activeWindow);
    // What the table makes of a key event in the app's present state.
    std::optional<NoteShortcuts::Match> match(const QKeyEvent& event) const;
    // Runs the command; one without a target (no note windows, no active note) does nothing.
    void perform(const NoteShortcuts::Match& match);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool closesItsWindow(const QKeyEvent& event) const;

    AppDelegate& m_app;
};
