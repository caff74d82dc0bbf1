/*
 * Sends real mouse and key events to the text view and checks what its overlay shapes do: copy a
 * code block or a colour, open a link, toggle a task, or change the cursor. A test opens a note
 * with openNote(), places the caret, takes a shape's rectangle from overlay() in document
 * coordinates and clicks it through at(), then looks at the clipboard, selection, opened addresses
 * or flash state. The caret's line matters, because it decides whether a plain click on a link
 * opens it. A manual clock drives the copy flash, so its timing is exact.
 */
#include "EditorTestSupport.h"

#include "platform/ManualClock.h"
#include "store/AppSettings.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

using namespace std::chrono_literals;

class OverlayClickTest : public EditorFixture {
protected:
    // The clipboard is shared by all tests, so it is emptied; text left by an earlier test could
    // otherwise satisfy a check.
    void SetUp() override {
        AppSettings::setValue(SettingsKey::showFormatToolbar, false);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        // The right-click tests end with their menu still open, so it is closed before the host it
        // belongs to goes away.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // The view uses the clock and records into opened. Both are members of this class and are
        // destroyed before those of the base class, so the host must go here.
        host.reset();
    }

    // The clock and the opener can only be set once open() has made the view. Handling the pending
    // events afterwards lets the layout settle before a test reads any geometry.
    void openNote(const QString& text) {
        open(text);
        view()->setClock(clock);
        view()->linkOpener = [this](const QUrl& url) {
            opened << url.toString();
            return true;
        };
        QApplication::processEvents();
    }
    // Recomputes first, so the rectangles match the current text and caret. The result refers to
    // the view's live overlay; checks on a flash or a hover read badgeOverlay() directly and so do
    // not trigger a recompute.
    const LinkBadgeOverlay& overlay() {
        view()->recomputeLinkBadgeOverlayGeometry();
        return view()->badgeOverlay();
    }
    // A point of the viewport from one of the overlay's (document coordinates).
    QPoint at(const QPointF& documentPoint) const {
        // The document point under the viewport's origin is the scroll offset. Scrolled down by
        // 100, the document point (30, 140) becomes (30, 40) in the viewport.
        return (documentPoint - view()->documentPoint({0, 0})).toPoint();
    }
    void click(const QPointF& documentPoint, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(view()->viewport(), button, modifiers, at(documentPoint));
    }
    QPointF centreOf(const QString& needle) const {
        const qsizetype p = positionOf(needle);
        return view()->boundingRect({p, needle.size()}).center();
    }
    QPointF badgeCentre(std::size_t i) { return overlay().badgeRects.at(i).center(); }
    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }
    // A right-click as the window system delivers it, which is what opens a context menu.
    // Qt's offscreen platform says so for every popup it shows.
    TestEnvironment::ExpectedWarning popupWarnings{
        QStringLiteral("does not support (raise\\(\\)|grabbing the (keyboard|mouse))")};
    void rightClick(const QPointF& documentPoint) {
        // The click goes to the native window and not to a widget, so the point has to be in
        // window coordinates.
        const QPoint inWindow = view()->viewport()->mapTo(host->window(), at(documentPoint));
        QTest::mouseClick(host->window()->windowHandle(), Qt::RightButton, {}, inWindow);
    }

    ManualClock clock;
    QStringList opened;
};

const QString codeNote = QStringLiteral("intro\n```\nlet a = 1;\nlet b = 2;\n```\nafter");

TEST_F(OverlayClickTest, ACopyButtonCopiesTheBlockAndLeavesTheCaretAlone) {
    openNote(codeNote);
    placeCaret(2);
    ASSERT_EQ(overlay().codeCopyButtons.size(), 1u);
    // A copy, because the flash state is compared with this rectangle after the click.
    const QRectF button = overlay().codeCopyButtons[0].rect;
    click(button.center());
    // The copied text leaves out both fence lines but keeps the line break after the last code
    // line.
    EXPECT_EQ(clipboardText(), u"let a = 1;\nlet b = 2;\n");
    EXPECT_EQ(view()->selectedRange(), (TextRange{2, 0}));
    // The flash is identified by the rectangle of the clicked shape, which lets copy buttons and
    // colour cells share one field.
    EXPECT_EQ(view()->badgeOverlay().flashingCopyButton, button);
    EXPECT_EQ(view()->text(), codeNote);
}

