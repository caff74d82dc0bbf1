/*
 * Sends synthetic key clicks to the palette's text field and checks which callbacks fire and what
 * text is left. The fixture turns callbacks into short words in a shared log, and a key press
 * helper empties that log first, so an expectation sees the effect of one key alone. The mode,
 * text, placeholder and font size go in through updateValues, which the tests call again to switch
 * between search and browse. One test skips the widget and feeds raw key codes and modifier bits
 * to the key mapping.
 */
#include "palette/SearchTextField.h"
#include "palette/PaletteKeys.h"
#include "store/AppSettings.h"

#include "PaletteTestSupport.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The field in a window of its own, its callbacks logged.
class SearchTextFieldTest : public ::testing::Test {
protected:
    // The callbacks are set before the first updateValues, and that call puts the field in search
    // mode with empty text, the state a test starts from. The layout and the field are children of
    // the window, which deletes them.
    void SetUp() override {
        window.resize(400, 60);
        auto* layout = new QVBoxLayout(&window);
        field = new SearchTextField(&window);
        layout->addWidget(field);
        field->onTextChanged = [this](const QString& t) { log << "text " + t; };
        field->onArrowDown = [this] { log << "down"; };
        field->onArrowUp = [this] { log << "up"; };
        field->onEscape = [this] { log << "escape"; };
        field->onSubmit = [this] { log << "submit"; };
        field->onDelete = [this] { log << "delete"; };
        field->onUndo = [this] { log << "undo"; };
        field->onExitBrowseMode = [this] { log << "exit"; };
        field->onToggleBrowseMode = [this] { log << "toggle"; };
        field->onZoom = [this](int n) { log << QStringLiteral("zoom %1").arg(n); };
        field->updateValues(QString(), false, QStringLiteral("Search notes..."), 16);
        window.show();
        field->setFocus();
    }
    // Replaces the text as well as the mode, so a call without text also empties the field. The
    // placeholder becomes empty too; tests that read it call updateValues themselves.
    void browse(bool on, const QString& text = QString()) {
        field->updateValues(text, on, QString(), 16);
    }
    // Clearing first drops what earlier keys or updates logged. keyClick delivers press and
    // release before it returns, so the log is complete when it is handed back.
    QStringList press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        log.clear();
        QTest::keyClick(field, key, modifiers);
        return log;
    }

    // Declared before the window, so the settings file is in place before the widgets are built
    // and outlives them.
    ScopedSettingsFile settings;
    QWidget window;
    SearchTextField* field = nullptr;
    QStringList log;
};

TEST_F(SearchTextFieldTest, NavigationKeysWithAnyModifiers) {
    for (const Qt::KeyboardModifiers m :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)}) {
        EXPECT_EQ(press(Qt::Key_Down, m), QStringList{"down"});
        EXPECT_EQ(press(Qt::Key_Up, m), QStringList{"up"});
        EXPECT_EQ(press(Qt::Key_Return, m), QStringList{"submit"});
        EXPECT_EQ(press(Qt::Key_Escape, m), QStringList{"escape"});
        EXPECT_EQ(press(Qt::Key_Tab, m), QStringList{"toggle"});
    }
    // Qt reports Shift-Tab as a key of its own, Key_Backtab, so the Tab case in the loop does not
    // cover it.
    EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), QStringList{"toggle"}) << "Shift-Tab";
    EXPECT_EQ(press(Qt::Key_Enter, Qt::KeypadModifier), QStringList{"submit"}) << "keypad Enter";
    EXPECT_EQ(window.focusWidget(), field) << "Tab never moves the focus";
}

TEST_F(SearchTextFieldTest, DeleteAndUndoBelongToBrowseMode) {
    QTest::keyClicks(field, "two words");
    // The word before the caret goes but not the space: "two words" becomes "two ", logged as a
    // single edit.
    EXPECT_EQ(press(Qt::Key_Backspace, Qt::ControlModifier), QStringList{"text two "})
        << "outside browse mode Command-Delete deletes as a text field does";
    // The undo puts the word back and may log a text change, so only the absence of the undo
    // callback is checked.
    EXPECT_FALSE(press(Qt::Key_Z, Qt::ControlModifier).contains("undo")) << "the field's own undo";
    EXPECT_EQ(field->text(), QStringLiteral("two words"));

    browse(true, QStringLiteral("abc"));
    EXPECT_EQ(press(Qt::Key_Backspace, Qt::ControlModifier), QStringList{"delete"});
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier), QStringList{"undo"});
    // The whole "abc" was still there to shorten: the delete and undo callbacks above left the
    // text alone.
    EXPECT_EQ(press(Qt::Key_Backspace), QStringList{"text ab"}) << "text in the field: a character";
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(press(Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier).contains("delete"),
              false)
        << "Command-Shift-Delete is the text field's";
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier).contains("undo"), false);

    // Leaving by Backspace takes both conditions, browse mode and an empty field. With "abc" above
    // it removed a character, and in search mode below it does nothing.
    browse(true, QString());
    EXPECT_EQ(press(Qt::Key_Backspace), QStringList{"exit"});
    EXPECT_EQ(press(Qt::Key_Backspace, Qt::ShiftModifier), QStringList{"exit"});
    browse(false, QString());
    EXPECT_EQ(press(Qt::Key_Backspace), QStringList()) << "empty, search mode: nothing to do";
}

