/*
 * Exercises the popovers that hang from a note's title strip: renaming, confirming a delete, and
 * leaving all Spaces. A test raises one through a notification, a menu item or a flag on the view,
 * then works the widgets inside it with real keys and clicks. Afterwards the view's flag, the
 * popover object, the recorded service calls and the files on disk have to agree. settle() between
 * the steps lets pending work finish before anything is read. The delete tests also follow a key
 * monitor that exists only while the confirmation is up.
 */
#include "support/NotePopoverTestSupport.h"

#include "editor/MarkdownTextView.h"
#include "noteview/FontWeight.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace std::chrono_literals;

class RenamePopover : public NotePopoverFixture {
protected:
    // Looks the field up anew on each call, because closing the popover takes its widgets away and
    // a kept pointer would dangle. Returns null while there is no content to search.
    QLineEdit* field(StickyNoteView& view) {
        QWidget* root = content(view, NotePopoverKind::rename);
        return root ? root->findChild<QLineEdit*>() : nullptr;
    }
    // The notification names the note by its current file name, read from the model, so this also
    // works after a rename.
    void showRename(StickyNoteView& view) {
        NotificationCenter::defaultCenter().post(NoteWindowServices::showRenameNotification,
                                                 view.viewModel().filename());
        settle();
    }
};

TEST_F(RenamePopover, ShowsItsTextsAtTheirSizesBelowTheTitle) {
    writeNote("Groceries.md", "Groceries", "# Groceries\n- milk\n");
    StickyNoteView& view = openWithPopovers("Groceries.md");
    showRename(view);
    ASSERT_TRUE(view.isRenaming());
    QWidget* root = content(view, NotePopoverKind::rename);
    ASSERT_NE(root, nullptr);
    // The popover hangs from the title text, not from the strip as a whole.
    EXPECT_EQ(view.popover(NotePopoverKind::rename).popover()->anchor(),
              &view.titleBar().titleText());
    EXPECT_EQ(root->layout()->contentsMargins(), QMargins(12, 12, 12, 12));
    EXPECT_EQ(root->layout()->spacing(), 8);
    const QLabel* heading = root->findChild<QLabel*>();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), u"Rename Note");
    EXPECT_EQ(heading->font().pixelSize(), 12);
    EXPECT_EQ(heading->font().weight(), QFont::Medium);
    QLineEdit* name = field(view);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->placeholderText(), u"Note name");
    EXPECT_EQ(name->width(), 200);
    EXPECT_EQ(name->text(), u"Groceries");
    // With focus in the field and the whole name selected, typing at once replaces the old name.
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(name->selectedText(), u"Groceries");
    ASSERT_NE(buttonNamed(root, "Cancel"), nullptr);
    ASSERT_NE(buttonNamed(root, "Rename"), nullptr);
    EXPECT_EQ(buttonNamed(root, "Rename")->font().pixelSize(), 11);
}

TEST_F(RenamePopover, RenamesToTheTrimmedNameAndMovesTheFile) {
    writeNote("Groceries.md", "Groceries", "# Groceries\n- milk\n");
    StickyNoteView& view = openWithPopovers("Groceries.md");
    showRename(view);
    QLineEdit* name = field(view);
    ASSERT_NE(name, nullptr);
    name->selectAll();
    // The surrounding blanks are typed on purpose: they have to be gone from the service call, the
    // file name and the title key alike.
    QTest::keyClicks(name, QStringLiteral("  Shopping list  "));
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_FALSE(view.isRenaming());
    EXPECT_EQ(view.popover(NotePopoverKind::rename).popover(), nullptr);
    ASSERT_EQ(services->count("onRename"), 1);
    // The count asserted just above guarantees a match, so the iterator can be dereferenced
    // without a check.
    const auto rename = std::find_if(services->calls.begin(), services->calls.end(),
                                     [](const auto& c) { return c.name == "onRename"; });
    EXPECT_EQ(rename->value.toString(), u"Shopping list");
    // Renaming changes the file name and the title key but leaves the body alone, so the old "#
    // Groceries" heading is still there.
    EXPECT_TRUE(fileOf("Shopping list.md").endsWith("# Groceries\n- milk\n"));
    EXPECT_TRUE(fileOf("Shopping list.md").contains("title: \"Shopping list\""));
    EXPECT_FALSE(QFile::exists(pathOf("Groceries.md")));
    // The same view lives on under the new file name; it isn't closed and reopened.
    EXPECT_EQ(view.viewModel().filename(), u"Shopping list.md");
}

