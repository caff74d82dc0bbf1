// The commands on the active note: cycling the keyboard through the notes, sharing,
// duplicating, pinning, float on top, desktops, colour, opacity, sizes and scrolling to a line.
#include "windows/StickyWindowManager.h"

#include "editor/DocumentText.h"
#include "editor/MarkdownTextView.h"
#include "noteview/NoteShareDelegate.h"
#include "noteview/NoteViewModel.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/WindowServices.h"
#include "store/AppSettings.h"
#include "store/VaultManager.h"
#include "windows/FrameGeometry.h"
#include "windows/StickyPanel.h"
#include "windows/WindowAnimator.h"
#include "windows/WindowPlacement.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>

using namespace FrameGeometry;

namespace {

constexpr double sizeCommandDuration = 0.2;
constexpr double duplicateGrowDuration = 0.24;
constexpr double dimAlpha = 0.55;
constexpr double dimDuration = 0.12;
constexpr double undimDuration = 0.4;
constexpr double lineFlashDuration = 0.8;
// Taken off the height of the visible screen area to give the tallest frame that fitting to
// content may choose.
constexpr double fitMargin = 40;
// The cap on a fitted height when no screen can be found.
constexpr double heightWithoutScreen = 760;

// The highlight over one line of an editor: a rounded band in the highlight colour that
// fades out and then goes.
class LineFlash : public QWidget {
public:
    // The widget belongs to the viewport and removes itself when its fade ends, so the caller
    // keeps no pointer to it.
    LineFlash(QWidget* viewport, const QRect& band, Clock& clock)
        : QWidget(viewport) {
        // Clicks and drags go through the band to the text while it fades.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(band);
        QPointer<LineFlash> self(this);
        // The alpha runs from 1 to 0 as p runs from 0 to 1. The step returns false once the widget
        // is gone.
        m_fade = std::make_unique<ClockTween>(
            lineFlashDuration, WindowCurves::easeOut,
            [self](double p) {
                if (!self)
                    return false;
                self->m_alpha = 1 - p;
                self->update();
                return true;
            },
            [self] {
                // Deletion waits for the event loop because this runs from inside the tween that
                // the widget owns; deleting at once would destroy the tween during its own
                // callback.
                if (self)
                    self->deleteLater();
            },
            clock);
        // A child added to a parent that is already visible stays hidden until it is shown.
        show();
    }

    double alpha() const { return m_alpha; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = palette().color(QPalette::Highlight);
        // The band is at most 30 percent opaque, and at 15 percent when alpha has fallen to 0.5.
        color.setAlphaF(float(0.3 * m_alpha));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(rect(), 3, 3);
    }

private:
    double m_alpha = 1;
    std::unique_ptr<ClockTween> m_fade;
};

} // namespace

// ---- Moving the keyboard ----

void StickyWindowManager::cycleWindow(int direction) {
    // Cycling does nothing while focus follows the pointer.
    if (AppSettings::boolean(SettingsKey::focusOnHover, false))
        return;
    const std::vector<QString> ids = sortedNoteIds();
    const int count = int(ids.size());
    if (count < 2)
        return;
    // With no active note, -1 makes a forward step land on index 0, the first note.
    int i = -1;
    if (const std::optional<QString> active = activeNoteId()) {
        const auto it = std::find(ids.begin(), ids.end(), *active);
        if (it != ids.end())
            i = int(it - ids.begin());
    }
    // The remainder of a negative number is negative in C++, hence the added count. With three
    // notes, going back from 0 gives -1, then 2, the last one; going forward from 2 gives 0.
    const QString& next = ids[std::size_t(((i + direction) % count + count) % count)];
    StickyPanel* p = panel(next);
    if (!p)
        return;
    p->makeKeyAndOrderFront();
    m_notifications.post(NotificationName::StickyGripAnimation, next,
                         {{QStringLiteral("axis"),
                           direction < 1 ? QStringLiteral("left") : QStringLiteral("right")}});
    QPointer<StickyPanel> guarded(p);
    // The editor gets the focus on a later turn of the event loop, after the panel has been made
    // key. The panel or its content may be gone by then, so both are looked up again.
    m_clock.singleShot(p, Clock::Milliseconds(0), [guarded] {
        if (guarded && guarded->content()) {
            if (QTextEdit* text = StickyPanel::findTextView(guarded->content()))
                text->setFocus(Qt::TabFocusReason);
        }
    });
}

