/*
 * Checks the tray menu through its actions: the order and look of its rows, the shortcuts they
 * show, and the signal sent when one is chosen. Each test creates a temporary settings file before
 * the menu, so the menu starts from defaults and is destroyed before the file's scope ends.
 * Changed hotkey settings reach the rows only through the refresh calls, whereas the hide row is
 * switched directly by a flag.
 */
#include "shell/StatusMenu.h"

#include "shell/ShellTestSupport.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Item = StatusMenu::Item;

struct Row {
    QString title; // empty: a separator
    QString symbol;
    QString shortcut;
    // True by default, so an expected row written without this value, even an empty {}, counts as
    // shown.
    bool visible = true;
};

// Flattens the menu's actions into comparable values. The symbol name is read from a dynamic
// property, since an icon cannot be compared by name, and a separator's text is forced to be
// empty.
QList<Row> rowsOf(const StatusMenu& menu) {
    QList<Row> rows;
    for (QAction* action : menu.actions()) {
        rows.append({action->isSeparator() ? QString() : action->text(),
                     action->property("symbol").toString(),
                     action->shortcut().toString(QKeySequence::NativeText), action->isVisible()});
    }
    return rows;
}

TEST(StatusMenuTest, TwentyThreeRowsInTheirOrder) {
    ScopedSettingsFile settings;
    StatusMenu menu;
    const QList<Row> expected{
        {"Global Shortcuts Off: Grant Accessibility...", "exclamationmark.triangle.fill", "",
         false},
        {"", "", "", false},
        {"New Note", "square.and.pencil", "Meta+Alt+N"},
        {"Paste as Note", "doc.on.clipboard", "Meta+Alt+V"},
        {"Command Palette", "command", "Alt+Space"},
        {},
        {"Hide All Notes", "eye.slash", "Meta+Alt+H"},
        {"Float on Top", "pin.circle", "Ctrl+Shift+F"},
        {},
        {"Tidy Up", "square.grid.2x2", "Meta+Shift+1"},
        {"Sidebar Right", "sidebar.right", "Meta+Shift+2"},
        {"Sidebar Left", "sidebar.left", "Meta+Shift+3"},
        {"Stack by Color", "rectangle.stack", "Meta+Shift+4"},
        {"Stack Collapsed", "rectangle.compress.vertical", "Meta+Shift+5"},
        {"Bottom Strip", "rectangle.bottomhalf.filled", "Meta+Shift+6"},
        {"Previous Arrangement", "arrow.uturn.backward.square", "Meta+Shift+Z", false},
        {},
        {"About Pinwhistle", "info.circle", ""},
        {"Check for Updates…", "arrow.triangle.2.circlepath", ""},
        {"Keyboard Shortcuts", "keyboard", "Ctrl+/"},
        {"Preferences...", "gearshape", "Ctrl+,"},
        {},
        {"Quit", "power", "Ctrl+Q"},
    };
    const QList<Row> rows = rowsOf(menu);
    // Stops the test on a wrong count, because the loop uses the same index for both lists. The
    // expected list must therefore hold rowCount entries too.
    ASSERT_EQ(rows.size(), StatusMenu::rowCount);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].title, expected[i].title) << "row " << i + 1;
        // For separators the symbol is left uncompared; their shortcut and visibility still count.
        if (!expected[i].title.isEmpty()) {
            EXPECT_EQ(rows[i].symbol, expected[i].symbol) << "row " << i + 1;
        }
        EXPECT_EQ(rows[i].shortcut, expected[i].shortcut) << "row " << i + 1;
        EXPECT_EQ(rows[i].visible, expected[i].visible) << "row " << i + 1;
    }
    EXPECT_TRUE(menu.action(Item::floatOnTop)->isCheckable());
    EXPECT_TRUE(menu.action(Item::floatOnTop)->isChecked());
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            // With this context a shortcut is active only while the action's parent widget has
            // focus, so the rows can show key combinations without catching them across the whole
            // application.
            EXPECT_EQ(action->shortcutContext(), Qt::WidgetShortcut)
                << action->text().toStdString();
            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        }
    }
}

TEST(StatusMenuTest, HotkeyRowsFollowTheSettings) {
    ScopedSettingsFile settings;
    StatusMenu menu;
    AppSettings::setValue(AppSettings::keyCodeKey(AppSettings::Hotkey::palette), 49);
    AppSettings::setValue(AppSettings::modifiersKey(AppSettings::Hotkey::palette), 0xC0000);
    AppSettings::setValue(AppSettings::keyCodeKey(AppSettings::Hotkey::hide), 36);
    AppSettings::setValue(AppSettings::modifiersKey(AppSettings::Hotkey::hide), 0x100000);
    menu.refreshHotkeyShortcut(AppSettings::Hotkey::palette);
    EXPECT_EQ(menu.action(Item::commandPalette)->shortcut().toString(), "Meta+Alt+Space");
    // The new hide values are already stored at this point, yet the row keeps its default text:
    // writing a setting does not update the menu.
    EXPECT_EQ(menu.action(Item::hideAllNotes)->shortcut().toString(), "Meta+Alt+H")
        << "only the row asked for";
    menu.refreshHotkeyShortcuts();
    // A stored key that yields no shortcut must clear the row; keeping the old Meta+Alt+H would
    // show a combination that no longer applies.
    EXPECT_TRUE(menu.action(Item::hideAllNotes)->shortcut().isEmpty()) << "Return: none";
}

TEST(StatusMenuTest, TheHideRowTellsWhatItWillDo) {
    ScopedSettingsFile settings;
    StatusMenu menu;
    menu.setNotesHidden(true);
    EXPECT_EQ(menu.action(Item::hideAllNotes)->text(), "Show All Notes");
    EXPECT_EQ(menu.action(Item::hideAllNotes)->property("symbol"), "eye");
    // Going back must restore both the text and the symbol, so the row is tested in both
    // directions.
    menu.setNotesHidden(false);
    EXPECT_EQ(menu.action(Item::hideAllNotes)->text(), "Hide All Notes");
    EXPECT_EQ(menu.action(Item::hideAllNotes)->property("symbol"), "eye.slash");
}

TEST(StatusMenuTest, ChoosingARowReportsIt) {
    ScopedSettingsFile settings;
    StatusMenu menu;
    // The spy must be connected before the rows are triggered, as it records only later signals.
    QSignalSpy chosen(&menu, &StatusMenu::triggered);
    menu.action(Item::tidyUp)->trigger();
    menu.action(Item::quit)->trigger();
    ASSERT_EQ(chosen.count(), 2);
    // The first index picks the emission, the second its argument. The item comes back from a
    // QVariant, so its type must be known to Qt's meta-type system.
    EXPECT_EQ(chosen[0][0].value<StatusMenu::Item>(), Item::tidyUp);
    EXPECT_EQ(chosen[1][0].value<StatusMenu::Item>(), Item::quit);
}

} // namespace