TEST_F(RenamePopover, TheRenameButtonRenamesAndCancelOnlyCloses) {
    writeNote("Plan.md", "Plan", "# Plan\n");
    StickyNoteView& view = openWithPopovers("Plan.md");
    showRename(view);
    // The field is changed before cancelling, so a Cancel that committed by mistake would show up
    // as an onRename call.
    field(view)->setText(QStringLiteral("Cancelled"));
    QTest::mouseClick(buttonNamed(content(view, NotePopoverKind::rename), "Cancel"),
                      Qt::LeftButton);
    settle();
    EXPECT_FALSE(view.isRenaming());
    EXPECT_EQ(services->count("onRename"), 0);

    // The second round uses the same view, which also shows that cancelling leaves the popover
    // able to open again.
    showRename(view);
    field(view)->setText(QStringLiteral("Roadmap"));
    QTest::mouseClick(buttonNamed(content(view, NotePopoverKind::rename), "Rename"),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(services->count("onRename"), 1);
    EXPECT_TRUE(QFile::exists(pathOf("Roadmap.md")));
    EXPECT_FALSE(QFile::exists(pathOf("Plan.md")));
}

TEST_F(RenamePopover, ABlankNameOnlyClosesThePopover) {
    writeNote("Plan.md", "Plan", "# Plan\n");
    StickyNoteView& view = openWithPopovers("Plan.md");
    // Taken after the note is open, so the comparison at the end covers just what the blank rename
    // did.
    const QByteArray before = fileOf("Plan.md");
    showRename(view);
    // Blanks and a tab trim down to nothing, which counts as no name: Return closes the popover,
    // and the file must stay the same byte for byte.
    field(view)->setText(QStringLiteral(" \t "));
    QTest::keyClick(field(view), Qt::Key_Return);
    settle();
    EXPECT_FALSE(view.isRenaming());
    EXPECT_EQ(services->count("onRename"), 0);
    EXPECT_EQ(fileOf("Plan.md"), before);
}

TEST_F(RenamePopover, ReopeningShowsTheCurrentTitleNotWhatWasTyped) {
    writeNote("Plan.md", "Plan", "# Plan\n");
    StickyNoteView& view = openWithPopovers("Plan.md");
    showRename(view);
    QTest::keyClicks(field(view), QStringLiteral("half typed"));
    // Closes the popover itself and leaves the view's flag alone, so the view has to notice and
    // end the renaming on its own.
    view.popover(NotePopoverKind::rename).popover()->close(); // a click elsewhere
    settle();
    EXPECT_FALSE(view.isRenaming());
    // The menu's item opens it as the notification does.
    const std::unique_ptr<QMenu> menu = view.titleBar().makeContextMenu();
    for (QAction* a : menu->actions()) {
        if (a->text() == u"Rename")
            a->trigger();
    }
    settle();
    ASSERT_NE(field(view), nullptr);
    // The typed text was never committed, so the field must be filled from the title again and not
    // show "half typed".
    EXPECT_EQ(field(view)->text(), u"Plan");
}

TEST_F(RenamePopover, RenamingWhileASaveIsPendingWritesOnlyTheRenamedFile) {
    writeNote("Draft.md", "Draft", "# Draft\n");
    StickyNoteView& view = openWithPopovers("Draft.md");
    services->calls.clear();
    MarkdownTextView* text = view.textView();
    // An empty range at the end of the text puts the caret there, so "more" lands after "#
    // Draft\n".
    text->setSelectedRange({text->text().size(), 0});
    QTest::keyClicks(text, QStringLiteral("more"));
    // 300 ms is still within the save delay, which the assertion below confirms: the typed text is
    // in the editor but not yet saved.
    advance(300ms);
    ASSERT_TRUE(view.isSavePending());
    showRename(view);
    field(view)->setText(QStringLiteral("Final"));
    QTest::keyClick(field(view), Qt::Key_Return);
    settle();
    EXPECT_FALSE(view.isSavePending());
    // Runs well past the point where the pending save would have fired. If the rename had left it
    // alive, it would count as an onSave and could bring Draft.md back.
    advance(2s);
    EXPECT_EQ(services->count("onSave"), 0);
    EXPECT_FALSE(QFile::exists(pathOf("Draft.md")));
    // The unsaved text must not be lost with the cancelled save: it reaches the disk as part of
    // the rename.
    EXPECT_TRUE(fileOf("Final.md").endsWith("# Draft\nmore"));
    EXPECT_EQ(QDir(vaultPath()).entryList(QDir::Files), QStringList{"Final.md"});
}

// ---- Delete confirmation ----

class DeleteConfirmation : public NotePopoverFixture {
protected:
    // The trash keeps the file itself under files/ and its record under info/. Both paths hang
    // from XDG_DATA_HOME, so that variable has to be set for these tests to look in the right
    // place.
    QString trashed(const QString& name) const {
        return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/" + name;
    }
    QString trashInfo(const QString& name) const {
        return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/info/" + name + ".trashinfo";
    }
};

TEST_F(DeleteConfirmation, AsksWithTheDisplayedTitleInRedAndSecondaryTexts) {
    writeNote("Blank.md", "   ", "nothing here\n");
    StickyNoteView& view = openWithPopovers("Blank.md");
    view.viewModel().setTitle(QStringLiteral("   "));
    view.setShowDeleteConfirm(true);
    QWidget* root = content(view, NotePopoverKind::deleteConfirm);
    ASSERT_NE(root, nullptr);
    // The question hangs from the close button.
    EXPECT_EQ(view.popover(NotePopoverKind::deleteConfirm).popover()->anchor(),
              &view.titleBar().closeSlot());
    EXPECT_EQ(root->layout()->contentsMargins(), QMargins(14, 14, 14, 14));
    EXPECT_EQ(root->layout()->spacing(), 10);
    // The order counts: the question is label 0 and the explanation label 1. The pointers are used
    // again after the title changes, so the popover must update its labels in place and not
    // rebuild them.
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), u"Delete \"Untitled\"?");
    EXPECT_EQ(labels[0]->font().pixelSize(), 12);
    EXPECT_EQ(labels[0]->font().weight(), QFont::Medium);
    EXPECT_EQ(labels[1]->text(), u"The note will be moved to Trash.");
    EXPECT_EQ(labels[1]->font().pixelSize(), 11);
    // The explanation gets its secondary look by drawing its text in the palette's own placeholder
    // colour, so it isn't tied to one fixed shade.
    EXPECT_EQ(labels[1]->palette().color(QPalette::WindowText),
              labels[1]->palette().color(QPalette::PlaceholderText));
    QPushButton* remove = buttonNamed<QPushButton>(root, "Delete");
    ASSERT_NE(remove, nullptr);
    ASSERT_NE(buttonNamed(root, "Cancel"), nullptr);
    const QImage look = remove->grab().toImage();
    // Samples a quarter of the way across at half height, to the side of the centred caption. The
    // limits accept any clearly red shade: red above 200, green below 100.
    const QColor middle = look.pixelColor(look.width() / 4, look.height() / 2);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 100);
    // A title typed as markup stays text.
    view.viewModel().setTitle(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(labels[0]->text(), u"Delete \"<b>x</b>\"?");
    EXPECT_EQ(labels[0]->textFormat(), Qt::PlainText);
}

