#pragma once

#include "platform/KeyCodes.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class AccessibilityPermission;
class GlobalKeyGrabs;

// The five combinations that work while any program has the keyboard: open or close the
// command palette, paste the clipboard as a note, a new note, hide or show all notes and the
// previous arrangement. While active the monitor holds a grab of each, so the program with the
// keyboard never sees them, and reports each press through its callback on a later turn of the
// event loop. Pairs are Mac key codes and modifier bits, as the settings keep them. Main thread
// only.
class HotkeyMonitor : public QObject {
    Q_OBJECT
public:
    enum class Action { palette, pasteAsNote, newNote, toggleVisibility, previousArrangement };
    Q_ENUM(Action)

    struct Pair {
        quint16 keyCode = 0;
        quint64 modifiers = 0;
        bool operator==(const Pair&) const = default;
    };

    HotkeyMonitor(GlobalKeyGrabs& grabs, AccessibilityPermission& permission,
                  QObject* parent = nullptr);
    ~HotkeyMonitor() override;

    // Each pair from the settings when both stored values are at least 1 and the key code fits
    // 16 bits, else its default: a pair once stored and then cleared gives the default back.
    void loadHotkey();
    // Loads the pairs and, when the process may watch keys, grabs every combination; one that
    // another program holds or whose key this keyboard lacks is logged and left out, the
    // others work.
    void start();
    // While paused no combination is held, so the keys reach the window with the keyboard
    // (the recorder of a new combination). The pause lasts until resumed, across a stop and
    // a start.
    void pauseTap();
    void resumeTap();
    void stop();
    bool isActive() const { return m_active; }
    bool isPaused() const { return m_paused; }

    // The first row that the key and the four combination bits of `flags` match, in the order
    // palette, paste, new note, hide, previous arrangement; Caps Lock and other bits never
    // take part.
    std::optional<Action> action(qint64 keyCode, quint64 flags) const;

    Pair palettePair() const { return {hotkeyKeyCode, hotkeyModifierFlags}; }
    Pair pastePair() const { return {pasteHotkeyKeyCode, pasteHotkeyModifiers}; }
    Pair newNotePair() const { return {newNoteHotkeyKeyCode, newNoteHotkeyModifiers}; }
    Pair hidePair() const { return {hideHotkeyKeyCode, hideHotkeyModifiers}; }
    static constexpr Pair previousArrangementPair() {
        return {KeyCodes::Key::z, KeyCodes::Mask::shift | KeyCodes::Mask::control};
    }

    std::function<void()> onHotkeyPressed; // the palette
    std::function<void()> onPasteAsNote;
    std::function<void()> onNewNote;
    std::function<void()> onToggleVisibility;
    std::function<void()> onPreviousArrangement;

private:
    // Each pair with what it does, in the order a press is matched (the first wins).
    std::array<std::pair<Pair, Action>, 5> bindings() const;
    void grabAll(bool logRefusals);
    void pressed(quint16 keyCode, quint64 flags);

    GlobalKeyGrabs& m_grabs;
    AccessibilityPermission& m_permission;
    bool m_active = false; // the grabs are wanted (started with trust)
    bool m_paused = false;
    // Started while paused: the resume tells what could not be grabbed.
    bool m_refusalsUntold = false;

    quint64 hotkeyModifierFlags = 0x80000;
    quint16 hotkeyKeyCode = 49;
    quint16 pasteHotkeyKeyCode = 9;
    quint64 pasteHotkeyModifiers = 0xC0000;
    quint16 newNoteHotkeyKeyCode = 45;
    quint64 newNoteHotkeyModifiers = 0xC0000;
    quint16 hideHotkeyKeyCode = 4;
    quint64 hideHotkeyModifiers = 0xC0000;
};
