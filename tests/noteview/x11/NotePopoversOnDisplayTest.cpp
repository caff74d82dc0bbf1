// The popovers and the share menu of note windows on a real X server with a window manager:
// where the popovers go, a click elsewhere, keys typed into another window, and the clipboard
// as another program reads it.

#include "support/NotePopoverTestSupport.h"

#include "noteview/NoteShareDelegate.h"
#include "platform/gui/WindowServices.h"
#include "support/PrivateDisplay.h"
#include "support/X11Probe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QWindow>

namespace {

using namespace std::chrono_literals;

class NotePopoversOnDisplay : public NotePopoverFixture {
protected:
    void SetUp() override {
        NotePopoverFixture::SetUp();
        ASSERT_NE(PrivateDisplay::current(), nullptr);
        ASSERT_TRUE(probe.isConnected());
        // As in the app: keeps Qt's idea of where managed windows are true.
        windowServices = WindowServices::create();
        AppSettings::setValue(SettingsKey::defaultAllSpaces, false);
    }
    // The active share delegate is a static of the view class and would outlive this test's store,
    // so it is deleted before the base fixture closes the views. Deleting a null pointer does
    // nothing when no menu was opened.
    void TearDown() override {
        delete StickyNoteView::activeShareDelegate.data();
        NotePopoverFixture::TearDown();
    }

    static PrivateDisplay& display() { return *PrivateDisplay::current(); }
    static quint32 id(const QWidget* widget) { return quint32(widget->winId()); }

    // False means that the condition did not come true within five seconds, so callers assert on
    // the result.
    bool waitUntil(const std::function<bool()>& condition) {
        return TestEnvironment::waitUntil(condition, 5s);
    }

    // A note whose frame is given with its top-left corner in screen coordinates (y down).
    StickyNoteView& openAt(const QString& name, NoteColor color, QPoint topLeft,
                           bool collapsed = false) {
        const int height = collapsed ? 22 : 200;
        // For a full note at {200, 120} this is 800 - 120 - 200 = 480, the distance from the
        // bottom of the screen to the note's lower edge.
        const int bottomUp = 800 - topLeft.y() - height; // the files' origin is bottom-left
        // Written by hand because writeNote has a fixed position. Chopping three characters takes
        // off ".md", so "Top.md" gets the title "Top". The file must exist before the view is
        // opened, since the store is built over the folder as it is then.
        TestFiles::put(
            pathOf(name),
            "---\ntitle: \"" + name.chopped(3).toUtf8() +
                "\"\ncreated: 2026-03-01T09:00:00Z\nposition_x: " +
                QByteArray::number(topLeft.x()) + "\nposition_y: " + QByteArray::number(bottomUp) +
                "\nsize_width: 280.0\nsize_height: 200.0\ncolor: " + color.rawValue().toUtf8() +
                "\nallSpaces: true\n" + (collapsed ? "collapsed: true\n" : "") + "---\n\n# " +
                name.chopped(3).toUtf8() + "\nbody\n");
        StickyNoteView& view = openWithPopovers(name);
        QWidget* panel = view.window();
        // A top-level window other than the panel itself means that the window manager has put it
        // into a frame. Before that its position can still change, and an anchor measured too
        // early would be wrong.
        EXPECT_TRUE(waitUntil([&] {
            return panel->windowHandle()->isExposed() && probe.isViewable(id(panel)) &&
                   probe.topLevelOf(id(panel)) != id(panel);
        }));
        settle();
        return view;
    }

    // The anchor's bounds on the screen, as the server has them.
    QRect onScreen(const QWidget& anchor) const {
        // Takes the panel's place from the server and only the offset inside the panel from Qt, so
        // a stale idea of the window's position in Qt cannot hide a misplaced popover.
        const QWidget* panel = anchor.window();
        return QRect(probe.geometry(id(panel)).topLeft() + anchor.mapTo(panel, QPoint()),
                     anchor.size());
    }