TEST_F(DeleteConfirmation, ALongTitleWrapsAndEveryLineShows) {
    writeNote("Long.md", "Long", "# Long\n");
    StickyNoteView& view = openWithPopovers("Long.md");
    view.viewModel().setTitle(QStringLiteral("A title far too long for one line of a small popover "
                                             "that asks whether the note should go"));
    view.setShowDeleteConfirm(true);
    NotePopover* popover = view.popover(NotePopoverKind::deleteConfirm).popover();
    ASSERT_NE(popover, nullptr);
    const QLabel* question = popover->content()->findChildren<QLabel*>().value(0);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->wordWrap());
    // The question wraps at 320. Its height must cover what that width needs, and at least two
    // lines of text, or the end of the title would be cut off.
    EXPECT_EQ(question->width(), 320);
    EXPECT_GE(question->height(), question->heightForWidth(320));
    EXPECT_GE(question->height(), 2 * question->fontMetrics().height());
    // The text width plus a margin of 14 on each side gives 348 as the widest the popover may get.
    EXPECT_LE(popover->width(), 320 + 2 * 14);
    // Brings the label into the popover's coordinates, because its own geometry is relative to its
    // parent. A label reaching past the popover's edge would be clipped.
    const QRect inside = QRect(question->mapTo(popover, QPoint()), question->size());
    EXPECT_TRUE(popover->rect().contains(inside));
    // Short again: one line.
    view.viewModel().setTitle(QStringLiteral("Short"));
    // Wrapping is decided again at each title change while the popover stays open, not once when
    // it is built.
    EXPECT_FALSE(question->wordWrap());
}

