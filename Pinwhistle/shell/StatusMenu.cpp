/*
 * Builds the tray menu from one static table and lets its owner keep the rows in step with the
 * application. The constructor turns each table row into an action or a separator and files it
 * under its item, which the setters later use to find it. Choosing a command only emits its item.
 * Fixed key equivalents are set once, while hotkey combinations come from refreshHotkeyShortcut,
 * which has to be called again after such a setting changes.
 */
#include "shell/StatusMenu.h"

#include "platform/KeyCodes.h"
#include "platform/gui/SymbolIcon.h"
#include "shell/MenuKeyEquivalents.h"

#include <QAction>
#include <QMenu>

#include <optional>

namespace {

using Item = StatusMenu::Item;
using Hotkey = AppSettings::Hotkey;
namespace Key = KeyCodes::Key;
namespace Mask = KeyCodes::Mask;

constexpr quint64 controlShift = Mask::control | Mask::shift;

// One line of the table. A command has a hotkey, whose combination is looked up later, or a fixed
// key equivalent, or neither; an empty title makes a separator whatever else is set.
struct Row {
    Item item = Item::quit;
    QString title; // empty: a separator
    QString symbol;
    std::optional<Hotkey> hotkey;
    quint16 keyCode = 0;
    quint64 modifiers = 0; // with keyCode: a fixed key equivalent
    bool hidden = false;
};

// Separators carry an item too, so that action() can find them and show one that starts hidden.
Row separator(Item item, bool hidden = false) {
    Row row;
    row.item = item;
    row.hidden = hidden;
    return row;
}

Row command(Item item, const char* title, const char* symbol) {
    Row row;
    row.item = item;
    row.title = QString::fromUtf8(title);
    row.symbol = QString::fromUtf8(symbol);
    return row;
}

Row command(Item item, const char* title, const char* symbol, Hotkey hotkey) {
    Row row = command(item, title, symbol);
    row.hotkey = hotkey;
    return row;
}

Row command(Item item, const char* title, const char* symbol, quint16 keyCode, quint64 modifiers) {
    Row row = command(item, title, symbol);
    row.keyCode = keyCode;
    row.modifiers = modifiers;
    return row;
}

Row hidden(Row row) {
    row.hidden = true;
    return row;
}

// Built on first use. The order here is the menu's order, and an item may appear only once: the
// constructor files actions by item, so a second row would replace the first in the map.
// StatusMenu::rowCount has to follow when rows are added or removed.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        hidden(command(Item::accessibilityWarning, "Global Shortcuts Off: Grant Accessibility...",
                       "exclamationmark.triangle.fill")),
        separator(Item::accessibilityWarningSeparator, true),
        command(Item::newNote, "New Note", "square.and.pencil", Hotkey::newNote),
        command(Item::pasteAsNote, "Paste as Note", "doc.on.clipboard", Hotkey::paste),
        command(Item::commandPalette, "Command Palette", "command", Hotkey::palette),
        separator(Item::separator1),
        command(Item::hideAllNotes, "Hide All Notes", "eye.slash", Hotkey::hide),
        command(Item::floatOnTop, "Float on Top", "pin.circle", Key::f,
                Mask::shift | Mask::command),
        separator(Item::separator2),
        command(Item::tidyUp, "Tidy Up", "square.grid.2x2", Key::digit1, controlShift),
        command(Item::sidebarRight, "Sidebar Right", "sidebar.right", Key::digit2, controlShift),
        command(Item::sidebarLeft, "Sidebar Left", "sidebar.left", Key::digit3, controlShift),
        command(Item::stackByColor, "Stack by Color", "rectangle.stack", Key::digit4, controlShift),
        command(Item::stackCollapsed, "Stack Collapsed", "rectangle.compress.vertical", Key::digit5,
                controlShift),
        command(Item::bottomStrip, "Bottom Strip", "rectangle.bottomhalf.filled", Key::digit6,
                controlShift),
        hidden(command(Item::previousArrangement, "Previous Arrangement",
                       "arrow.uturn.backward.square", Key::z, controlShift)),
        separator(Item::separator3),
        command(Item::about, "About Pinwhistle", "info.circle"),
        command(Item::checkForUpdates, "Check for Updates…", "arrow.triangle.2.circlepath"),
        command(Item::keyboardShortcuts, "Keyboard Shortcuts", "keyboard", Key::slash,
                Mask::command),
        command(Item::preferences, "Preferences...", "gearshape", Key::comma, Mask::command),
        separator(Item::separator4),
        command(Item::quit, "Quit", "power", Key::q, Mask::command),
    };
    return table;
}