void StickyWindowManager::focusNextWindow() {
    cycleWindow(+1);
}

void StickyWindowManager::focusPreviousWindow() {
    cycleWindow(-1);
}

// ---- Sharing and duplicating ----

void StickyWindowManager::shareActiveNote() {
    const std::optional<QString> id = activeNoteId();
    NoteViewModel* vm = id ? viewModel(*id) : nullptr;
    StickyPanel* p = id ? panel(*id) : nullptr;
    if (!vm || !p || !p->content())
        return;
    // The body as it is, trimmed: a "---" block the user wrote is the user's text.
    QWidget* content = p->content();
    NoteShareServices services;
    // Looked up when it is asked for, so the folder is that of the vault open at that moment. With
    // no vault it is an empty string.
    services.vaultFolder = [vault = &m_vaultManager] {
        return vault->currentVault() ? vault->currentVault()->path : QString();
    };
    // The menu's rectangle starts 80 from the right edge of the content and is 44 wide: in content
    // 300 wide it spans 220 to 264. If no delegate comes back, the one from the last share stays
    // in place.
    if (NoteShareDelegate* delegate =
            presentNoteShareMenu(vm->snapshot(), content, QRectF(content->width() - 80, 2, 44, 20),
                                 std::move(services))) {
        // One delegate is kept at a time, and the earlier one is released only when a new one
        // takes over.
        if (activeShareDelegate)
            activeShareDelegate->deleteLater();
        activeShareDelegate = delegate;
    }
}

void StickyWindowManager::duplicateActiveNote() {
    const std::optional<QString> id = activeNoteId();
    if (!id)
        return;
    // The live note is preferred, and the vault's list is searched by filename only when there is
    // none. Note ids are filenames here.
    std::optional<Note> source = liveNote(*id);
    if (!source) {
        for (const Note& n : m_vaultManager.notes()) {
            if (n.filename == *id) {
                source = n;
                break;
            }
        }
    }
    if (!source)
        return;
    const std::optional<Note> copy = m_vaultManager.duplicateNote(*source);
    if (!copy)
        return;
    StickyPanel* sourcePanel = panel(*id);
    // Read before the copy's window is shown, so the copy grows out of the place where the source
    // stood.
    const std::optional<QRectF> from =
        sourcePanel ? std::optional<QRectF>(sourcePanel->frame()) : std::nullopt;
    showWindow(*copy);
    if (sourcePanel)
        dimBriefly(*sourcePanel);
    // The copy's panel is looked up under its own filename. Without it, or without a source frame
    // to grow from, the appearance is not animated.
    if (StickyPanel* copied = panel(copy->filename); copied && from)
        animateDuplicateAppearance(*copied, *from);
}

void StickyWindowManager::dimBriefly(StickyPanel& p) {
    QPointer<StickyPanel> guarded(&p);
    QPointer<StickyWindowManager> self(this);
    // Two fades in a row: the second, back to full opacity, starts when the first ends, and only
    // if both panel and manager still exist.
    m_animator->fade(p, dimAlpha, dimDuration, WindowCurves::easeOut, [guarded, self] {
        if (guarded && self)
            self->m_animator->fade(*guarded, 1, undimDuration, WindowCurves::easeInOut);
    });
}

void StickyWindowManager::animateDuplicateAppearance(StickyPanel& p, const QRectF& from) {
    // With reduced motion the copy simply stays at the frame and opacity it was shown with.
    if (DesktopSettings::current().reduceMotion())
        return;
    // The final frame has to be read before the panel is moved onto the source, as the next line
    // overwrites it.
    const QRectF target = p.frame();
    p.setFrame(from);
    p.setWindowOpacity(0);
    m_animator->animateFrame(p, target, duplicateGrowDuration, WindowCurves::easeOut);
    m_animator->fade(p, 1, duplicateGrowDuration, WindowCurves::easeOut);
}

// ---- Pin, float on top, desktops, colour, opacity ----