struct ConfirmKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const ConfirmKey& row, std::ostream* os) {
    *os << row.name;
}

// Both tests below run once for each key in the table, which makes four runs in all.
class DeleteKeys : public DeleteConfirmation, public ::testing::WithParamInterface<ConfirmKey> {};

TEST_P(DeleteKeys, TrashTheNoteFromTheEditor) {
    // Key and place are part of the name, as in "Return in the editor.md", so a file left in the
    // trash by one run can't satisfy the check of another.
    const QString name = QString::fromUtf8(GetParam().name) + " in the editor.md";
    writeNote(name, "Old", "# Old\nkeep me\n");
    StickyNoteView& view = openWithPopovers(name);
    MarkdownTextView* text = view.textView();
    text->setFocus();
    view.setShowDeleteConfirm(true);
    settle();
    ASSERT_NE(view.deleteKeyMonitor, nullptr);
    // The key is sent to the editor, not to the popover, so the monitor has to take it before the
    // editor does. If it got through, a line break could end up in the text; the trashed file must
    // still end in "keep me\n".
    QTest::keyClick(text, GetParam().key, GetParam().modifiers);
    settle();
    EXPECT_FALSE(view.showDeleteConfirm());
    EXPECT_EQ(view.deleteKeyMonitor, nullptr);
    EXPECT_EQ(services->count("deleteNote"), 1);
    EXPECT_FALSE(QFile::exists(pathOf(name)));
    EXPECT_TRUE(TestFiles::bytesOf(trashed(name)).endsWith("# Old\nkeep me\n"));
    EXPECT_TRUE(QFile::exists(trashInfo(name)));
}

TEST_P(DeleteKeys, TrashTheNoteFromThePopover) {
    const QString name = QString::fromUtf8(GetParam().name) + " in the popover.md";
    writeNote(name, "Old", "# Old\n");
    StickyNoteView& view = openWithPopovers(name);
    view.setShowDeleteConfirm(true);
    settle();
    // Even with the key sent to Cancel, Return means delete; it must not act as a press of the
    // button that receives it.
    QTest::keyClick(buttonNamed(content(view, NotePopoverKind::deleteConfirm), "Cancel"),
                    GetParam().key, GetParam().modifiers);
    settle();
    EXPECT_EQ(services->count("deleteNote"), 1);
    EXPECT_TRUE(QFile::exists(trashed(name)));
}

