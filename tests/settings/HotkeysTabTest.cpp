/*
 * Tests the hotkeys settings tab from the click on a row, through the recording popover, to the
 * stored key code, the text shown and the notifications posted. The fixture keeps one visible tab
 * with the accessibility permission set to granted, and most tests send it real key events and
 * compare the whole list of notifications, so order counts as well as content. Further tests cover
 * the trigger pickers, the permission row and screen reader support. The last part takes the
 * recorder and the badge view out of the tab and tests each alone.
 */
#include "settings/HotkeysTab.h"

#include "SettingsTestSupport.h"
#include "platform/gui/AccessibilityPermission.h"
#include "settings/ShortcutRecorder.h"
#include "settings/TriggerWidgetActions.h"
#include "store/AppSettings.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Covers the recording, change, trigger and cheat sheet notifications together, so comparing the
// full list also shows that none of the others was posted.
const QStringList recordingNames = {
    NotificationName::HotkeyRecordingStarted, NotificationName::HotkeyRecordingEnded,
    NotificationName::HotkeyChanged,          NotificationName::NewNoteHotkeyChanged,
    NotificationName::PasteHotkeyChanged,     NotificationName::HideHotkeyChanged,
    NotificationName::TriggerChanged,         NotificationName::ShowCheatSheet,
};

class HotkeysTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the tab is built, so its status row starts in the granted state.
        permission.setTrustedOverride(true);
        tab = std::make_unique<HotkeysTab>(&permission);
        tab->resize(560, tab->idealHeight());
        // The tab has to be visible: the tests check which child widgets can be seen, and the rows
        // read their settings when the tab is shown.
        tab->show();
    }
    // Destroys the tab while the permission object it points to and the settings scope still
    // exist.
    void TearDown() override { tab.reset(); }
    // The key goes to whatever has the focus; the recorder sees every key of the app.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // An open popover is a window of its own, so the key goes there instead of to the tab. The
        // casts give both branches one pointer type.
        QWidget* target = tab->popover() ? static_cast<QWidget*>(tab->popover()) : tab.get();
        QTest::keyClick(target, key, modifiers);
    }

    ScopedSettingsFile file;
    AccessibilityPermission permission;
    PostedNotifications posted{recordingNames};
    std::unique_ptr<HotkeysTab> tab;
};

TEST_F(HotkeysTabTest, WithNothingStoredTheRowsShowTheDefaults) {
    const QStringList labels = {"Toggle Search", "New Note", "Paste as Note", "Show/Hide All"};
    const QStringList shown = {QString::fromUtf8("⌥Space"), QString::fromUtf8("⌃⌥N"),
                               QString::fromUtf8("⌃⌥V"), QString::fromUtf8("⌃⌥H")};
    // The ids, labels and expected texts share one index, so the three lists must keep the same
    // order.
    const QStringList ids = {"search", "newNote", "paste", "hide"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tab->display(ids[i]), shown[i]);
        EXPECT_EQ(tab->hotkeyButton(ids[i])->label(), labels[i]);
        EXPECT_NE(findByText<PrefText>(tab.get(), labels[i]), nullptr);
    }
    EXPECT_EQ(tab->hotkeyButton("search")->badges()->badges(),
              QStringList({QString::fromUtf8("⌥"), "Space"}));
}

TEST_F(HotkeysTabTest, RecordingCommandShiftKInNewNoteStoresShowsAndPostsInOrder) {
    tab->hotkeyButton("newNote")->click();
    ASSERT_EQ(tab->recordingField(), "newNote");
    ASSERT_NE(tab->popover(), nullptr);
    EXPECT_TRUE(tab->popover()->isVisible());
    EXPECT_EQ(posted.posted, QStringList{NotificationName::HotkeyRecordingStarted});
    EXPECT_NE(findByText<PrefText>(tab->popover(), "Recording..."), nullptr);
    EXPECT_NE(findByText<PrefText>(tab->popover(), "Press shortcut or Esc to cancel"), nullptr);
    EXPECT_EQ(tab->popover()->width(), 240);

    // Qt's Control modifier stands for Command here. Shift is 0x20000 and Command 0x100000,
    // together 0x120000, which is the 1179648 expected below.
    press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(AppSettings::integer(SettingsKey::newNoteHotkeyKeyCode, 0), 40);
    EXPECT_EQ(AppSettings::integer(SettingsKey::newNoteHotkeyModifiers, 0), 1179648);
    EXPECT_EQ(tab->display("newNote"), QString::fromUtf8("⇧⌘K"));
    // The end of the recording is posted before the change, so a listener that pauses hotkeys
    // while recording sees it finished when the new combination arrives.
    EXPECT_EQ(posted.posted, QStringList({NotificationName::HotkeyRecordingStarted,
                                          NotificationName::HotkeyRecordingEnded,
                                          NotificationName::NewNoteHotkeyChanged}));
    EXPECT_FALSE(tab->recordingField().has_value());
    EXPECT_EQ(tab->popover(), nullptr);
}

