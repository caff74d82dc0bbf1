/*
 * Follows edits, pinning, collapsing, closing and renaming from a note view to its callbacks and
 * to the note file on disk. Typing marks a save as pending and writes only after a quiet period,
 * while pinning saves at once and collapsing does not save. The tests use a manual clock, so
 * advance() decides when a delayed save runs. Many of them clear services->calls after opening a
 * note, because the counts and indexes that follow must cover only the action under test.
 */
#include "support/NoteViewTestSupport.h"

#include "editor/MarkdownTextView.h"
#include "editor/StickyTextEditor.h"

#include <QTest>

namespace {

using namespace std::chrono_literals;

class NoteViewEditing : public NoteViewFixture {
protected:
    // Puts an empty selection behind the last character first, so the keys append to the text and
    // replace nothing. The text then arrives as key events, the way a user's typing does.
    void typeAtEnd(StickyNoteView& view, const QString& text) {
        MarkdownTextView* tv = view.textView();
        tv->setSelectedRange({tv->text().size(), 0});
        QTest::keyClicks(tv, text);
    }
};

TEST_F(NoteViewEditing, KeystrokesHalfASecondApartSaveOnce0_8sAfterTheLast) {
    writeNote("Trip.md", "Trip", "# Trip\n");
    StickyNoteView& view = open("Trip.md");
    services->calls.clear();
    for (int i = 0; i < 10; ++i) {
        typeAtEnd(view, QStringLiteral("k"));
        // Half a second is shorter than the 0.8 s delay, so each further key restarts the wait.
        // After the loop 500 ms have passed since the last key; 299 ms more make 799, and the
        // final 1 ms reaches 800.
        advance(500ms);
    }
    EXPECT_EQ(services->count("onSave"), 0);
    advance(299ms); // 0.799 s after the last keystroke
    EXPECT_EQ(services->count("onSave"), 0);
    advance(1ms);
    EXPECT_EQ(services->count("onSave"), 1);
    EXPECT_TRUE(fileOf("Trip.md").endsWith("# Trip\nkkkkkkkkkk"));
    // A long idle stretch shows that the save does not repeat.
    advance(5s);
    EXPECT_EQ(services->count("onSave"), 1);
}

TEST_F(NoteViewEditing, ClosingWithinTheDelayCancelsThePendingSave) {
    writeNote("Trip.md", "Trip", "# Trip\n");
    StickyNoteView& view = open("Trip.md");
    services->calls.clear();
    typeAtEnd(view, QStringLiteral("x"));
    advance(400ms);
    EXPECT_TRUE(view.isSavePending());
    services->closeWindow("Trip.md"); // writes the view model's state itself
    settle();
    EXPECT_EQ(services->view("Trip.md"), nullptr);
    // Runs well past the 0.8 s at which the pending save would have fired. The typed x is in the
    // file although onSave was never called, because closing wrote it.
    advance(2s);
    EXPECT_EQ(services->count("onSave"), 0);
    EXPECT_TRUE(fileOf("Trip.md").contains("open: false"));
    EXPECT_TRUE(fileOf("Trip.md").endsWith("# Trip\nx"));
}

TEST_F(NoteViewEditing, TheCurrentTextAgainChangesNothing) {
    writeNote("Trip.md", "Trip", "# Trip\nbody");
    StickyNoteView& view = open("Trip.md");
    services->calls.clear();
    const QDateTime modified = view.viewModel().modifiedAt();
    // Moves the time on by a minute, so a fresh modification stamp would differ from the one noted
    // above.
    clock.advance(1min);
    view.setEditorText(view.viewModel().content());
    EXPECT_FALSE(view.isSavePending());
    EXPECT_EQ(view.viewModel().modifiedAt(), modified);
    advance(2s);
    EXPECT_EQ(services->count("onSave"), 0);

    view.setEditorText(QStringLiteral("# Trip\nbody!"));
    // The same setter with different text does stamp the current time and start the delay, which
    // shows that the silence above came from the equal text.
    EXPECT_EQ(view.viewModel().modifiedAt(), clock.now());
    EXPECT_TRUE(view.isSavePending());
}

TEST_F(NoteViewEditing, TheTitleFollowsTheFirstHeadingOnlyWhileItWasDerived) {
    struct Row {
        const char* title;
        const char* expectedTitle;
    };
    // Trip equals the name of Trip.md and so counts as derived, which lets the heading replace it.
    // Holiday does not match the file name and must survive the same typing.
    for (const Row row : {Row{"Trip", "Plans"}, Row{"Holiday", "Holiday"}}) {
        writeNote("Trip.md", row.title, "packing list");
        StickyNoteView& view = open("Trip.md");
        MarkdownTextView* tv = view.textView();
        // Typing at the start puts the heading above the existing line; the Return key then
        // separates it from "packing list".
        tv->setSelectedRange({0, 0});
        QTest::keyClicks(tv, QStringLiteral("# Plans"));
        QTest::keyClick(tv, Qt::Key_Return);
        EXPECT_EQ(view.viewModel().title(), row.expectedTitle);
        advance(800ms);
        EXPECT_TRUE(fileOf("Trip.md").contains(QByteArray("title: \"") + row.expectedTitle + '"'))
            << fileOf("Trip.md").toStdString();
        // Both are dropped so that the next row, which uses the same file name, starts from its
        // own file and not from the state of this one.
        services.reset();
        store.reset();
        settle();
    }
}

TEST_F(NoteViewEditing, EveryMdIsRemovedWhenTheTitleComesFromTheFileName) {
    // With both endings removed the name gives "notes", equal to the stored title. The title
    // therefore counts as derived, and the heading set further down may replace it.
    writeNote("notes.md.md", "notes", "no heading");
    StickyNoteView& view = open("notes.md.md");
    view.setEditorText(QStringLiteral("still no heading"));
    EXPECT_EQ(view.viewModel().title(), "notes");
    view.setEditorText(QStringLiteral("# Heading"));
    EXPECT_EQ(view.viewModel().title(), "Heading");
}

TEST_F(NoteViewEditing, PinCallsThePinCallbackThenSavesAtOnce) {
    writeNote("Pin.md", "Pin", "# Pin\n");
    StickyNoteView& view = open("Pin.md");
    services->calls.clear();
    QTest::mouseClick(&view.titleBar().pinSlot(), Qt::LeftButton);
    // No time is advanced after the click, so the save did not wait for the typing delay. The
    // order matters too: the window level is updated before the file is written.
    EXPECT_EQ(services->callNames(), (QStringList{"updatePinLevel", "onSave"}));
    EXPECT_EQ(services->calls[0].value, true);
    EXPECT_TRUE(services->isFloating("Pin.md"));
    EXPECT_TRUE(fileOf("Pin.md").contains("pinned: true"));

    services->floatOnTop = false;
    view.togglePin();
    // The first toggle logged entries 0 and 1, so entry 2 is the pin callback of this second one.
    EXPECT_EQ(services->calls[2].value, false);
    EXPECT_FALSE(services->isFloating("Pin.md"));
    EXPECT_TRUE(fileOf("Pin.md").contains("pinned: false"));
}

TEST_F(NoteViewEditing, CollapseCallsTheCollapseCallbackOnlyAndSetsTheMinimumSize) {
    writeNote("Fold.md", "Fold", "# Fold\n");
    StickyNoteView& view = open("Fold.md");
    const QByteArray before = fileOf("Fold.md");
    EXPECT_EQ(view.minimumSize(), QSize(150, 100));
    services->calls.clear();
    QTest::mouseDClick(&view.titleBar().titleRow(), Qt::LeftButton);
    EXPECT_EQ(services->callNames(), QStringList{"setCollapsed"});
    EXPECT_EQ(services->calls[0].value, true);
    EXPECT_TRUE(view.viewModel().isCollapsed());
    EXPECT_FALSE(view.editorHost().isVisibleTo(&view));
    // Collapsing lowers only the minimum height, from 100 to 22; without that the panel could not
    // shrink to the 22 points checked next.
    EXPECT_EQ(view.minimumSize(), QSize(150, 22));
    EXPECT_EQ(services->panel("Fold.md")->height(), 22);
    // The file is compared byte for byte, since collapsing on its own must not write it.
    EXPECT_EQ(fileOf("Fold.md"), before);

    view.toggleCollapse();
    EXPECT_EQ(services->callNames(), (QStringList{"setCollapsed", "setCollapsed"}));
    EXPECT_EQ(services->calls[1].value, false);
    EXPECT_TRUE(view.editorHost().isVisibleTo(&view));
    EXPECT_EQ(view.minimumSize(), QSize(150, 100));
    EXPECT_EQ(services->panel("Fold.md")->height(), 200);
}

TEST_F(NoteViewEditing, ASaveWhileCollapsedKeepsTheExpandedFrameInTheFile) {
    writeNote("Fold.md", "Fold", "# Fold\n");
    StickyNoteView& view = open("Fold.md");
    view.toggleCollapse();
    // Pinning is used here because it saves at once. The panel is only 22 high at that moment, so
    // writing its current frame would lose the expanded height of 200.
    view.togglePin();
    EXPECT_TRUE(fileOf("Fold.md").contains("size_height: 200"));
    EXPECT_TRUE(fileOf("Fold.md").contains("position_y: 300"));
    EXPECT_TRUE(fileOf("Fold.md").contains("collapsed: true"));
}

TEST_F(NoteViewEditing, TheEditorsDeleteRequestAndBounceReachTheView) {
    writeNote("Edge.md", "Edge", "# Edge\n");
    StickyNoteView& view = open("Edge.md");
    MarkdownTextView* tv = view.textView();
    // Asserted before the call because invoking an empty callback would abort the test with an
    // exception.
    ASSERT_TRUE(tv->onRequestDelete);
    tv->onRequestDelete();
    EXPECT_TRUE(view.showDeleteConfirm());
    ASSERT_TRUE(tv->onScrollBounce);
    tv->onScrollBounce(QStringLiteral("bottom-edge"));
    // Runs what is due now without moving the clock. The bottom edge lights dots 4 to 7, and they
    // are cleared again within the next 100 ms.
    clock.runDue();
    EXPECT_EQ(view.gripAnimDots(), (QSet<int>{4, 5, 6, 7}));
    advance(100ms);
    EXPECT_TRUE(view.gripAnimDots().isEmpty());
}

TEST_F(NoteViewEditing, AChangeOfTheModelReachesTheEditor) {
    writeNote("Sync.md", "Sync", "# Sync\n");
    StickyNoteView& view = open("Sync.md");
    // Starting from a snapshot keeps the other fields equal, so only the text and the colour
    // change.
    Note changed = view.viewModel().snapshot();
    changed.content = QStringLiteral("# Sync\nfrom elsewhere");
    changed.color = NoteColor::black;
    view.viewModel().apply(changed);
    EXPECT_EQ(view.textView()->text(), "# Sync\nfrom elsewhere");
    EXPECT_EQ(view.textView()->noteColorRef, NoteColor::black);
    // A change that came in through the model is not an edit by the user, so it must not schedule
    // a save.
    EXPECT_FALSE(view.isSavePending());
}

TEST_F(NoteViewEditing, TheSaveOfARenamedNoteGoesToItsNewFile) {
    writeNote("Old.md", "Old", "# Old\n");
    StickyNoteView& view = open("Old.md");
    ASSERT_TRUE(view.callbacks().onRename);
    const std::optional<Note> renamed = view.callbacks().onRename(QStringLiteral("Fresh"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->filename, "Fresh.md");
    EXPECT_EQ(view.viewModel().filename(), "Fresh.md");
    EXPECT_EQ(services->idRef("Fresh.md")->value, "Fresh.md");
    // The edit comes after the rename, so its delayed save has to use the new file name. Writing
    // to the earlier one would bring Old.md back, which the last check rules out.
    view.setEditorText(QStringLiteral("# Old\nmore"));
    advance(800ms);
    EXPECT_TRUE(fileOf("Fresh.md").endsWith("# Old\nmore"));
    EXPECT_FALSE(QFile::exists(pathOf("Old.md")));
}

} // namespace