TEST_F(OverlayClickTest, TheFlashHoldsThenFadesInThirteenSteps) {
    openNote(codeNote);
    placeCaret(0);
    const QRectF button = overlay().codeCopyButtons.at(0).rect;
    click(button.center());
    // A reference to the live overlay, so each check below sees the state after the latest
    // advance.
    const LinkBadgeOverlay& o = view()->badgeOverlay();
    EXPECT_EQ(o.flashProgress, 1);
    // One millisecond before the end of the 350 ms hold.
    clock.advance(349ms);
    EXPECT_EQ(o.flashProgress, 1);
    clock.advance(1ms + 33ms); // the first step, 1/30 s after the hold
    // After step n of 13 the progress is (1 - n/13) squared, so the first step gives (12/13)²,
    // about 0.85.
    EXPECT_DOUBLE_EQ(o.flashProgress, std::pow(1 - 1 / 13.0, 2));
    // 583 ms in all, which is 233 ms into the fade and so only about half of its steps.
    clock.advance(200ms);
    EXPECT_GT(o.flashProgress, 0);
    EXPECT_TRUE(o.flashingCopyButton.has_value());
    // With this the clock stands at 833 ms, past the end of the fade at about 783 ms.
    clock.advance(250ms); // 350 + 433 ms in all
    EXPECT_EQ(o.flashProgress, 0);
    EXPECT_FALSE(o.flashingCopyButton.has_value());
}

TEST_F(OverlayClickTest, ANewFlashTakesOverFromTheOldOne) {
    openNote(QStringLiteral("x\n```\na\n```\ny #ff8000 z"));
    placeCaret(0);
    const QRectF button = overlay().codeCopyButtons.at(0).rect;
    const QRectF cell = overlay().colorSwatches.at(0).cellRect;
    click(button.center());
    clock.advance(300ms);
    click(cell.center());
    // The clock is at 400 ms. The first flash's hold ended at 350 ms, but the second began at 300
    // ms and is only 100 ms into its own, so progress must still be 1.
    clock.advance(100ms); // the first flash's fade would have begun
    EXPECT_EQ(view()->badgeOverlay().flashingCopyButton, cell);
    EXPECT_EQ(view()->badgeOverlay().flashProgress, 1);
}

TEST_F(OverlayClickTest, ASwatchCellCopiesTheLiteralAsWrittenAndFlashes) {
    openNote(QStringLiteral("x\nthe colour #FF8000 here"));
    placeCaret(0);
    const ColorSwatchBlock swatch = overlay().colorSwatches.at(0);
    click(swatch.cellRect.center());
    EXPECT_EQ(clipboardText(), u"#FF8000");
    // The clipboard carries the colour as data beside the text: FF, 80 and 00 are 255, 128 and 0.
    EXPECT_EQ(qvariant_cast<QColor>(QGuiApplication::clipboard()->mimeData()->colorData()),
              QColor(255, 128, 0));
    EXPECT_EQ(view()->badgeOverlay().flashingCopyButton, swatch.cellRect);
    EXPECT_EQ(view()->selectedRange(), (TextRange{0, 0}));
}

TEST_F(OverlayClickTest, AClickOnTheSwatchBlockBesideItsCellIsAnOrdinaryTextClick) {
    openNote(QStringLiteral("x\nthe colour #FF8000 here"));
    placeCaret(0);
    const ColorSwatchBlock swatch = overlay().colorSwatches.at(0);
    // Six pixels in from the left edge of the block is over the written literal, away from the
    // cell that copies.
    click(QPointF(swatch.blockRect.left() + 6, swatch.cellRect.center().y()));
    EXPECT_NE(clipboardText(), u"#FF8000");
    EXPECT_NE(view()->selectedRange().location, 0); // the caret moved into the literal
}

// The menu a right-click on the viewport opens, once it shows.
QMenu* shownMenu() {
    QMenu* menu = nullptr;
    // The menu may appear only after further events, so this polls for it. A popup that is no
    // QMenu counts as none, and the result is null if the wait runs out, which callers must check.
    TestEnvironment::waitUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    });
    return menu;
}

TEST_F(OverlayClickTest, ARightClickOnACellOffersTheFourNotationsInOrder) {
    openNote(QStringLiteral("x\nthe colour #FF8000 here"));
    placeCaret(0);
    const ColorSwatchBlock swatch = overlay().colorSwatches.at(0);
    rightClick(swatch.cellRect.center());
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        items << action->text();
    // The values are rounded: green 128 of 255 gives 0.502 in the last entry, and the hue of about
    // 30.1 degrees becomes 30.
    EXPECT_EQ(items,
              (QStringList{u"Copy Hex   #FF8000"_qs, u"Copy RGB   rgb(255 128 0)"_qs,
                           u"Copy HSL   hsl(30 100% 50%)"_qs,
                           u"Copy SwiftUI Color   Color(red: 1, green: 0.502, blue: 0)"_qs}));
    // Triggering the entry directly needs no mouse position; the second one is RGB.
    menu->actions()[1]->trigger();
    EXPECT_EQ(clipboardText(), u"rgb(255 128 0)");
    EXPECT_EQ(view()->badgeOverlay().flashingCopyButton, swatch.cellRect);
    EXPECT_EQ(view()->badgeOverlay().flashProgress, 1);
    // The value is drawn in its own colour after the label: the menu is wide enough for both.
    EXPECT_GT(menu->sizeHint().width(),
              menu->fontMetrics().horizontalAdvance(u"Copy SwiftUI Color   "_qs) +
                  QFontMetrics(menu->font()).horizontalAdvance(u"Color(red: 1,"_qs));
}