    // A zero exit code says only that the input was sent. Callers wait for its effect themselves.
    void xdotool(const QStringList& arguments) {
        EXPECT_EQ(display().run(QStringLiteral("xdotool"), arguments).exitCode, 0)
            << arguments.join(' ').toStdString();
    }

    // The menu's commands run once it has gone: until this process holds `text` on the
    // clipboard.
    bool copied(const QString& text) {
        return waitUntil([&] { return QGuiApplication::clipboard()->text() == text; });
    }
    // What another client gets when it reads CLIPBOARD, while this process serves it.
    QString clipboardSeenByAnotherClient() {
        QProcess xclip;
        xclip.setProcessEnvironment(display().environment());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard")});
        // This process owns the clipboard and has to answer xclip's request, so its event loop
        // must keep turning. A blocking wait for the process would leave each side waiting for the
        // other. If xclip cannot start, it is also not running, and the empty text fails the
        // caller's comparison.
        EXPECT_TRUE(waitUntil([&] { return xclip.state() == QProcess::NotRunning; }));
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }

    // Opens one of the view's popovers and waits until the server shows it; null when it does
    // not come.
    NotePopover* present(StickyNoteView& view, NotePopoverKind kind) {
        view.setPopoverState(kind, true);
        NotePopover* popover = nullptr;
        // The popover is looked up again in every turn, because it need not exist yet when its
        // state is set. The wait's result is dropped: the check after it tells a popover on the
        // screen from one that was created but not shown in time.
        waitUntil([&] {
            popover = view.popover(kind).popover();
            return popover && probe.isViewable(id(popover));
        });
        return popover && probe.isViewable(id(popover)) ? popover : nullptr;
    }

    X11Probe probe;
    // Released with the fixture object, after TearDown, so it is there for as long as the note
    // windows are.
    std::unique_ptr<WindowServices> windowServices;
};

// One row of the parameterized tests: the popover to open and the word that names it in a failure.
struct KindRow {
    const char* name;
    NotePopoverKind kind;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KindRow; without it a failure would show the row's raw bytes.
void PrintTo(const KindRow& row, std::ostream* os) {
    *os << row.name;
}

class EachPopover : public NotePopoversOnDisplay, public ::testing::WithParamInterface<KindRow> {
protected:
    QWidget& anchorOf(StickyNoteView& view) { return *view.popover(GetParam().kind).anchor(); }
};

TEST_P(EachPopover, HangsBelowItsAnchorAndAClickElsewhereClosesIt) {
    StickyNoteView& view = openAt("Top.md", NoteColor::yellow, {200, 120});
    // Measured before the popover opens, while the note is the only window of the test.
    const QRect anchor = onScreen(anchorOf(view));
    NotePopover* popover = present(view, GetParam().kind);
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->edge(), NotePopover::Edge::below);
    const QRect frame = probe.geometry(id(popover));
    // The arrow's tip touches the anchor's bottom edge, at its middle.
    EXPECT_EQ(frame.top(), anchor.bottom() + 1);
    // Centres are whole pixels, so an odd and an even width can differ by one.
    EXPECT_NEAR(frame.center().x(), anchor.center().x(), 1);

