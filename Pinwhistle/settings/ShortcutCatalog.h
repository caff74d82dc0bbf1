#pragma once

#include "store/SettingsKey.h"

#include <QString>

#include <vector>

// One line of a cheat-sheet card.
struct ShortcutRow {
    enum class Kind {
        shortcut,     // an action and its fixed keys
        configurable, // an action and a global hotkey read from the settings
        hint,         // a note about the row above it
        divider,
    };

    Kind kind = Kind::divider;
    QString action; // the hint's text for a hint
    QString keys;   // for a configurable row, the text of its default binding
    SettingsKey keyKey = SettingsKey::hotkeyKeyCode;
    SettingsKey modKey = SettingsKey::hotkeyModifiers;

    static ShortcutRow shortcut(const QString& action, const QString& keys);
    static ShortcutRow configurable(const QString& action, SettingsKey keyKey, SettingsKey modKey,
                                    const QString& defaultKeys);
    static ShortcutRow hint(const QString& text);
    static ShortcutRow divider();
};

struct ShortcutCard {
    QString title;
    QString icon; // a symbol name
    std::vector<ShortcutRow> rows;
};

// Every keyboard shortcut and mouse gesture of the app, on two columns of cards. The texts
// are shown as written here, spread with thin spaces.
namespace ShortcutCatalog {

const std::vector<ShortcutCard>& leftColumn();
const std::vector<ShortcutCard>& rightColumn();

} // namespace ShortcutCatalog
