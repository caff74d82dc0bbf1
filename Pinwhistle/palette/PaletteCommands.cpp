/*
 * Supplies the palette's two fixed tables, the commands and the footer's key hints. The command
 * list is built on the first call and handed out by reference from then on, so its order and
 * contents stay the same for the whole run. The hints are built anew at each call and depend on
 * the mode alone.
 */
#include "palette/SearchState.h"

const QList<PaletteCommand>& SearchState::allCommands() {
    // A function-local static is initialised once, even with several threads calling, and the
    // reference returned stays valid until the program exits.
    static const QList<PaletteCommand> commands = [] {
        const auto row = [](const char* id, const char* name, const char* icon,
                            const char* shortcut) {
            // A null shortcut becomes an absent one, not an empty string, as for "Expand All". The
            // literals hold glyphs outside Latin-1, hence fromUtf8.
            return PaletteCommand{
                QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(icon),
                shortcut ? std::optional<QString>(QString::fromUtf8(shortcut)) : std::nullopt};
        };
        return QList<PaletteCommand>{
            row("new_note", "New Note", "plus.square", "⌃⌥N"),
            row("paste_as_note", "Paste as Note", "doc.on.clipboard", "⌃⌥V"),
            row("browse", "Browse All Notes", "list.bullet", "⇥"),
            row("tidy_up", "Tidy Up", "square.grid.2x2", "⌃⇧1"),
            row("sidebar_right", "Sidebar Right", "sidebar.right", "⌃⇧2"),
            row("sidebar_left", "Sidebar Left", "sidebar.left", "⌃⇧3"),
            row("stack_by_color", "Stack by Color", "rectangle.stack", "⌃⇧4"),
            row("stack_collapsed", "Stack Collapsed", "rectangle.compress.vertical", "⌃⇧5"),
            row("bottom_strip", "Bottom Strip", "rectangle.bottomhalf.filled", "⌃⇧6"),
            row("previous_arrangement", "Previous Arrangement", "arrow.uturn.backward.square",
                "⌃⇧Z"),
            row("collapse_all", "Collapse All", "minus.rectangle", "⇧⌘M"),
            row("expand_all", "Expand All", "arrow.up.left.and.arrow.down.right", nullptr),
            row("fit_height", "Fit Height to Content", "arrow.up.and.down.square", "⇧⌘0"),
            row("toggle_visibility", "Hide/Show All Notes", "eye.slash", "⌃⌥H"),
            row("float_on_top", "Float on Top", "pin.circle", "⇧⌘F"),
            row("preferences", "Preferences", "gearshape", "⌘,"),
        };
    }();
    return commands;
}

QList<FooterHint> SearchState::footerHints(bool isBrowseMode) {
    const auto hint = [](const char* key, const char* label) {
        return FooterHint{QString::fromUtf8(key), QString::fromUtf8(label)};
    };
    // The Tab hint names the mode the key leads to, not the one shown.
    if (isBrowseMode)
        return {hint("⇥", "Command"), hint("↩", "Open"), hint("⌘⌫", "Delete"), hint("⎋", "Close")};
    return {hint("⇥", "Browse"), hint("↩", "Run"), hint("⎋", "Close")};
}