    // A click on the desktop, far from the note.
    xdotool({"mousemove", "1100", "700", "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !view.popoverState(GetParam().kind); }));
    settle();
    // The state is cleared first; settle then runs the deferred deletions, and only after that is
    // the popover expected to be gone.
    EXPECT_EQ(view.popover(GetParam().kind).popover(), nullptr);
    // Neither count can be negative, so a sum of zero means that closing the popover carried out
    // neither action.
    EXPECT_EQ(services->count("deleteNote") + services->count("onRename"), 0);
    EXPECT_TRUE(QFile::exists(pathOf("Top.md")));
}

TEST_P(EachPopover, FlipsAboveItsAnchorNearTheBottomOfTheScreen) {
    // A collapsed note, its strip moved to the very bottom (as a drag would).
    StickyNoteView& view = openAt("Low.md", NoteColor::black, {600, 500}, true);
    const quint32 panel = id(view.window());
    // Moves the window manager's frame, not the panel inside it, to y 776. Moved through the
    // server, the note skips the placing that opening it would do.
    probe.move(probe.topLevelOf(panel), {600, 800 - 24});
    // A strip 22 high at 776 ends at 797, while at its old place it ended at 521, so 795 cannot be
    // met before the move. Qt must have caught up as well, or its own geometry would still
    // describe the old place with room below.
    ASSERT_TRUE(waitUntil([&] {
        return probe.geometry(panel).bottom() >= 795 &&
               view.window()->geometry() == probe.geometry(panel);
    })) << probe.geometry(panel).y();
    const QRect anchor = onScreen(anchorOf(view));
    NotePopover* popover = present(view, GetParam().kind);
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->edge(), NotePopover::Edge::above);
    const QRect frame = probe.geometry(id(popover));
    // The popover's last row lies right above the anchor's first.
    EXPECT_EQ(frame.bottom() + 1, anchor.top());
    EXPECT_NEAR(frame.center().x(), anchor.center().x(), 1);
}

TEST_P(EachPopover, AnotherWindowOfTheAppComingToTheFrontClosesItAndGetsTheKeys) {
    StickyNoteView& view = openAt("Top.md", NoteColor::yellow, {200, 120});
    QLineEdit other;
    other.setGeometry(700, 400, 300, 40);
    other.show();
    ASSERT_TRUE(waitUntil([&] { return probe.isViewable(id(&other)); }));
    // The note must be active first, so that the other window's activation really takes the front
    // away from it.
    view.window()->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return view.window()->isActiveWindow(); }));
    ASSERT_NE(present(view, GetParam().kind), nullptr);
    // As a hotkey brings its window up, without a click.
    windowServices->activate(WindowServices::windowOf(&other));
    ASSERT_TRUE(waitUntil([&] { return !view.popoverState(GetParam().kind); }));
    // The keys go to whichever window has the focus when they are sent, so typing has to wait
    // until the other window is active.
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));
    xdotool({"type", "--delay", "20", "ab"});
    // Exactly "ab": the closing popover must not swallow the first key.
    ASSERT_TRUE(waitUntil([&] { return other.text() == u"ab"; })) << other.text().toStdString();
    EXPECT_EQ(services->count("onRename") + services->count("deleteNote"), 0);
}

// Four rows for three tests make twelve runs. A further kind of popover is covered only when it
// gets a row here.
INSTANTIATE_TEST_SUITE_P(Kinds, EachPopover,
                         ::testing::Values(KindRow{"colour", NotePopoverKind::colorPicker},
                                           KindRow{"delete", NotePopoverKind::deleteConfirm},
                                           KindRow{"rename", NotePopoverKind::rename},
                                           KindRow{"spaces", NotePopoverKind::allSpaces}));

TEST_F(NotePopoversOnDisplay, ReturnTypedIntoAnotherWindowOfTheAppDeletesNothing) {
    StickyNoteView& view = openAt("Keep.md", NoteColor::yellow, {200, 120});
    QLineEdit other;
    other.setWindowTitle(QStringLiteral("Another window"));
    other.setGeometry(700, 400, 300, 40);
    int returns = 0;
    // QLineEdit emits returnPressed for both the main Return key and the keypad's Enter, so one
    // counter covers the two keys sent below.
    QObject::connect(&other, &QLineEdit::returnPressed, [&] { ++returns; });
    other.show();
    ASSERT_TRUE(waitUntil([&] { return probe.isViewable(id(&other)); }));
    view.window()->activateWindow();
    // Waits for Qt's focus window, because this test is about where keys go.
    ASSERT_TRUE(
        waitUntil([&] { return QGuiApplication::focusWindow() == view.window()->windowHandle(); }));
    ASSERT_NE(present(view, NotePopoverKind::deleteConfirm), nullptr);
    // The other window comes to the front as a hotkey's window does, without a click.
    windowServices->activate(WindowServices::windowOf(&other));
    ASSERT_TRUE(waitUntil([&] { return !view.showDeleteConfirm(); }));
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));
    xdotool({"key", "--clearmodifiers", "Return"});
    xdotool({"key", "--clearmodifiers", "KP_Enter"});
    // Both keys have demonstrably arrived in the other window by now. Without this, a count of
    // zero deletions could just mean that the keys were still on their way.
    ASSERT_TRUE(waitUntil([&] { return returns == 2; }));
    settle();
    EXPECT_EQ(services->count("deleteNote"), 0);
    EXPECT_TRUE(QFile::exists(pathOf("Keep.md")));
}