TEST_F(HotkeysTabTest, EscapeStoresNothingAndStillEndsTheRecording) {
    tab->hotkeyButton("paste")->click();
    // Escape cancels even with a modifier held that would make another key count as a shortcut.
    press(Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(AppSettings::contains(SettingsKey::pasteHotkeyKeyCode));
    EXPECT_EQ(tab->display("paste"), QString::fromUtf8("⌃⌥V"));
    EXPECT_EQ(posted.posted, QStringList({NotificationName::HotkeyRecordingStarted,
                                          NotificationName::HotkeyRecordingEnded}));
    EXPECT_FALSE(tab->recordingField().has_value());
}

TEST_F(HotkeysTabTest, TheAKeyIsNotStoredAndTheRecorderKeepsWaiting) {
    tab->hotkeyButton("hide")->click();
    // A has key code 0, which the settings reader takes as not set, so storing it would bring back
    // the default. The rule in decide() still answers record for this key, so the refusal has to
    // come after it.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(AppSettings::contains(SettingsKey::hideHotkeyKeyCode));
    EXPECT_EQ(tab->recordingField(), "hide");
    ASSERT_NE(tab->popover(), nullptr);
    EXPECT_TRUE(tab->popover()->isVisible());
    // Only the start was posted: a refused key does not end the recording, and J can still be
    // recorded next.
    EXPECT_EQ(posted.posted, QStringList{NotificationName::HotkeyRecordingStarted});
    press(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(AppSettings::integer(SettingsKey::hideHotkeyKeyCode, 0), 38);
    EXPECT_EQ(posted.posted.last(), NotificationName::HideHotkeyChanged);
}

TEST_F(HotkeysTabTest, KeysWithoutCommandOptionOrControlPassOn) {
    tab->hotkeyButton("search")->click();
    // A plain letter, a letter with Shift and Shift alone all leave the recording open and the
    // settings untouched.
    press(Qt::Key_A);
    press(Qt::Key_A, Qt::ShiftModifier);
    press(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(tab->recordingField(), "search");
    EXPECT_FALSE(AppSettings::contains(SettingsKey::hotkeyKeyCode));
    press(Qt::Key_Space, Qt::MetaModifier | Qt::AltModifier); // Super+Alt: Control and Option
    EXPECT_EQ(AppSettings::integer(SettingsKey::hotkeyKeyCode, 0), 49);
    // Control is 0x40000 and Option 0x80000, which add up to 0xC0000.
    EXPECT_EQ(AppSettings::integer(SettingsKey::hotkeyModifiers, 0), 0xC0000);
    EXPECT_EQ(tab->display("search"), QString::fromUtf8("⌃⌥Space"));
}

TEST_F(HotkeysTabTest, AtMostOnePopoverIsOpen) {
    tab->hotkeyButton("search")->click();
    // A QPointer turns null if the tab deletes the popover. The checks below accept both a deleted
    // and a merely hidden one.
    QPointer<RecordingPopover> first = tab->popover();
    // Moves straight to another row without ending the first recording, so the tab has to close
    // the first popover itself.
    tab->setRecordingField(QStringLiteral("paste"));
    EXPECT_EQ(tab->recordingField(), "paste");
    EXPECT_TRUE(!first || !first->isVisible());
    ASSERT_NE(tab->popover(), nullptr);
    EXPECT_NE(tab->popover(), first.data());
    int shown = 0;
    // Looks through the application's top-level widgets, so a popover the tab has lost track of
    // would be counted too.
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += qobject_cast<RecordingPopover*>(w) && w->isVisible();
    EXPECT_EQ(shown, 1);
    // The first recording ends before the second starts, so starts and ends stay paired.
    EXPECT_EQ(posted.posted, QStringList({NotificationName::HotkeyRecordingStarted,
                                          NotificationName::HotkeyRecordingEnded,
                                          NotificationName::HotkeyRecordingStarted}));
}

TEST_F(HotkeysTabTest, DismissingThePopoverEndsTheRecording) {
    tab->hotkeyButton("newNote")->click();
    tab->popover()->close(); // a click elsewhere closes a popup
    EXPECT_FALSE(tab->recordingField().has_value());
    EXPECT_EQ(posted.posted.last(), NotificationName::HotkeyRecordingEnded);
    EXPECT_FALSE(AppSettings::contains(SettingsKey::newNoteHotkeyKeyCode));
}

TEST_F(HotkeysTabTest, TheSameCombinationInTwoRowsIsStoredTwice) {
    // There is no check for conflicts between rows: both keep key code 40.
    for (const char* id : {"paste", "hide"}) {
        tab->hotkeyButton(id)->click();
        press(Qt::Key_K, Qt::ControlModifier);
    }
    EXPECT_EQ(AppSettings::integer(SettingsKey::pasteHotkeyKeyCode, 0), 40);
    EXPECT_EQ(AppSettings::integer(SettingsKey::hideHotkeyKeyCode, 0), 40);
}

TEST_F(HotkeysTabTest, RowsReadTheSettingsAgainEachTimeTheTabIsShown) {
    // Writing the settings directly does not touch the visible rows, so the old text remains until
    // the tab is hidden and shown again.
    AppSettings::setValue(SettingsKey::pasteHotkeyKeyCode, 9);
    AppSettings::setValue(SettingsKey::pasteHotkeyModifiers, 0x100000);
    EXPECT_EQ(tab->display("paste"), QString::fromUtf8("⌃⌥V"));
    tab->hide();
    tab->show();
    EXPECT_EQ(tab->display("paste"), QString::fromUtf8("⌘V"));
    // Code 0 counts as not set, so the default returns although the stored modifiers are still
    // there.
    AppSettings::setValue(SettingsKey::pasteHotkeyKeyCode, 0);
    tab->hide();
    tab->show();
    EXPECT_EQ(tab->display("paste"), QString::fromUtf8("⌃⌥V"));
}

TEST_F(HotkeysTabTest, AHotkeyRowIsOneFocusableButtonForScreenReaders) {
    HotkeyRowButton* button = tab->hotkeyButton("search");
    EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::Button);
    EXPECT_EQ(a11y->text(QAccessible::Name), "Toggle Search shortcut");
    // The value is spelled out in words, while the badges show the same combination as a glyph and
    // a key name.
    EXPECT_EQ(a11y->text(QAccessible::Value), "Option Space");
    EXPECT_EQ(a11y->text(QAccessible::Description), "Activate to record a new shortcut");
    // The label and badges inside the button are not exposed separately, so a screen reader stops
    // once on each row.
    EXPECT_EQ(a11y->childCount(), 0);
    ASSERT_NE(a11y->actionInterface(), nullptr);
    a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tab->recordingField(), "search");
    // Ends the recording that the accessibility action began; otherwise the check after the Space
    // key would pass without that key doing anything.
    tab->setRecordingField(std::nullopt);

    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(tab->recordingField(), "search");
}

TEST_F(HotkeysTabTest, TheTriggerSwitchPostsAndShowsOrHidesBothPickers) {
    AppSettings::setValue(SettingsKey::triggerDoubleAction, QStringLiteral("palette"));
    // The tab was shown before the value was stored, so it has to be told to read the settings
    // again.
    tab->refresh();
    EXPECT_TRUE(tab->showTriggerSwitch()->isChecked());
    for (QWidget* option : tab->triggerOptions())
        EXPECT_TRUE(option->isVisible());
    tab->showTriggerSwitch()->click();
    EXPECT_FALSE(AppSettings::boolDefaultingTrue(SettingsKey::showTrigger));
    EXPECT_EQ(posted.posted, QStringList{NotificationName::TriggerChanged});
    for (QWidget* option : tab->triggerOptions())
        EXPECT_FALSE(option->isVisible());
    // Switching back on brings the pickers back with their choices: the stored palette action, and
    // the default toggle action for the one never set.
    tab->showTriggerSwitch()->click();
    EXPECT_EQ(posted.posted.size(), 2);
    EXPECT_EQ(tab->clickActionPicker()->currentData(), "toggle");
    EXPECT_EQ(tab->doubleActionPicker()->currentData(), "palette");
}

TEST_F(HotkeysTabTest, TheClickPickerNeverOffersNone) {
    QComboBox* click = tab->clickActionPicker();
    QComboBox* other = tab->doubleActionPicker();
    // One picker offers all seven actions and the other leaves out the last one, None. That keeps
    // their indexes equal for the first six.
    ASSERT_EQ(other->count(), 7);
    ASSERT_EQ(click->count(), 6);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(other->itemData(i).toString(), TriggerWidgetActions::actions[i]);
        EXPECT_EQ(other->itemText(i), TriggerWidgetActions::actionNames[i]);
    }
    EXPECT_EQ(click->findData("none"), -1);
    EXPECT_EQ(other->itemText(6), "None");
    EXPECT_EQ(click->width(), 160);
    // Qt sends activated only for a choice made by the user, so setting the index from code would
    // not trigger the handler. Emitting it does not move the selection either, so the handler has
    // to use the index it is given.
    emit click->activated(3);
    EXPECT_EQ(AppSettings::triggerAction(), "browse");
    // A value this picker does not offer leaves it with no selection, index -1, and does not fall
    // back to the first entry.
    AppSettings::setValue(SettingsKey::triggerAction, QStringLiteral("none"));
    tab->refresh();
    EXPECT_EQ(click->currentIndex(), -1);
    const int before = int(posted.posted.size());
    emit other->activated(1);
    EXPECT_EQ(AppSettings::triggerDoubleAction(), "newNote");
    EXPECT_EQ(posted.posted.size(), before) << "the pickers post nothing";
}