TEST_F(OverlayClickTest, ARightClickBesideACellGivesTheOrdinaryMenu) {
    openNote(QStringLiteral("x\nthe colour #FF8000 here"));
    placeCaret(0);
    const ColorSwatchBlock swatch = overlay().colorSwatches.at(0);
    // The same spot as in the left-click test: on the literal, beside its cell.
    rightClick(QPointF(swatch.blockRect.left() + 6, swatch.cellRect.center().y()));
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    bool hasCopy = false;
    // Found by object name, which does not depend on the wording of the label.
    for (QAction* action : menu->actions())
        hasCopy = hasCopy || action->objectName() == u"edit-copy";
    EXPECT_TRUE(hasCopy);
}

TEST_F(OverlayClickTest, AColourMenuItemOfAnotherShapeDoesNothing) {
    openNote(QStringLiteral("x"));
    QGuiApplication::clipboard()->setText(u"before"_qs);
    QAction stray(u"Copy"_qs);
    // A plain string is not the kind of data the colour entries carry. The text put on the
    // clipboard beforehand tells "left alone" apart from "cleared".
    stray.setData(u"text only"_qs);
    view()->copyColorFormat(&stray);
    EXPECT_EQ(clipboardText(), u"before");
}

// The link has a line before and after it, so the caret can be placed off its line.
const QString linkNote =
    QStringLiteral("first line\nsee [the site](https://example.com/page) end\nlast line");

TEST_F(OverlayClickTest, APlainClickOpensALinkOffTheCaretLine) {
    openNote(linkNote);
    // Position 3 is in the first line. The caret must still be there after the click, as opening a
    // link does not move it.
    placeCaret(3);
    click(badgeCentre(0));
    EXPECT_EQ(opened, QStringList{u"https://example.com/page"_qs});
    EXPECT_EQ(view()->selectedRange(), (TextRange{3, 0}));
}

TEST_F(OverlayClickTest, OnTheCaretLineAPlainClickPlacesTheCaretAndCtrlClickOpens) {
    openNote(linkNote);
    placeCaretAt(QStringLiteral("end"));
    click(badgeCentre(0));
    EXPECT_TRUE(opened.isEmpty());
    const qsizetype caret = view()->selectedRange().location;
    // The caret lands strictly between "[the" and "](", which is inside the link's visible text.
    EXPECT_GT(caret, positionOf(QStringLiteral("[the")));
    EXPECT_LT(caret, positionOf(QStringLiteral("](")));
    click(badgeCentre(0), Qt::ControlModifier);
    EXPECT_EQ(opened.size(), 1);
    // Opening with Ctrl leaves the caret where the plain click had put it.
    EXPECT_EQ(view()->selectedRange().location, caret);
}

TEST_F(OverlayClickTest, ABareAddressOpensOnlyWithCtrl) {
    openNote(QStringLiteral("first\nsee https://bare.example.org/x here"));
    placeCaret(0);
    // The caret is off this line, where a Markdown link would open at once; a bare address only
    // receives the caret.
    click(badgeCentre(0));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_NE(view()->selectedRange().location, 0);
    click(badgeCentre(0), Qt::ControlModifier);
    EXPECT_EQ(opened, QStringList{u"https://bare.example.org/x"_qs});
}

TEST_F(OverlayClickTest, AClickOnACheckboxTogglesIt) {
    openNote(QStringLiteral("first\n- [ ] task"));
    placeCaret(0);
    const QRectF box = overlay().checkboxes.at(0).rect;
    // Two pixels inside the left edge of the box, so it responds near its rim and not only at its
    // centre.
    click(QPointF(box.left() + 2, box.center().y()));
    EXPECT_EQ(view()->text(), u"first\n- [x] task");
    // The toggle reaches the note as a single write.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(view()->selectedRange(), (TextRange{0, 0}));
}

TEST_F(OverlayClickTest, TheSecondPressOfADoubleClickFollowsTheSameRules) {
    openNote(codeNote);
    placeCaret(2);
    const QRectF button = overlay().codeCopyButtons.at(0).rect;
    // By default a double click selects the word under it; here the press must go to the button
    // again and leave the selection alone.
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, at(button.center()));
    EXPECT_EQ(view()->selectedRange(), (TextRange{2, 0})); // no word selected
    EXPECT_EQ(clipboardText(), u"let a = 1;\nlet b = 2;\n");
}

