/*
 * Builds the sheet under a ScopedSettingsFile and reads it back from the widget tree, as a user
 * would see it. shownRows turns a card into plain records by the object names of its labels, and
 * the tests compare these with expected counts, texts and key strings. Key strings come from the
 * settings at the time a sheet is constructed, so a test that wants another binding stores it
 * first. Tests that check positions call show() first, since the layouts place the widgets only
 * then.
 */
#include "settings/ShortcutsCheatSheet.h"

#include "SettingsTestSupport.h"
#include "settings/PreferencesView.h"
#include "store/AppSettings.h"

#include <QLayout>

#include <gtest/gtest.h>

namespace {

// U+2009, written as an escape because it looks like an ordinary space in an editor.
const QString thin = QStringLiteral("\u2009");

// The rows of a built card as (kind, action, keys), kind by the row's object name.
struct ShownRow {
    QString kind;
    QString action;
    QString keys;
};

// Goes through the body's layout, so the records come in layout order. The card must have a body
// with a layout, and each layout item must hold a widget: a spacer's widget() is null.
QList<ShownRow> shownRows(const QWidget* card) {
    QList<ShownRow> rows;
    const QWidget* body = nullptr;
    for (const QWidget* child : card->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        body = child; // the body follows the header
    QLayout* layout = body->layout();
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget* row = layout->itemAt(i)->widget();
        // Both texts start empty, so a row that lacks one of the labels gives an empty string.
        ShownRow shown{row->objectName(), QString(), QString()};
        if (auto* action = row->findChild<PrefText*>(QStringLiteral("action")))
            shown.action = action->text();
        if (auto* keys = row->findChild<PrefText*>(QStringLiteral("keys")))
            shown.keys = keys->text();
        // A hint row's text goes into action, which is why a test can find "Not rebindable yet"
        // there.
        if (auto* hint = row->findChild<PrefText*>(QStringLiteral("hint")))
            shown.action = hint->text();
        rows << shown;
    }
    return rows;
}

class CheatSheetTest : public ::testing::Test {
protected:
    // gtest makes a new fixture for each test, so this exists before the test body builds its
    // first sheet.
    ScopedSettingsFile file;
};

TEST_F(CheatSheetTest, SixCardsOfThreeHundredWithTheirRowsAndUpperCaseTitles) {
    ShortcutsCheatSheet sheet;
    sheet.show();
    const QList<QWidget*> cards = sheet.cards();
    ASSERT_EQ(cards.size(), 6);
    const QStringList titles = {"GLOBAL HOTKEYS", "APP", "NOTES", "LAYOUT", "PALETTE", "EDITOR"};
    // Hint rows count too: the six of the global card include the hint at index 5.
    const QList<int> counts = {6, 2, 22, 9, 8, 16};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cards[i]->width(), 300);
        EXPECT_EQ(cards[i]->findChild<PrefText*>(QStringLiteral("cardTitle"))->text(), titles[i]);
        EXPECT_EQ(shownRows(cards[i]).size(), counts[i]) << titles[i].toStdString();
    }
    EXPECT_GE(sheet.width(), 680);
    // Card 3 stands in the second column. With card 0 at x 20 and card 3 at 336, 336 - 20 - 300
    // leaves the gap of 16.
    EXPECT_EQ(cards[3]->mapTo(&sheet, QPoint()).x() - cards[0]->mapTo(&sheet, QPoint()).x() - 300,
              16)
        << "two columns 16 apart";
    EXPECT_NE(findByText<PrefText>(&sheet, "Keyboard Shortcuts"), nullptr);
}

TEST_F(CheatSheetTest, TheGlobalCardShowsTheDefaultsSpreadWithThinSpaces) {
    AppSettings::setValue(SettingsKey::hideHotkeyKeyCode, 0); // key code 0: the default shows
    AppSettings::setValue(SettingsKey::hideHotkeyModifiers, 0x100000);
    ShortcutsCheatSheet sheet;
    const QList<ShownRow> rows = shownRows(sheet.cards()[0]);
    // One thin space parts the last modifier from the key; two modifiers in a row have two between
    // them, as in the next rows.
    EXPECT_EQ(rows[0].keys, QString::fromUtf8("⌥") + thin + "Space");
    EXPECT_EQ(rows[1].keys,
              QString::fromUtf8("⌃") + thin + thin + QString::fromUtf8("⌥") + thin + "N");
    EXPECT_EQ(rows[2].keys,
              QString::fromUtf8("⌃") + thin + thin + QString::fromUtf8("⌥") + thin + "V");
    EXPECT_EQ(rows[3].keys,
              QString::fromUtf8("⌃") + thin + thin + QString::fromUtf8("⌥") + thin + "H");
    EXPECT_EQ(rows[5].kind, "hintRow");
    EXPECT_EQ(rows[5].action, "Not rebindable yet");
    const QList<ShownRow> app = shownRows(sheet.cards()[1]);
    EXPECT_EQ(app[0].keys, QString::fromUtf8("⌘") + thin + ",");
    const QList<ShownRow> notes = shownRows(sheet.cards()[2]);
    EXPECT_EQ(notes[16].keys, "Double-click titlebar") << "plain texts stay as written";
}

TEST_F(CheatSheetTest, ASheetBuiltAgainShowsARecordedBindingAnOpenOneKeepsItsText) {
    // Built before the binding is stored, so it has to go on showing the default.
    ShortcutsCheatSheet open;
    AppSettings::setValue(SettingsKey::hotkeyKeyCode, 40);
    AppSettings::setValue(SettingsKey::hotkeyModifiers, 0x120000);
    EXPECT_EQ(shownRows(open.cards()[0])[0].keys, QString::fromUtf8("⌥") + thin + "Space");
    ShortcutsCheatSheet again;
    EXPECT_EQ(shownRows(again.cards()[0])[0].keys,
              QString::fromUtf8("⇧") + thin + thin + QString::fromUtf8("⌘") + thin + "K");
}

TEST_F(CheatSheetTest, RowsOfTheSameNameAreAllShown) {
    ShortcutsCheatSheet sheet;
    int opacity = 0;
    int close = 0;
    for (QWidget* card : sheet.cards()) {
        for (const ShownRow& row : shownRows(card)) {
            // Each comparison adds 0 or 1. Counting over all cards shows that a repeated name does
            // not replace the earlier row.
            opacity += row.action == "Opacity";
            close += row.action == "Close";
        }
    }
    EXPECT_EQ(opacity, 2);
    EXPECT_EQ(close, 2);
}

TEST_F(CheatSheetTest, HintsAreSmallItalicAndRightAligned) {
    ShortcutsCheatSheet sheet;
    sheet.show();
    PrefText* hint = findByText<PrefText>(&sheet, "Requires Focus on Hover OFF");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->font().italic());
    EXPECT_EQ(hint->font().pixelSize(), 10);
    const QWidget* row = hint->parentWidget();
    // QRect::right() is x + width - 1, so a hint that reaches the edge of a row 280 wide ends at
    // 279.
    EXPECT_EQ(hint->geometry().right(), row->width() - 1);
    EXPECT_TRUE(hint->alignment().testFlag(Qt::AlignRight));
    EXPECT_TRUE(hint->wordWrap()) << "a long hint wraps inside its card";
}

} // namespace