TEST_F(HotkeysTabTest, TheStatusRowFollowsThePermissionWhenTheShellAnnouncesIt) {
    EXPECT_TRUE(tab->accessibilityTrusted());
    EXPECT_NE(findByText<PrefText>(tab.get(), "Global shortcuts enabled"), nullptr);
    // Changes the permission without announcing it. The tab keeps its old state until the
    // notification below arrives.
    permission.setTrustedOverride(false);
    EXPECT_TRUE(tab->accessibilityTrusted()) << "no polling";
    // The new state is checked on the very next line, with no events processed between, so the tab
    // has to react during the call.
    NotificationCenter::defaultCenter().post(NotificationName::AccessibilityPermissionChanged);
    EXPECT_FALSE(tab->accessibilityTrusted());
    EXPECT_NE(findByText<PrefText>(tab.get(), "Global shortcuts are off"), nullptr);
    EXPECT_NE(
        findByText<PrefText>(tab.get(), "They need Accessibility permission to work from any app."),
        nullptr);
    QPushButton* open = findByText<QPushButton>(tab.get(), "Open System Settings");
    ASSERT_NE(open, nullptr);
    open->click();
    // Pressing the button also records that the permission prompt has been shown.
    EXPECT_TRUE(AppSettings::boolean(AppSettings::OtherKey::accessibilityPromptShown, false));
    permission.setTrustedOverride(true);
    NotificationCenter::defaultCenter().post(NotificationName::AccessibilityPermissionChanged);
    EXPECT_NE(findByText<PrefText>(tab.get(), "Global shortcuts enabled"), nullptr);
    // The button belongs to the row's refused state, so it must be gone again once permission is
    // granted.
    EXPECT_EQ(findByText<QPushButton>(tab.get(), "Open System Settings"), nullptr);
}