void StickyWindowManager::togglePinActiveWindow() {
    const std::optional<QString> id = activeNoteId();
    NoteViewModel* vm = id ? viewModel(*id) : nullptr;
    if (!vm)
        return;
    // The model flips first, since both the window level and the saved snapshot are taken from its
    // new state.
    vm->setPinned(!vm->isPinned());
    updatePinLevel(*id, vm->isPinned());
    m_vaultManager.saveNote(vm->snapshot());
}

void StickyWindowManager::toggleFloatOnTop() {
    m_isFloatingOnTop = !m_isFloatingOnTop;
    // Only the above state changes: the window manager restacks without unmapping, and the
    // focused note keeps the keyboard.
    for (const auto& [id, window] : m_windows) {
        if (!window.panel)
            continue;
        // A window without a view model counts as not pinned.
        const bool pinned = window.viewModel && window.viewModel->isPinned();
        m_windowServices.setAbove(WindowServices::windowOf(window.panel), levelIsFloating(pinned));
    }
}

void StickyWindowManager::toggleSpacesForActiveNote() {
    // While notes go on all desktops by default, which is also the case when the setting is
    // absent, the switch for a single note does nothing.
    if (AppSettings::boolDefaultingTrue(SettingsKey::defaultAllSpaces))
        return;
    const std::optional<QString> id = activeNoteId();
    NoteViewModel* vm = id ? viewModel(*id) : nullptr;
    if (vm)
        updateSpaceBehavior(*id, !vm->showOnAllSpaces());
}

void StickyWindowManager::setActiveNoteColor(NoteColor color) {
    const std::optional<QString> id = activeNoteId();
    NoteViewModel* vm = id ? viewModel(*id) : nullptr;
    if (!vm)
        return;
    // Set before the snapshot is taken, so that the saved note carries the new colour.
    vm->setColor(color);
    m_vaultManager.saveNote(vm->snapshot());
}

void StickyWindowManager::adjustActiveNoteOpacity(double delta) {
    if (const std::optional<QString> id = activeNoteId())
        adjustOpacity(*id, delta);
}

// ---- Sizes ----

void StickyWindowManager::resetSize() {
    const std::optional<QString> id = activeNoteId();
    StickyPanel* p = id ? panel(*id) : nullptr;
    // A collapsed note is left alone, because the default height would open its window while it
    // still counts as collapsed.
    if (!p || isCollapsed(*id))
        return;
    const QSizeF size = WindowPlacement::defaultSize(AppSettings::defaultNoteSize());
    const QRectF f = p->frame();
    // The maxY edge and the left edge stay put, as in a collapse, and the size changes away from
    // them.
    m_animator->animateFrame(*p,
                             QRectF(minX(f), maxY(f) - size.height(), size.width(), size.height()),
                             sizeCommandDuration, WindowCurves::sizeChange);
    saveWindowState(*id);
}

void StickyWindowManager::fitActiveNoteHeightToContent() {
    const std::optional<QString> id = activeNoteId();
    StickyPanel* p = id ? panel(*id) : nullptr;
    if (!p || isCollapsed(*id))
        return;
    auto* text = qobject_cast<MarkdownTextView*>(StickyPanel::findTextView(p->content()));
    if (!text)
        return;
    const double used = text->document()->size().height();
    const QRectF f = p->frame();
    // The editor's height is swapped for the text's height plus both insets, and what surrounds
    // the editor keeps its size. With a frame of 400, an editor of 350, text of 500 and insets of
    // 10, the result is 570.
    const double needed = used + 2 * MarkdownTextView::insetHeight - text->height() + f.height();
    const double minimum = WindowPlacement::defaultSize(AppSettings::defaultNoteSize()).height();
    // The panel's own screen comes first, then the main one. The visible area is converted because
    // panel frames are in window system coordinates.
    std::optional<ScreenGeometry::Screen> screen = m_screens.screenOf(p->geometry());
    if (!screen)
        screen = m_screens.mainScreen();
    const std::optional<QRectF> visible =
        screen ? std::optional<QRectF>(m_screens.toWindowSystem(screen->visible)) : std::nullopt;
    const double maximum = visible ? visible->height() - fitMargin : heightWithoutScreen;
    // The minimum is applied last, so it wins on a screen too low for the default height. With
    // limits of 300 and 1000, a need of 570 stays 570 and a need of 1200 becomes 1000.
    const double target = std::max(minimum, std::min(maximum, needed));
    // A change of half a unit or less is not worth an animation or a save.
    if (std::fabs(target - f.height()) <= 0.5)
        return;
    // The note grows from its maxY edge unless that would take it past the visible area's minY.
    // With maxY 500, a target of 700 and a visible minY of 0, y would be -200 and becomes 0.
    double y = maxY(f) - target;
    if (visible && minY(*visible) > y)
        y = minY(*visible);
    m_animator->animateFrame(*p, QRectF(minX(f), y, f.width(), target), sizeCommandDuration,
                             WindowCurves::sizeChange);
    saveWindowState(*id);
}