// The counterpart of the test above: with the note in front, the same key confirms the deletion.
// Together they show that the window with the focus makes the difference.
TEST_F(NotePopoversOnDisplay, ReturnTypedIntoTheNoteDeletesIt) {
    StickyNoteView& view = openAt("Gone.md", NoteColor::yellow, {200, 120});
    view.window()->activateWindow();
    ASSERT_TRUE(
        waitUntil([&] { return QGuiApplication::focusWindow() == view.window()->windowHandle(); }));
    ASSERT_NE(present(view, NotePopoverKind::deleteConfirm), nullptr);
    xdotool({"key", "--clearmodifiers", "Return"});
    ASSERT_TRUE(waitUntil([&] { return services->count("deleteNote") == 1; }));
    // Checked without a further wait, so the service has to have removed the file by the time its
    // call is seen.
    EXPECT_FALSE(QFile::exists(pathOf("Gone.md")));
}

TEST_F(NotePopoversOnDisplay, AnotherClientReadsTheCopiedTexts) {
    StickyNoteView& view = openAt("Clip.md", NoteColor::yellow, {200, 120});
    // The text starts and ends with a line break, and neither is in what Copy is expected to give.
    view.viewModel().setContent(QStringLiteral("\n# Clip\n- [x] **done** — ok\n"));
    view.shareNote();
    ASSERT_TRUE(StickyNoteView::activeShareDelegate);
    QMenu* menu = StickyNoteView::activeShareDelegate->menu();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible() && probe.isViewable(id(menu)); }));
    const QRect dots = onScreen(view.titleBar().gripDotsSlot());
    // bottomLeft() is still inside the slot, so one more row down puts the menu directly under the
    // dots.
    EXPECT_EQ(probe.geometry(id(menu)).topLeft(), dots.bottomLeft() + QPoint(0, 1));
    // Chosen with the pointer, as a user does.
    QAction* copy = menu->actions().value(0);
    ASSERT_EQ(copy->text(), u"Copy");
    // actionGeometry is relative to the menu, so the menu's place on the screen is added to get a
    // point for the pointer.
    const QPoint item = probe.geometry(id(menu)).topLeft() + menu->actionGeometry(copy).center();
    xdotool({"mousemove", QString::number(item.x()), QString::number(item.y())});
    xdotool({"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
    ASSERT_TRUE(copied(QStringLiteral("# Clip\n- [x] **done** — ok")));
    EXPECT_EQ(clipboardSeenByAnotherClient(), u"# Clip\n- [x] **done** — ok");

    // The delegate is read anew after this call, since the first menu's delegate need not be the
    // one in use now.
    view.shareNote();
    for (QAction* a : StickyNoteView::activeShareDelegate->menu()->actions()) {
        if (a->text() == u"Copy as Plain Text")
            a->trigger();
    }
    // Triggering an action from code does not close its menu, and the command runs only once the
    // menu has gone, so it is hidden by hand.
    StickyNoteView::activeShareDelegate->menu()->hide();
    settle();
    // The heading mark, the list and checkbox marks and the asterisks are gone; the line break and
    // the dash stay.
    ASSERT_TRUE(copied(QStringLiteral("Clip\ndone — ok")));
    EXPECT_EQ(clipboardSeenByAnotherClient(), u"Clip\ndone — ok");
}

} // namespace