TEST_F(HotkeysTabTest, TheCheatSheetButtonPostsItsRequest) {
    EXPECT_EQ(tab->cheatSheetButton()->text(), "All Keyboard Shortcuts");
    tab->cheatSheetButton()->click();
    EXPECT_EQ(posted.posted, QStringList{NotificationName::ShowCheatSheet});
}

// ---- The recorder on its own ----

struct RecorderCase {
    const char* name;
    quint16 keyCode;
    quint64 flags;
    ShortcutBadgeRecorder::Decision decision;
};

class RecorderRulesTest : public ::testing::TestWithParam<RecorderCase> {};

TEST_P(RecorderRulesTest, EscapeCancelsACommandOptionOrControlKeyRecords) {
    EXPECT_EQ(ShortcutBadgeRecorder::decide(GetParam().keyCode, GetParam().flags),
              GetParam().decision);
}

using Kind = ShortcutBadgeRecorder::Decision::Kind;
// Escape is decided before the modifiers are looked at, so Command with Escape cancels. Otherwise
// Command, Option or Control is needed to record. Only the four modifier bits are kept: 0x1E0000
// with 0x10000 and 0x800000 added comes back as 0x1E0000. A key without a display name can still
// be recorded.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecorderRulesTest,
    ::testing::Values(RecorderCase{"EscapeAlone", 53, 0, {Kind::cancel, 0}},
                      RecorderCase{"CommandEscape", 53, 0x100000, {Kind::cancel, 0}},
                      RecorderCase{"ShiftA", 0, 0x20000, {Kind::passOn, 0}},
                      RecorderCase{"PlainLetter", 40, 0, {Kind::passOn, 0}},
                      RecorderCase{"ControlA", 0, 0x40000, {Kind::record, 0x40000}},
                      RecorderCase{"AllFour", 40, 0x1E0000, {Kind::record, 0x1E0000}},
                      RecorderCase{"CapsLockAndFunctionDropped",
                                   40,
                                   0x1E0000 | 0x10000 | 0x800000,
                                   {Kind::record, 0x1E0000}},
                      RecorderCase{"UnnamedKey", 76, 0x80000, {Kind::record, 0x80000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecorderTest, HeldModifiersLightTheirBadgesWithoutAKeyPress) {
    ScopedSettingsFile file;
    QList<std::pair<quint16, quint64>> recorded;
    // The second callback is left empty, since this test never presses Escape.
    ShortcutBadgeRecorder recorder([&](quint16 k, quint64 m) { recorded << std::pair{k, m}; }, {});
    EXPECT_EQ(recorder.size(), QSize(180, 32));
    EXPECT_FALSE(recorder.isListening());
    // Listening follows visibility: it starts here and stops with hide() below.
    recorder.show();
    EXPECT_TRUE(recorder.isListening());
    // As the X server reports them: each event carries the modifiers held before it.
    const auto send = [&](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers before) {
        QKeyEvent event(type, key, before);
        QApplication::sendEvent(&recorder, &event);
    };
    send(QEvent::KeyPress, Qt::Key_Alt, {});
    EXPECT_EQ(recorder.activeModifiers(), 0x80000u);
    send(QEvent::KeyPress, Qt::Key_Control, Qt::AltModifier);
    // Option 0x80000 was already held and Command 0x100000 joins it, which gives 0x180000.
    EXPECT_EQ(recorder.activeModifiers(), 0x180000u);
    // The event still lists both modifiers although Option is being released, so only Command may
    // remain.
    send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(recorder.activeModifiers(), 0x100000u);
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(recorder.activeModifiers(), 0u);
    EXPECT_TRUE(recorded.isEmpty()) << "modifiers alone record nothing";
    // All four modifiers with K make one record, with 0x1E0000 as the sum of their bits.
    QTest::keyClick(&recorder, Qt::Key_K,
                    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(recorded, (QList<std::pair<quint16, quint64>>{{40, 0x1E0000}}));
    recorder.hide();
    EXPECT_FALSE(recorder.isListening());
    QTest::keyClick(&recorder, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(recorded.size(), 1) << "no longer listening";
}

TEST(RecorderTest, AViewShownInASecondWindowListensOnce) {
    QList<quint16> recorded;
    // Created with new because its parent widget would own it. The test deletes it itself before
    // the two windows go out of scope, and a widget deleted early leaves its parent's child list.
    auto* recorder = new ShortcutBadgeRecorder([&](quint16 k, quint64) { recorded << k; }, {});
    QWidget first;
    QWidget second;
    recorder->setParent(&first);
    first.show();
    second.show();
    // Qt hides a widget when it gets a new parent, so show() has to follow. That hides and shows
    // the recorder once more, and listening must not be registered twice.
    recorder->setParent(&second);
    recorder->show();
    // Sent to the window and not to the recorder, which sees the key only because it watches the
    // whole application.
    QTest::keyClick(&second, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(recorded, QList<quint16>{40}) << "one filter, one record";
    delete recorder;
    // The deleted recorder must have stopped watching; otherwise this key would reach an object
    // that no longer exists.
    QTest::keyClick(&second, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(recorded.size(), 1);
}

TEST(ShortcutBadgesViewTest, OneBadgePerGlyphAndKey) {
    ShortcutBadgesView view(QString::fromUtf8("⌥Space"));
    EXPECT_EQ(view.badges(), QStringList({QString::fromUtf8("⌥"), "Space"}));
    // The rectangles are read at the view's preferred size, so they are not affected by a size
    // that is too small.
    view.resize(view.sizeHint());
    const QList<QRectF> rects = view.badgeRects();
    ASSERT_EQ(rects.size(), 2);
    EXPECT_GE(rects[0].width(), 24);
    EXPECT_EQ(rects[0].height(), 24);
    // For QRectF the right edge is left plus width, so the difference is the exact gap between the
    // badges.
    EXPECT_EQ(rects[1].left() - rects[0].right(), 3);
    // An empty shortcut has no badges and takes no width, not even that of one empty badge.
    view.setShortcut(QString());
    EXPECT_TRUE(view.badges().isEmpty());
    EXPECT_EQ(view.sizeHint().width(), 0);
}

} // namespace