// ---- Lines ----

void StickyWindowManager::scrollNoteToLine(const QString& noteId, int line,
                                           const std::optional<QString>& query) {
    StickyPanel* p = panel(noteId);
    auto* text =
        p ? qobject_cast<MarkdownTextView*>(StickyPanel::findTextView(p->content())) : nullptr;
    if (!text)
        return;
    // Line numbers count line feeds, as the palette's body search does: a CR or a line
    // separator inside a line is no line of its own. Document positions are note positions.
    const QString body = DocumentText::toNote(text->document()->toRawText());
    qsizetype start = 0;
    for (int i = 1; i < line; ++i) {
        const qsizetype feed = body.indexOf(u'\n', start);
        if (feed < 0) {
            start = body.size();
            break;
        }
        start = feed + 1;
    }
    qsizetype caret = start;
    if (query && !query->isEmpty()) {
        // The search stops at the end of this line, so a match further down cannot draw the caret
        // away. The last line has no feed and runs to the end of the body.
        qsizetype end = body.indexOf(u'\n', start);
        if (end < 0)
            end = body.size();
        // Searched in the line as it is: lower-casing may change a text's length.
        const qsizetype found =
            QStringView(body).mid(start, end - start).indexOf(*query, 0, Qt::CaseInsensitive);
        // Without a match the caret stays at the start of the line.
        if (found >= 0)
            caret = start + found;
    }
    p->makeKeyAndOrderFront();
    text->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor(text->document());
    // The character count includes the closing paragraph separator, so the last valid position is
    // one less. In an empty document that is 0.
    cursor.setPosition(int(std::min<qsizetype>(caret, text->document()->characterCount() - 1)));
    text->setTextCursor(cursor);
    text->ensureCursorVisible();
    // Comes after the scrolling, because the band is placed by the scroll position of that moment.
    // It marks the line from its start, wherever the caret went.
    flashLine(*text, int(start));
}

void StickyWindowManager::flashLine(MarkdownTextView& text, int index) {
    const QTextBlock block = text.document()->findBlock(index);
    if (!block.isValid())
        return;
    const QRectF r = text.document()->documentLayout()->blockBoundingRect(block);
    // The block's rectangle is in document coordinates, so the scroll offset is taken off: a block
    // at 900 with the view scrolled to 850 is drawn at 50.
    const int top = int(std::lround(r.y())) - text.verticalScrollBar()->value();
    // The band covers the whole block, so a line that wraps is lit over all its rows.
    new LineFlash(text.viewport(),
                  QRect(0, top, text.viewport()->width(), int(std::lround(r.height()))), m_clock);
}

// ---- Posting and closing ----

void StickyWindowManager::renameActiveNote() {
    // Only a notification carrying the note's id is sent from here; with no active note nothing is
    // posted.
    if (const std::optional<QString> id = activeNoteId())
        m_notifications.post(NotificationName::StickyShowRename, *id);
}

void StickyWindowManager::showReminderPickerForActiveNote() {
    if (const std::optional<QString> id = activeNoteId())
        m_notifications.post(NotificationName::StickyShowReminderPicker, *id);
}

void StickyWindowManager::closeActiveWindow() {
    if (const std::optional<QString> id = activeNoteId())
        closeWindow(*id);
}