// The keypad's Enter arrives as a key code of its own, with the keypad modifier set, so handling
// Return alone would miss it.
INSTANTIATE_TEST_SUITE_P(Keys, DeleteKeys,
                         ::testing::Values(ConfirmKey{"Return", Qt::Key_Return, Qt::NoModifier},
                                           ConfirmKey{"keypad Enter", Qt::Key_Enter,
                                                      Qt::KeypadModifier}));

TEST_F(DeleteConfirmation, EscapeClosesItAndNeitherTheEditorNorAShortcutSeesTheKey) {
    writeNote("Old.md", "Old", "# Old\n");
    StickyNoteView& view = openWithPopovers("Old.md");
    MarkdownTextView* text = view.textView();
    text->setFocus();
    int shortcuts = 0;
    // Belongs to the note's window, so it would fire if Escape got past the confirmation.
    QShortcut escape(QKeySequence(Qt::Key_Escape), view.window());
    QObject::connect(&escape, &QShortcut::activated, [&] { ++shortcuts; });
    int editorKeys = 0;
    // Counts ShortcutOverride as well as KeyPress, because Qt offers a key to the focused widget
    // in that form before it tries the shortcuts. Returning false lets the events through, so the
    // spy itself blocks nothing.
    struct KeySpy : QObject {
        int* count;
        explicit KeySpy(int* c)
            : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
                ++*count;
            return false;
        }
    } spy(&editorKeys);
    text->installEventFilter(&spy);
    view.setShowDeleteConfirm(true);
    settle();
    QTest::keyClick(text, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view.showDeleteConfirm());
    EXPECT_EQ(view.popover(NotePopoverKind::deleteConfirm).popover(), nullptr);
    EXPECT_EQ(services->count("deleteNote"), 0);
    EXPECT_TRUE(QFile::exists(pathOf("Old.md")));
    // Zero means that neither form of the key got as far as the editor's own event filters, so it
    // was taken before delivery to the editor.
    EXPECT_EQ(editorKeys, 0);
    EXPECT_EQ(shortcuts, 0);
    // With the confirmation gone the keys are the editor's again.
    QTest::keyClick(text, Qt::Key_Escape);
    // The shortcut takes the key press itself this time. The editor's count still rises, since the
    // override is offered to it first.
    EXPECT_EQ(shortcuts, 1);
    EXPECT_GT(editorKeys, 0);
}

TEST_F(DeleteConfirmation, ReturnInASecondWindowIsThatWindowsAndDeletesNothing) {
    writeNote("Old.md", "Old", "# Old\n");
    StickyNoteView& view = openWithPopovers("Old.md");
    view.setShowDeleteConfirm(true);
    settle();
    // A top-level window of its own, so keys sent to it don't belong to the note whose
    // confirmation is open.
    QLineEdit other;
    other.setWindowTitle(QStringLiteral("Palette"));
    int returns = 0;
    QObject::connect(&other, &QLineEdit::returnPressed, [&] { ++returns; });
    other.show();
    QTest::keyClick(&other, Qt::Key_Return);
    QTest::keyClick(&other, Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    // Both keys must reach the line edit, which reports each as returnPressed. A monitor that took
    // Return without regard to the target window would leave this at 0 and trash the note.
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(services->count("deleteNote"), 0);
    EXPECT_TRUE(QFile::exists(pathOf("Old.md")));
}

TEST_F(DeleteConfirmation, ClosesWhenAnotherWindowOfTheAppBecomesActive) {
    writeNote("Old.md", "Old", "# Old\n");
    StickyNoteView& view = openWithPopovers("Old.md");
    view.setShowDeleteConfirm(true);
    settle();
    // Its own window and the confirmation itself keep it.
    view.window()->activateWindow();
    settle();
    EXPECT_TRUE(view.showDeleteConfirm());
    QLineEdit palette;
    palette.show();
    palette.activateWindow();
    // Activation is up to the window system and may come late, so the test waits for the result
    // instead of relying on settle().
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return !view.showDeleteConfirm(); }));
    settle();
    EXPECT_EQ(view.deleteKeyMonitor, nullptr);
    // With the monitor gone, Return in the other window is an ordinary key again.
    QTest::keyClick(&palette, Qt::Key_Return);
    EXPECT_EQ(services->count("deleteNote"), 0);
}