TEST_F(SearchTextFieldTest, ZoomWithCommandAloneOrCommandShiftEquals) {
    EXPECT_EQ(press(Qt::Key_Equal, Qt::ControlModifier), QStringList{"zoom 1"});
    // With Shift held the key arrives as Key_Plus instead of Key_Equal, and both must zoom in.
    // Shift with minus arrives as Key_Underscore, which must not zoom out.
    EXPECT_EQ(press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier), QStringList{"zoom 1"});
    EXPECT_EQ(press(Qt::Key_Minus, Qt::ControlModifier), QStringList{"zoom -1"});
    EXPECT_EQ(press(Qt::Key_0, Qt::ControlModifier), QStringList{"zoom 0"});
    EXPECT_FALSE(press(Qt::Key_Equal, Qt::ControlModifier | Qt::AltModifier).contains("zoom 1"))
        << "Command-Option-= reaches the text field";
    EXPECT_FALSE(
        press(Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier).contains("zoom -1"));
    EXPECT_FALSE(press(Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier).contains("zoom 0"))
        << "the keypad's 0 is another key";
}

// Calls the mapping directly with the modifier bits as numbers, which a Qt key click has no way to
// express for Caps Lock. With Caps Lock on, the flags are 0x110000 instead of 0x100000, so a test
// for Command alone no longer holds, while Return still submits.
TEST(PaletteKeys, CapsLockTakesCommandAloneAway) {
    using PaletteKeys::Action;
    constexpr quint64 command = 0x100000, capsLock = 0x10000, numericPad = 0x200000;
    const auto action = [](quint16 key, quint64 flags) {
        return PaletteKeys::action({key, flags}, false, true);
    };
    EXPECT_EQ(action(24, command), Action::zoomIn);
    EXPECT_EQ(action(24, command | capsLock), Action::none);
    EXPECT_EQ(action(27, command | capsLock), Action::none);
    EXPECT_EQ(action(29, command | numericPad), Action::none);
    EXPECT_EQ(action(36, command | capsLock), Action::submit) << "Return takes any modifiers";
    // An event without a key code maps to no action, whatever modifiers it carries.
    EXPECT_EQ(PaletteKeys::action({std::nullopt, command}, true, true), Action::none);
}

// The callback carries the full content after each keystroke, not the character added, so "ab"
// gives two entries.
TEST_F(SearchTextFieldTest, EveryEditWritesTheWholeText) {
    log.clear();
    QTest::keyClicks(field, "ab");
    EXPECT_EQ(log, (QStringList{"text a", "text ab"}));
}

TEST_F(SearchTextFieldTest, AnEqualUpdateKeepsTheCaretAndTheUndo) {
    QTest::keyClicks(field, "abc");
    // The caret goes inside the word because QLineEdit::setText would move it to the end and clear
    // the undo history. Position 1 and an available undo therefore show that an equal text was not
    // set again.
    field->setCursorPosition(1);
    field->updateValues(QStringLiteral("abc"), false, QStringLiteral("Search notes..."), 16);
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_TRUE(field->isUndoAvailable());
    field->updateValues(QString(), false, QStringLiteral("Search notes..."), 16);
    EXPECT_TRUE(field->text().isEmpty()) << "the model's reset empties it";
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search notes..."));
    // The text is equal here, yet the placeholder must still change: skipping the text must not
    // skip the rest of the update.
    field->updateValues(QString(), true, QStringLiteral("Filter notes..."), 16);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Filter notes..."));
}

TEST_F(SearchTextFieldTest, AnUpdateAsksForTheFocus) {
    auto* other = new QLineEdit(&window);
    window.layout()->addWidget(other);
    other->show();
    QCoreApplication::processEvents();
    other->setFocus();
    ASSERT_EQ(window.focusWidget(), other);
    field->updateValues(QString(), false, QStringLiteral("Search notes..."), 16);
    // Polls instead of checking at once, so the focus may also arrive on a later turn of the event
    // loop.
    EXPECT_TRUE(TestEnvironment::waitUntil([&] { return window.focusWidget() == field; }));
}

TEST_F(SearchTextFieldTest, InksOfTheAccentBand) {
    field->updateValues(QString(), false, QString(), 16);
    EXPECT_EQ(field->ink(), QColor::fromRgbF(0, 0, 0, 0.85f)) << "yellow needs dark ink";
    // Alpha is stored as an integer, so 0.55 is compared with a tolerance. The colour is checked
    // apart from it, since rgb() leaves the alpha out and returns an opaque value.
    EXPECT_NEAR(field->placeholderColor().alphaF(), 0.55, 0.01);
    EXPECT_EQ(field->placeholderColor().rgb(), QColor(Qt::black).rgb());
    AppSettings::setValue(SettingsKey::appAccentColor, QStringLiteral("black"));
    // The new accent is followed by another update before the inks are read.
    field->updateValues(QString(), false, QString(), 16);
    EXPECT_EQ(field->ink(), QColor(Qt::white));
    EXPECT_EQ(field->placeholderColor(), QColor::fromRgbF(1, 1, 1, 0.55f));
    EXPECT_EQ(field->font().pixelSize(), 16);
    // The name stays even though the placeholder passed in was empty, so it does not come from the
    // placeholder.
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Search notes"));
}

} // namespace
