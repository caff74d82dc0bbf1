#pragma once

#include <QString>

#include <array>

// The shared user-settings keys; each case is named as its key text.
enum class SettingsKey {
    vaultPath,
    onboardingCompleted,
    defaultNoteColor,
    defaultNoteOpacity,
    defaultNoteSize,
    defaultAllSpaces,
    soundEnabled,
    showTrigger,
    showFormatToolbar,
    snapEnabled,
    snapDistance,
    inverseGroupDrag,
    focusOnHover,
    windowTransparency,
    editorFont,
    codeFont,
    editorFontSize,
    editorLineSpacing,
    appAccentColor,
    paletteOpensMinimal,
    paletteScale,
    triggerAction,
    triggerDoubleAction,
    triggerX,
    triggerY,
    launchAtLogin,
    hotkeyKeyCode,
    hotkeyModifiers,
    hideHotkeyKeyCode,
    hideHotkeyModifiers,
    pasteHotkeyKeyCode,
    pasteHotkeyModifiers,
    newNoteHotkeyKeyCode,
    newNoteHotkeyModifiers,
    alarmHaloStyle,
    tutorialStep,
    tutorialNote1,
    tutorialNote2,
    tutorialNotesCreated,
    aboutMusicMuted,
};

inline constexpr int settingsKeyCount = 40;

// The key text of a case.
QString rawValue(SettingsKey key);

// Every case in table order.
const std::array<SettingsKey, settingsKeyCount>& allSettingsKeys();