TEST_F(DeleteConfirmation, HasAtMostOneKeyMonitorAndTheButtonsAct) {
    writeNote("Old.md", "Old", "# Old\n");
    StickyNoteView& view = openWithPopovers("Old.md");
    EXPECT_EQ(view.deleteKeyMonitor, nullptr);
    view.setShowDeleteConfirm(true);
    settle();
    const QObject* monitor = view.deleteKeyMonitor.get();
    ASSERT_NE(monitor, nullptr);
    // Installing while a monitor exists must keep the one in place. The pointer comparison shows
    // that it was neither replaced nor doubled.
    view.installDeleteKeyMonitor();
    EXPECT_EQ(view.deleteKeyMonitor.get(), monitor);
    QTest::mouseClick(buttonNamed(content(view, NotePopoverKind::deleteConfirm), "Cancel"),
                      Qt::LeftButton);
    settle();
    EXPECT_FALSE(view.showDeleteConfirm());
    EXPECT_EQ(view.deleteKeyMonitor, nullptr);
    view.removeDeleteKeyMonitor(); // nothing to remove
    // After Cancel, Return in the editor is plain typing again and must not delete the note.
    QTest::keyClick(view.textView(), Qt::Key_Return);
    EXPECT_EQ(services->count("deleteNote"), 0);

    view.setShowDeleteConfirm(true);
    settle();
    QTest::mouseClick(buttonNamed(content(view, NotePopoverKind::deleteConfirm), "Delete"),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(services->count("deleteNote"), 1);
    EXPECT_FALSE(QFile::exists(pathOf("Old.md")));
}

// ---- All Spaces ----

TEST_F(NotePopoverFixture, TheSpacesButtonTakesTheNoteToTheCurrentSpaceOnly) {
    // With the default on, the badge would be hidden even for a note marked allSpaces: true, and
    // this popover hangs from the badge.
    AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    writeNote("Everywhere.md", "Everywhere", "# Everywhere\n", "allSpaces: true\n");
    StickyNoteView& view = openWithPopovers("Everywhere.md");
    ASSERT_TRUE(view.titleBar().allSpacesBadge().isVisible());
    view.setShowAllSpacesPopover(true);
    QWidget* root = content(view, NotePopoverKind::allSpaces);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(view.popover(NotePopoverKind::allSpaces).popover()->anchor(),
              &view.titleBar().allSpacesBadge());
    EXPECT_EQ(root->width(), 220);
    EXPECT_EQ(root->layout()->contentsMargins(), QMargins(14, 14, 14, 14));
    EXPECT_EQ(labelTexts(root), (QStringList{"Visible on all Spaces",
                                             "This note follows you when you switch Spaces."}));
    QPushButton* only = buttonNamed<QPushButton>(root, "Show on Current Space Only");
    ASSERT_NE(only, nullptr);
    QTest::mouseClick(only, Qt::LeftButton);
    settle();
    // Finds the first matching call. The assertion below has to come before the dereference, since
    // an empty result would be end().
    const auto spaces = std::find_if(services->calls.begin(), services->calls.end(),
                                     [](const auto& c) { return c.name == "updateSpaceBehavior"; });
    ASSERT_NE(spaces, services->calls.end());
    EXPECT_EQ(spaces->value, QVariant(false));
    EXPECT_TRUE(fileOf("Everywhere.md").contains("allSpaces: false"));
    EXPECT_FALSE(view.showAllSpacesPopover());
    EXPECT_EQ(view.popover(NotePopoverKind::allSpaces).popover(), nullptr);
    // Now that the note is on the current Space only, the badge has nothing left to show and goes
    // away with its popover.
    EXPECT_FALSE(view.titleBar().allSpacesBadge().isVisible());
}

} // namespace