// The system orange of warnings.
const QColor warningOrange(255, 149, 0);

} // namespace

// A QMenu can only have a widget as its parent, so it is held by the unique_ptr instead; deleting
// it deletes its actions too.
StatusMenu::StatusMenu(QObject* parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>()) {
    for (const Row& row : rows()) {
        QAction* action = nullptr;
        if (row.title.isEmpty()) {
            action = m_menu->addSeparator();
        } else {
            action = m_menu->addAction(row.title);
            setSymbol(action, row.symbol);
            // Shown in the menu, acting only while it is open.
            action->setShortcutContext(Qt::WidgetShortcut);
            // Either value is enough, so a key whose code is 0 still gets its shortcut if it has
            // modifiers.
            if (row.keyCode != 0 || row.modifiers != 0)
                action->setShortcut(MenuKeyEquivalents::shortcut(row.keyCode, row.modifiers));
            const Item item = row.item;
            connect(action, &QAction::triggered, this, [this, item] { emit triggered(item); });
        }
        action->setVisible(!row.hidden);
        // The menu owns the action and the map only watches it: once an action is deleted,
        // action() gives null.
        m_actions[row.item] = action;
    }
    // The table holds this row, so the lookup finds it. The icon set here replaces the one
    // setSymbol drew in the text colour, while the symbol property stays.
    QAction* warning = action(Item::accessibilityWarning);
    warning->setIcon(
        SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"), 16, warningOrange));
    QFont semibold = warning->font();
    semibold.setWeight(QFont::DemiBold);
    warning->setFont(semibold);

    QAction* floatOnTop = action(Item::floatOnTop);
    // Qt flips the check mark by itself when the row is chosen, before triggered is emitted;
    // setFloatingOnTop then puts it to the state the owner reports.
    floatOnTop->setCheckable(true);
    floatOnTop->setChecked(true);
    refreshHotkeyShortcuts();
}

StatusMenu::~StatusMenu() = default;

QAction* StatusMenu::action(Item item) const {
    const auto found = m_actions.find(item);
    return found == m_actions.end() ? nullptr : found->second.data();
}

QList<QAction*> StatusMenu::actions() const {
    return m_menu->actions();
}

void StatusMenu::refreshHotkeyShortcut(AppSettings::Hotkey which) {
    for (const Row& row : rows()) {
        // An empty optional equals no hotkey, so separators and rows without a hotkey are passed
        // over.
        if (row.hotkey == which) {
            if (QAction* a = action(row.item))
                a->setShortcut(MenuKeyEquivalents::hotkeyShortcut(which));
        }
    }
}

void StatusMenu::refreshHotkeyShortcuts() {
    // The hotkeys used in the table. A new hotkey row needs its entry here as well, or it starts
    // without its combination.
    for (const Hotkey which : {Hotkey::newNote, Hotkey::paste, Hotkey::palette, Hotkey::hide})
        refreshHotkeyShortcut(which);
}

void StatusMenu::setNotesHidden(bool hidden) {
    QAction* item = action(Item::hideAllNotes);
    if (!item)
        return;
    // The item remains hideAllNotes under both titles, so the owner has to tell from its own state
    // whether to hide or show.
    item->setText(hidden ? QStringLiteral("Show All Notes") : QStringLiteral("Hide All Notes"));
    setSymbol(item, hidden ? QStringLiteral("eye") : QStringLiteral("eye.slash"));
}

void StatusMenu::setFloatingOnTop(bool floating) {
    if (QAction* item = action(Item::floatOnTop))
        item->setChecked(floating);
}

void StatusMenu::setPreviousArrangementVisible(bool visible) {
    if (QAction* item = action(Item::previousArrangement))
        item->setVisible(visible);
}

void StatusMenu::setSymbol(QAction* action, const QString& symbol) {
    // The text colour is read at this moment; after a palette change the symbol has to be set
    // again to pick up the new one.
    action->setIcon(SymbolIcon::icon(symbol, 16, m_menu->palette().color(QPalette::Text)));
    // Kept beside the icon because a QIcon does not tell which symbol it was made from.
    action->setProperty("symbol", symbol);
}
