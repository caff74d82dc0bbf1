/*
 * Compares the shortcut catalog with literal values: the cards in both columns, the number of rows
 * in them and the rows whose place or text matters. Cards and rows are found by index, so adding
 * or moving one in the catalog means changing the numbers here too. Row counts include hints and
 * dividers as well as shortcuts.
 */
#include "settings/ShortcutCatalog.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortcutCatalogTest, SixCardsWithTheirIconsAndRowCounts) {
    struct Expected {
        const char* title;
        const char* icon;
        size_t rows;
    };
    const std::vector<Expected> left = {
        {"Global Hotkeys", "globe", 6}, {"App", "app", 2}, {"Notes", "note.text", 22}};
    const std::vector<Expected> right = {
        {"Layout", "rectangle.3.group", 9}, {"Palette", "command", 8}, {"Editor", "pencil", 16}};
    const auto check = [](const std::vector<ShortcutCard>& cards,
                          const std::vector<Expected>& expected) {
        // In a lambda a failed ASSERT leaves only the lambda: the indexing below is skipped, but
        // the other column is still checked.
        ASSERT_EQ(cards.size(), expected.size());
        for (size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i].title, expected[i].title);
            EXPECT_EQ(cards[i].icon, expected[i].icon);
            EXPECT_EQ(cards[i].rows.size(), expected[i].rows) << expected[i].title;
        }
    };
    check(ShortcutCatalog::leftColumn(), left);
    check(ShortcutCatalog::rightColumn(), right);
}

TEST(ShortcutCatalogTest, TheGlobalCardReadsTheFourChangeableHotkeys) {
    const std::vector<ShortcutRow>& rows = ShortcutCatalog::leftColumn()[0].rows;
    const struct {
        const char* action;
        SettingsKey keyKey;
        SettingsKey modKey;
        const char* defaultKeys;
    } expected[] = {
        {"Command Palette", SettingsKey::hotkeyKeyCode, SettingsKey::hotkeyModifiers, "⌥Space"},
        {"New Note", SettingsKey::newNoteHotkeyKeyCode, SettingsKey::newNoteHotkeyModifiers, "⌃⌥N"},
        {"Paste as Note", SettingsKey::pasteHotkeyKeyCode, SettingsKey::pasteHotkeyModifiers,
         "⌃⌥V"},
        {"Show/Hide All", SettingsKey::hideHotkeyKeyCode, SettingsKey::hideHotkeyModifiers, "⌃⌥H"},
    };
    // Rows 0 to 3 can be changed by the user, so they name the settings for key and modifiers
    // besides showing the default keys.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].kind, ShortcutRow::Kind::configurable);
        EXPECT_EQ(rows[i].action, expected[i].action);
        EXPECT_EQ(rows[i].keyKey, expected[i].keyKey);
        EXPECT_EQ(rows[i].modKey, expected[i].modKey);
        // The modifier symbols take several bytes in UTF-8, so the literal must be decoded as such
        // to equal the catalog's text.
        EXPECT_EQ(rows[i].keys, QString::fromUtf8(expected[i].defaultKeys));
    }
    EXPECT_EQ(rows[4].kind, ShortcutRow::Kind::shortcut);
    EXPECT_EQ(rows[4].keys, QString::fromUtf8("⌃⇧Z"));
    EXPECT_EQ(rows[5].kind, ShortcutRow::Kind::hint);
    EXPECT_EQ(rows[5].action, "Not rebindable yet");
}

TEST(ShortcutCatalogTest, HintsAndDividersSitWhereTheyQualifyTheirRows) {
    const std::vector<ShortcutRow>& notes = ShortcutCatalog::leftColumn()[2].rows;
    // Indexes start at 0 and count every kind of row, so this is the tenth of the card's 22.
    EXPECT_EQ(notes[9].kind, ShortcutRow::Kind::hint);
    EXPECT_EQ(notes[9].action, "Requires Focus on Hover OFF");
    // The dividers at 15 and 18 enclose rows 16 and 17.
    EXPECT_EQ(notes[15].kind, ShortcutRow::Kind::divider);
    EXPECT_EQ(notes[18].kind, ShortcutRow::Kind::divider);
    EXPECT_EQ(notes[14].keys, QString::fromUtf8("⌘+click \u2715"));
    const std::vector<ShortcutRow>& editor = ShortcutCatalog::rightColumn()[2].rows;
    EXPECT_EQ(editor[12].action, "In Current Space mode");
    EXPECT_EQ(editor[13].kind, ShortcutRow::Kind::divider);
    EXPECT_EQ(ShortcutCatalog::rightColumn()[1].rows[1].keys, QStringLiteral("\u23CE"));
}

} // namespace
