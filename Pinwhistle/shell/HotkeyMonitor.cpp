/*
 * Turns stored key pairs into global key grabs, and presses of the grabbed keys into callbacks.
 * start() loads the pairs, checks the permission and grabs; a press then comes back through
 * pressed(), which looks it up in bindings() and queues the callback of its action. Two flags
 * decide whether grabs are held: m_active says they are wanted, m_paused holds them back. start(),
 * pauseTap(), resumeTap() and stop() grab or release only when the two together call for it.
 */
#include "shell/HotkeyMonitor.h"

#include "platform/KeyCodes.h"
#include "platform/gui/AccessibilityPermission.h"
#include "platform/gui/GlobalKeyGrabs.h"
#include "shell/MenuKeyEquivalents.h"
#include "store/DiagnosticLog.h"

#include <QKeySequence>

#include <utility>

namespace {

void log(const QString& message) {
    DiagnosticLog::shared().append(message, QStringLiteral("hotkey"));
}

// menuHotkey() has already replaced a stored key code outside 1 to 65535 by the default pair, so a
// stored code passes the cast to 16 bits unchanged.
HotkeyMonitor::Pair stored(AppSettings::Hotkey which) {
    const AppSettings::HotkeyCombo combo = MenuKeyEquivalents::menuHotkey(which);
    return {quint16(combo.keyCode), quint64(combo.modifiers)};
}

// The combination as Qt writes it: "Alt+Space", "Meta+Alt+N".
QString written(const HotkeyMonitor::Pair& pair) {
    const QKeySequence sequence = MenuKeyEquivalents::shortcut(pair.keyCode, pair.modifiers);
    // A key without a sequence is named by its number, so the log line still tells which pair was
    // meant.
    return sequence.isEmpty() ? QStringLiteral("key %1").arg(pair.keyCode) : sequence.toString();
}

} // namespace

HotkeyMonitor::HotkeyMonitor(GlobalKeyGrabs& grabs, AccessibilityPermission& permission,
                             QObject* parent)
    : QObject(parent)
    , m_grabs(grabs)
    , m_permission(permission) {
    connect(&m_grabs, &GlobalKeyGrabs::pressed, this, &HotkeyMonitor::pressed);
}

// m_grabs is only borrowed, so grabs still held have to be given back here.
HotkeyMonitor::~HotkeyMonitor() {
    stop();
}

void HotkeyMonitor::loadHotkey() {
    using Hotkey = AppSettings::Hotkey;
    const Pair palette = stored(Hotkey::palette);
    hotkeyKeyCode = palette.keyCode;
    hotkeyModifierFlags = palette.modifiers;
    const Pair hide = stored(Hotkey::hide);
    hideHotkeyKeyCode = hide.keyCode;
    hideHotkeyModifiers = hide.modifiers;
    const Pair paste = stored(Hotkey::paste);
    pasteHotkeyKeyCode = paste.keyCode;
    pasteHotkeyModifiers = paste.modifiers;
    const Pair newNote = stored(Hotkey::newNote);
    newNoteHotkeyKeyCode = newNote.keyCode;
    newNoteHotkeyModifiers = newNote.modifiers;
}

void HotkeyMonitor::start() {
    loadHotkey();
    // The pairs are loaded before this check, so action() and the pair accessors follow the
    // settings even when start() ends here.
    if (!m_permission.isTrusted()) {
        log(QStringLiteral("Accessibility not granted to this copy, global shortcuts are off"));
        return;
    }
    m_active = true;
    // A recording under way keeps the keys; its end grabs them and says what was refused.
    if (m_paused) {
        m_refusalsUntold = true;
        return;
    }
    grabAll(true);
}

// Pauses do not nest: a second one changes nothing, and a single resumeTap() ends them both. While
// inactive only the flag is set, which a later start() then respects.
void HotkeyMonitor::pauseTap() {
    if (m_paused)
        return;
    m_paused = true;
    if (m_active)
        m_grabs.ungrabAll();
}

void HotkeyMonitor::resumeTap() {
    if (!m_paused)
        return;
    m_paused = false;
    // The exchange reads the flag and clears it, so refusals that start() put off are logged once.
    // After an ordinary pause the flag is false and the keys are grabbed again without repeating
    // the log.
    if (m_active)
        grabAll(std::exchange(m_refusalsUntold, false));
}

void HotkeyMonitor::stop() {
    // During a pause the grabs are already released. m_paused itself is left alone, so that a
    // start() before the resume still waits for it.
    if (m_active && !m_paused)
        m_grabs.ungrabAll();
    m_active = false;
    m_refusalsUntold = false;
}

std::array<std::pair<HotkeyMonitor::Pair, HotkeyMonitor::Action>, 5>
HotkeyMonitor::bindings() const {
    return {{
        {palettePair(), Action::palette},
        {pastePair(), Action::pasteAsNote},
        {newNotePair(), Action::newNote},
        {hidePair(), Action::toggleVisibility},
        {previousArrangementPair(), Action::previousArrangement},
    }};
}

void HotkeyMonitor::grabAll(bool logRefusals) {
    for (const auto& [pair, action] : bindings()) {
        // A stored mask with other bits never matches; grabbing it would only swallow keys (a
        // mask of Caps Lock alone would take the bare key from every program).
        if ((pair.modifiers & ~KeyCodes::Mask::combination) != 0 ||
            (pair.modifiers & KeyCodes::Mask::combination) == 0)
            continue;
        const GlobalKeyGrabs::Result result = m_grabs.grab(pair.keyCode, pair.modifiers);
        if (!logRefusals)
            continue;
        if (result == GlobalKeyGrabs::Result::taken) {
            log(QStringLiteral("Failed to grab %1 — another program is using it")
                    .arg(written(pair)));
        } else if (result == GlobalKeyGrabs::Result::noPlace) {
            log(QStringLiteral("No key on this keyboard for %1").arg(written(pair)));
        }
    }
}

std::optional<HotkeyMonitor::Action> HotkeyMonitor::action(qint64 keyCode, quint64 flags) const {
    const quint64 kept = flags & KeyCodes::Mask::combination;
    // If paste and hide are set to the same pair, a press gives pasteAsNote, since its row comes
    // first.
    for (const auto& [pair, action] : bindings()) {
        if (keyCode == pair.keyCode && kept == pair.modifiers)
            return action;
    }
    return std::nullopt;
}

void HotkeyMonitor::pressed(quint16 keyCode, quint64 flags) {
    // A press that still arrives after a stop or during a pause is dropped here.
    if (!m_active || m_paused)
        return;
    const std::optional<Action> hit = action(keyCode, flags);
    if (!hit)
        return;
    // The callback runs on a later turn, never inside the event filter.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<HotkeyMonitor>(this), hit = *hit] {
            // The monitor may be destroyed between the press and this later turn; the QPointer is
            // then null.
            if (!self)
                return;
            // The callback is looked up now rather than at the press, so one assigned in between
            // is the one that runs.
            std::function<void()>* callback = nullptr;
            switch (hit) {
            case Action::palette:
                callback = &self->onHotkeyPressed;
                break;
            case Action::pasteAsNote:
                callback = &self->onPasteAsNote;
                break;
            case Action::newNote:
                callback = &self->onNewNote;
                break;
            case Action::toggleVisibility:
                callback = &self->onToggleVisibility;
                break;
            case Action::previousArrangement:
                callback = &self->onPreviousArrangement;
                break;
            }
            // Calling an empty std::function throws, so an action whose callback was never set
            // does nothing.
            if (callback && *callback)
                (*callback)();
        },
        Qt::QueuedConnection);
}
