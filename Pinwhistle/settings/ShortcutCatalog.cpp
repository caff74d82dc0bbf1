/*
 * Holds the text of a shortcut reference as two fixed columns of cards, each with a title, a
 * symbol name and a list of rows. Four small factories make the kinds of row, and leftColumn and
 * rightColumn assemble them into tables built once. Nothing here binds a key: the rows carry text
 * and, for configurable ones, the settings keys that go with it.
 */
#include "settings/ShortcutCatalog.h"

// A fixed row carries no settings key, so when its binding changes the text has to be edited by
// hand.
ShortcutRow ShortcutRow::shortcut(const QString& action, const QString& keys) {
    return {Kind::shortcut, action, keys};
}

// The arguments come in a different order from the stored fields: the default text is passed last
// but stored third, before the two settings keys. The initialiser goes by position, so it must
// follow the field order of ShortcutRow.
ShortcutRow ShortcutRow::configurable(const QString& action, SettingsKey keyKey, SettingsKey modKey,
                                      const QString& defaultKeys) {
    return {Kind::configurable, action, defaultKeys, keyKey, modKey};
}

// A hint has no link to another row. It is tied to the one it explains only by standing right
// after it, so the two must be moved together.
ShortcutRow ShortcutRow::hint(const QString& text) {
    return {Kind::hint, text, QString()};
}

// Returns a row with nothing but default values, so the default kind of ShortcutRow has to remain
// the one meant for a divider.
ShortcutRow ShortcutRow::divider() {
    return {};
}

namespace ShortcutCatalog {
namespace {

using R = ShortcutRow;

// The key symbols take several bytes each in UTF-8, so the literals must be decoded as such;
// reading them byte by byte would garble ⌘ or ⌥.
QString t(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

const std::vector<ShortcutCard>& leftColumn() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Action names are not unique and cannot serve as keys: Opacity stands twice in the Notes
    // card, and New Note is in two cards.
    static const std::vector<ShortcutCard> cards = {
        {t("Global Hotkeys"),
         t("globe"),
         {
             R::configurable(t("Command Palette"), SettingsKey::hotkeyKeyCode,
                             SettingsKey::hotkeyModifiers, t("⌥Space")),
             R::configurable(t("New Note"), SettingsKey::newNoteHotkeyKeyCode,
                             SettingsKey::newNoteHotkeyModifiers, t("⌃⌥N")),
             R::configurable(t("Paste as Note"), SettingsKey::pasteHotkeyKeyCode,
                             SettingsKey::pasteHotkeyModifiers, t("⌃⌥V")),
             R::configurable(t("Show/Hide All"), SettingsKey::hideHotkeyKeyCode,
                             SettingsKey::hideHotkeyModifiers, t("⌃⌥H")),
             R::shortcut(t("Previous Arrangement"), t("⌃⇧Z")),
             R::hint(t("Not rebindable yet")),
         }},
        {t("App"),
         t("app"),
         {
             R::shortcut(t("Preferences"), t("⌘,")),
             R::shortcut(t("Shortcuts"), t("⌘/")),
         }},
        {t("Notes"),
         t("note.text"),
         {
             R::shortcut(t("New Note"), t("⌘N")),
             R::shortcut(t("Duplicate"), t("⌘D")),
             R::shortcut(t("Font Size"), t("⌘+ / ⌘-")),
             R::shortcut(t("Close"), t("⌘W")),
             R::shortcut(t("Pin / Unpin"), t("⌘P")),
             R::shortcut(t("Collapse"), t("⌘M")),
             R::shortcut(t("Collapse All"), t("⌘⇧M")),
             R::shortcut(t("Collapse Others"), t("⌘⌥M")),
             R::shortcut(t("Next / Previous"), t("⌘] / ⌘[")),
             R::hint(t("Requires Focus on Hover OFF")),
             R::shortcut(t("Note Color"), t("⌘1-8")),
             R::shortcut(t("Opacity"), t("⌃⌘↑ / ⌃⌘↓")),
             R::shortcut(t("Reset Size"), t("⌘0")),
             R::shortcut(t("Fit Height to Content"), t("⌘⇧0")),
             R::shortcut(t("Delete"), t("⌘+click ✕")),
             R::divider(),
             R::shortcut(t("Collapse/Expand"), t("Double-click titlebar")),
             R::shortcut(t("Opacity"), t("Scroll on titlebar")),
             R::divider(),
             R::shortcut(t("Drag note"), t("Drag titlebar")),
             R::shortcut(t("Drag group"), t("⌘+drag / Middle drag")),
             R::hint(t("Inverse mode: drag = group, ⌘+drag = detach")),
         }},
    };
    return cards;
}

const std::vector<ShortcutCard>& rightColumn() {
    // Previous Arrangement with ⌃⇧Z is also listed under Global Hotkeys in the left column, so a
    // change to it has to be made in both. The same keys may appear in several cards with
    // different meanings, as ⌘+ / ⌘- does for the font size of a note and the size of the palette.
    static const std::vector<ShortcutCard> cards = {
        {t("Layout"),
         t("rectangle.3.group"),
         {
             R::shortcut(t("Float on Top"), t("⌘⇧F")),
             R::shortcut(t("Tidy Up"), t("⌃⇧1")),
             R::shortcut(t("Sidebar Right"), t("⌃⇧2")),
             R::shortcut(t("Sidebar Left"), t("⌃⇧3")),
             R::shortcut(t("Stack by Color"), t("⌃⇧4")),
             R::shortcut(t("Stack Collapsed"), t("⌃⇧5")),
             R::shortcut(t("Bottom Strip"), t("⌃⇧6")),
             R::shortcut(t("Previous Arrangement"), t("⌃⇧Z")),
             R::hint(t("Global, and in the menu bar. In the palette, ⌘Z undoes a delete")),
         }},
        {t("Palette"),
         t("command"),
         {
             R::shortcut(t("Navigate"), t("↑ ↓")),
             R::shortcut(t("Open"), t("⏎")),
             R::shortcut(t("Toggle Browse"), t("⇥")),
             R::shortcut(t("Exit Browse"), t("⌫")),
             R::shortcut(t("Delete Note"), t("⌘⌫")),
             R::shortcut(t("Undo Delete"), t("⌘Z")),
             R::shortcut(t("Larger / Smaller"), t("⌘+ / ⌘-")),
             R::shortcut(t("Close"), t("⎋")),
         }},
        {t("Editor"),
         t("pencil"),
         {
             R::shortcut(t("Bold"), t("⌘B")),
             R::shortcut(t("Italic"), t("⌘I")),
             R::shortcut(t("Strikethrough"), t("⌘⇧X")),
             R::shortcut(t("Code"), t("⌘E")),
             R::shortcut(t("Link"), t("⌘K")),
             R::shortcut(t("List"), t("⌘L")),
             R::shortcut(t("Task List"), t("⌘T")),
             R::shortcut(t("Paste as Plain Text"), t("⌘⇧V")),
             R::shortcut(t("Set Reminder"), t("⌘R")),
             R::shortcut(t("Share Note"), t("⌘⇧S")),
             R::shortcut(t("Rename Note"), t("⌘⇧R")),
             R::shortcut(t("All Spaces / This Space"), t("⌘⇧A")),
             R::hint(t("In Current Space mode")),
             R::divider(),
             R::shortcut(t("Open Link"), t("⌘+click")),
             R::shortcut(t("Share (titlebar)"), t("⌘+click dots")),
         }},
    };
    return cards;
}

} // namespace ShortcutCatalog
