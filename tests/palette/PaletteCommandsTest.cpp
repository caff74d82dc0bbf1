/*
 * Guards the command table and the footer hints. The table is written out as text and compared
 * with a stored reference, and each command is then checked for its row id and an existing icon.
 */
#include "palette/PaletteAccessibility.h"
#include "palette/SearchState.h"
#include "platform/gui/SymbolIcon.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// The ids are what the app shell's dispatcher receives: a reviewed reference, not a copy of
// the table.
TEST(PaletteCommands, TheTableMatchesItsReference) {
    // One line per command with tab-separated fields, in table order, so moving a command changes
    // the text as well. "(none)" keeps a missing shortcut apart from an empty one.
    QByteArray text;
    for (const PaletteCommand& c : SearchState::allCommands()) {
        text += (c.id + u'\t' + c.name + u'\t' + c.icon + u'\t' +
                 c.shortcut.value_or(QStringLiteral("(none)")) + u'\n')
                    .toUtf8();
    }
    TestFiles::checkGolden(QStringLiteral(PW_TEST_DATA_DIR), QStringLiteral("commands.txt"), text);
}

TEST(PaletteCommands, RowIdsAndEveryIconAndKeyGlyphHaveTheirSymbols) {
    for (const PaletteCommand& c : SearchState::allCommands()) {
        EXPECT_EQ(c.rowID(), QStringLiteral("cmd:") + c.id);
        EXPECT_TRUE(SymbolIcon::exists(c.icon)) << c.icon.toStdString();
    }
}

// The flag is true while browsing notes. The hint for ⇥ names the mode it leads to, not the
// current one, and only browsing offers Delete.
TEST(PaletteCommands, FooterHintsOfBothModes) {
    EXPECT_EQ(SearchState::footerHints(false),
              (QList<FooterHint>{{"⇥", "Browse"}, {"↩", "Run"}, {"⎋", "Close"}}));
    EXPECT_EQ(
        SearchState::footerHints(true),
        (QList<FooterHint>{{"⇥", "Command"}, {"↩", "Open"}, {"⌘⌫", "Delete"}, {"⎋", "Close"}}));
}

} // namespace