TEST_F(OverlayClickTest, LinksAndTasksInCodeAreNotClickable) {
    openNote(QStringLiteral("first\n```\n[x](https://a.example) - [ ] t\n```\n"
                            "and `[y](https://b.example)`"));
    placeCaret(0);
    // The points come from the text because no shape is expected at these places. The note covers
    // both a fenced block and an inline code span, and the last click shows that Ctrl makes no
    // difference in the block.
    click(centreOf(QStringLiteral("[x]")));
    click(centreOf(QStringLiteral("[ ]")));
    click(centreOf(QStringLiteral("[y]")));
    click(centreOf(QStringLiteral("[x]")), Qt::ControlModifier);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(writes, 0);
}

TEST_F(OverlayClickTest, CopyButtonsAndCellsShowThePointingHandAndLinksOnlyWithCtrl) {
    openNote(QStringLiteral("x\n```\ncode\n```\nsee [a link](https://example.com) and #ff8000 y"));
    placeCaret(0);
    const QPointF button = overlay().codeCopyButtons.at(0).rect.center();
    const QPointF cell = overlay().colorSwatches.at(0).cellRect.center();
    const QPointF badge = badgeCentre(0);
    const auto shapeAt = [&](const QPointF& point, Qt::KeyboardModifiers modifiers) {
        QTest::mouseMove(view()->viewport(), at(point));
        // QTest::mouseMove() takes no modifiers, so a second move event is built by hand to carry
        // the Ctrl state.
        QMouseEvent move(QEvent::MouseMove, QPointF(at(point)),
                         view()->viewport()->mapToGlobal(QPointF(at(point))), Qt::NoButton,
                         Qt::NoButton, modifiers);
        QApplication::sendEvent(view()->viewport(), &move);
        return view()->viewport()->cursor().shape();
    };
    EXPECT_EQ(shapeAt(button, {}), Qt::PointingHandCursor);
    EXPECT_EQ(shapeAt(cell, {}), Qt::PointingHandCursor);
    EXPECT_EQ(shapeAt(badge, {}), Qt::IBeamCursor);
    EXPECT_EQ(shapeAt(badge, Qt::ControlModifier), Qt::PointingHandCursor);
    // Ctrl alone is not enough: over ordinary text the cursor stays a text cursor.
    EXPECT_EQ(shapeAt(centreOf(QStringLiteral("see")), Qt::ControlModifier), Qt::IBeamCursor);
}

TEST_F(OverlayClickTest, PressingAndReleasingCtrlOverABadgeSwitchesTheCursorWithoutAMove) {
    openNote(linkNote);
    placeCaret(0);
    const QPoint point = at(badgeCentre(0));
    // A key event carries no pointer position, so the pointer itself has to be over the badge.
    // Where the platform does not allow that, the test is skipped.
    QCursor::setPos(view()->viewport()->mapToGlobal(point));
    if (view()->viewport()->mapFromGlobal(QCursor::pos()) != point)
        GTEST_SKIP() << "the platform cannot place the pointer";
    QTest::keyPress(view(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(view()->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::keyRelease(view(), Qt::Key_Control);
    EXPECT_EQ(view()->viewport()->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(OverlayClickTest, HoveringOneFragmentLightsTheWholeLinkAndLeavingClearsIt) {
    openNote(QStringLiteral("intro\n[a link whose text is long enough to wrap in a narrow note, "
                            "surely](https://example.com/long) #ff8000 end"));
    // Narrow enough to wrap the link's text, so that the one link is drawn as several fragments.
    host->resize(180, 400);
    host->activateWindow();
    if (!TestEnvironment::waitUntil([&] { return host->isActiveWindow(); }))
        GTEST_SKIP() << "the platform gives no window activation";
    placeCaret(0);
    // The next step hovers the second fragment, so there must be at least two.
    ASSERT_GE(overlay().badgeRects.size(), 2u);
    QTest::mouseMove(view()->viewport(), at(badgeCentre(1)));
    // The second fragment is hovered but the group is read from the first, which shows that they
    // share one ID.
    EXPECT_EQ(view()->badgeOverlay().hoveredGroup, overlay().badgeGroupIDs[0]);
    const QRectF cell = overlay().colorSwatches.at(0).cellRect;
    // Moving on to the colour cell must end the link's highlight as well as start its own.
    QTest::mouseMove(view()->viewport(), at(cell.center()));
    EXPECT_FALSE(view()->badgeOverlay().hoveredGroup.has_value());
    EXPECT_EQ(view()->badgeOverlay().hoveredSwatch, cell);
    QEvent leave(QEvent::Leave);
    // The leave event is sent by hand, since no pointer really leaves the widget.
    QApplication::sendEvent(view()->viewport(), &leave);
    EXPECT_FALSE(view()->badgeOverlay().hoveredSwatch.has_value());
}

} // namespace
