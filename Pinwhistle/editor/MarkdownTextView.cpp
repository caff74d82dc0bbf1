/*
 * Keeps a plain copy of the note, m_text, in step with the QTextDocument and styles it line by
 * line. A document change goes through onContentsChange(), which cuts it down to the smallest
 * edit, updates m_text, records history and widens the dirty range; onContentsChanged() then
 * signals it. applyMarkdownHighlighting() later turns the dirty range, moved fences and caret
 * lines into layout formats between beginStyling() and endStyling(). While m_formatting is set,
 * the change handlers ignore what the view itself does to the document. Painting draws the text
 * without a selection, then the overlay, then the view's own caret.
 */
#include "editor/MarkdownTextView.h"

#include "editor/DocumentText.h"
#include "editor/NoteFont.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextLine>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

using namespace MarkdownStyler;

namespace {

// Per block: the styling state the line began and ended in, and what the view needs of its
// styles between passes.
struct BlockData : QTextBlockUserData {
    // Compared with the state the line above now hands down: restyle() may stop in front of a line
    // only when the two are equal.
    LineState begin;
    LineState end;
    // beginStateOf() walks back to this mark to find where the code of an open fence starts.
    bool opensFence = false; // this line opened the fence it leaves open
    // While false, the stored states count for nothing: beginStateOf() falls back to the default
    // state and restyle() cannot stop at this line.
    bool styled = false;
    std::vector<Run> runs;
    std::vector<TextRange> taskBrackets;
    std::optional<QString> hangingIndentPrefix;
    // Indexed by CharStyle::tooltip when formats are built, while the list below pairs the same
    // texts with their ranges for the hover lookup.
    std::vector<QString> tooltipTexts;
    std::vector<std::pair<TextRange, QString>> tooltips;
    // What the layout formats were last made from, and in which environment.
    std::vector<Run> appliedRuns;
    std::vector<TextRange> appliedHidden;
    std::vector<qsizetype> appliedStandIns;
    // installEnvironment() raises the view's generation, so formats built with earlier fonts or
    // ink no longer match and are built again.
    quint64 appliedGeneration = 0;
    // The block format last given: line spacing and hanging indent (-1: none yet).
    double appliedSpacing = -1;
    // The wanted spacing and indent are never negative, so -1 lets the first applyBlockFormat()
    // get past its early return.
    double appliedIndent = -1;
};

// The cast is unchecked, so BlockData must stay the only user data set on this document's blocks.
// The result is null for a block that has none yet and for an invalid block.
BlockData* dataOf(const QTextBlock& block) {
    return static_cast<BlockData*>(block.userData());
}

BlockData* ensureData(QTextBlock block) {
    if (auto* data = dataOf(block))
        return data;
    auto* data = new BlockData; // owned by the document
    block.setUserData(data);
    return data;
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QColor fromSRGB(const SRGBColor& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// Packs what formatFor() depends on into one cache key: the kern's bits in the upper half, then a
// byte each for font, size delta and ink, and strike in the lowest bit. Bold at +2 in dim ink
// without kern or strike gives 0x01020100. The tooltip is left out because applyLayoutFormats()
// sets it on its own copy of the format.
quint64 styleKey(const CharStyle& s) {
    quint32 kernBits = 0;
    const float kern = s.kern;
    static_assert(sizeof(kernBits) == sizeof(kern));
    std::memcpy(&kernBits, &kern, sizeof kern);
    // The casts through quint8 keep a negative size delta from spreading its sign bits over the
    // fields above it.
    return (quint64(kernBits) << 32) | (quint64(quint8(s.font)) << 24) |
           (quint64(quint8(s.sizeDelta)) << 16) | (quint64(quint8(s.ink)) << 8) |
           quint64(s.strike ? 1 : 0);
}

// Seconds on the monotonic clock (since boot), so that a first bounce is never too soon.
double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

MarkdownTextView::MarkdownTextView(QWidget* parent)
    : QTextEdit(parent) {
    // History is kept in m_undo, which knows the note's text and carets; the document's own would
    // also record the block formats that styling sets.
    document()->setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setFrameStyle(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    QFont initial = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    initial.setPixelSize(12);
    // Stands in until the first styling pass installs the configured body font.
    document()->setDefaultFont(initial);
    // The view draws its own caret (caretRect()).
    setCursorWidth(0);
    // The overlay's hover follows the mouse without a button held.
    viewport()->setMouseTracking(true);
    // Owned by the view; restartBlink() gives it its interval, and it stays stopped until then.
    m_blink = new QTimer(this);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        viewport()->update(m_drawnCaret.adjusted(-2, -2, 2, 2).toAlignedRect());
    });

    // The document reports contentsChange before contentsChanged, so m_text is already up to date
    // when textDidChange() goes out.
    connect(document(), &QTextDocument::contentsChange, this, &MarkdownTextView::onContentsChange);
    connect(document(), &QTextDocument::contentsChanged, this,
            &MarkdownTextView::onContentsChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &MarkdownTextView::onCursorMoved);
    // One action can raise both signals; onCursorMoved() compares with m_lastSelection so that
    // listeners hear of a selection once.
    connect(this, &QTextEdit::selectionChanged, this, &MarkdownTextView::onCursorMoved);

    // The styling pass decides from the settings what a font change restyles.
    m_fontObserver = NotificationCenter::defaultCenter().addObserver(
        NotificationName::EditorFontChanged,
        [this](const Notification&) { applyMarkdownHighlighting(); });
}

MarkdownTextView::~MarkdownTextView() = default;

void MarkdownTextView::setText(const QString& note) {
    if (DocumentText::holdsStandIn(note)) {
        // Such a text cannot be held unit for unit; showing it read-only loses nothing.
        DiagnosticLog::shared().append(
            QStringLiteral("note text holds U+FDD2...U+FDD5; shown read-only"),
            QStringLiteral("editor"));
        setReadOnly(true);
    } else {
        setReadOnly(false);
    }
    // setPlainText() reports its change like an edit. This flag keeps it out of the history and
    // stops it from being announced as the user's.
    m_loading = true;
    // Silences only the view's signals, so onCursorMoved() does not run here; the document is
    // another object and still reaches onContentsChange().
    const QSignalBlocker blocker(this);
    setPlainText(DocumentText::fromNote(note));
    // Replaces what onContentsChange() pieced together, so that m_text equals the given note unit
    // for unit.
    m_text = note;
    ++m_textGeneration;
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(insetWidth + lineFragmentPadding);
    frame.setRightMargin(insetWidth + lineFragmentPadding);
    frame.setTopMargin(insetHeight);
    frame.setBottomMargin(insetHeight);
    frame.setPadding(0);
    frame.setBorder(0);
    // The frame format counts as a document change, so it is marked as formatting and leaves
    // m_text and the history alone.
    m_formatting = true;
    document()->rootFrame()->setFrameFormat(frame);
    m_formatting = false;
    m_loading = false;
    m_undo.clear();
    m_editPending = false;
    // Nothing of the previous note's styling may be reused: the next pass styles from the first
    // line, and the null cursors below mean there is no old caret line to revisit.
    m_fullRestyle = true;
    m_lastFence = -1;
    m_styledCaret = QTextCursor();
    m_bracketCaret = QTextCursor();
    // Read by hand because the blocked signals did not report where loading put the caret.
    m_knownCaret = textCursor().position();
    // Equal to no real selection, so the next caret report gets through even when it is at
    // position 0.
    m_lastSelection = {-1, -1};
}

// The location is the lower end whichever way the selection was made, so the styling treats the
// selection's start as the caret.
TextRange MarkdownTextView::selectedRange() const {
    const QTextCursor c = textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void MarkdownTextView::setSelectedRange(TextRange range) {
    const qsizetype length = m_text.size();
    // Clamps both ends to the note: with 10 units, a range at 8 of length 5 becomes 8 to 10. The
    // anchor goes to the start and the caret to the end.
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, length);
    QTextCursor c = textCursor();
    c.setPosition(int(from));
    c.setPosition(int(to), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

// The ink follows the note's colour and opacity; readEnvironment() picks it up, so a change of
// either shows with the next styling pass.
QColor MarkdownTextView::editorTextColor() const {
    const bool light = noteColorRef.needsLightInk({NoteColor::Surface::noteBody}, noteOpacityRef);
    return fromSRGB(light ? NoteColor::lightInk() : NoteColor::darkInk());
}

QColor MarkdownTextView::dimColor() const {
    return withAlpha(editorTextColor(), 0.35);
}

// ---------------------------------------------------------------------------------------
// Edits

QTextCursor MarkdownTextView::rangeCursor(qsizetype from, qsizetype to) const {
    QTextCursor c(document());
    c.setPosition(int(from));
    c.setPosition(int(to), QTextCursor::KeepAnchor);
    return c;
}

// Works out the edit from the two text lengths and the reported position, and ignores the reported
// count of added characters, which need not match the note's length because of the final paragraph
// mark.
void MarkdownTextView::onContentsChange(int position, int removed, int) {
    if (m_formatting)
        return;
    const qsizetype oldLength = m_text.size();
    const qsizetype newLength = document()->characterCount() - 1;
    // The document counts its final paragraph mark; the note text has none.
    const qsizetype pos = std::clamp<qsizetype>(position, 0, oldLength);
    const qsizetype rem = std::clamp<qsizetype>(removed, 0, oldLength - pos);
    // What was removed plus the growth in length: if 10 units became 13 and 2 were removed, 5 were
    // added.
    const qsizetype add = rem + (newLength - oldLength);
    if (add < 0 || pos + add > newLength) {
        // Not expressible as one change of our text: take the document's text as it is.
        m_text = DocumentText::toNote(document()->toRawText());
        ++m_textGeneration;
        m_fullRestyle = true;
        m_editPending = !m_loading;
        // The recorded steps hold positions and texts of a sequence of edits that this change is
        // not part of, so replaying them could replace the wrong characters.
        m_undo.clear();
        return;
    }
    // selectedText() gives paragraph breaks as U+2029, so it is converted before it can be
    // compared with m_text.
    QString addedText = DocumentText::toNote(rangeCursor(pos, pos + add).selectedText());
    QString removedText = m_text.mid(pos, rem);
    if (addedText == removedText)
        return; // formats only
    // The smallest change: the document may report a wider span than the edit.
    qsizetype prefix = 0;
    // Replacing "hello" by "help" shares the prefix "hel", which leaves "lo" removed and "p" added
    // three units further on.
    while (prefix < addedText.size() && prefix < removedText.size() &&
           addedText[prefix] == removedText[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may use only what the prefix left over. From "aa" to "aaa" the prefix takes both
    // letters, so the suffix stays 0 and one "a" is added at the end; without the bound the same
    // letters would count twice.
    while (suffix < addedText.size() - prefix && suffix < removedText.size() - prefix &&
           addedText[addedText.size() - 1 - suffix] == removedText[removedText.size() - 1 - suffix])
        ++suffix;
    const qsizetype at = pos + prefix;
    removedText = removedText.mid(prefix, removedText.size() - prefix - suffix);
    addedText = addedText.mid(prefix, addedText.size() - prefix - suffix);

    m_text.replace(at, removedText.size(), addedText);
    ++m_textGeneration;
    // Earlier marks are moved into the new text's positions first, because markDirty() joins them
    // with a range that is already given in those positions.
    shiftTracked(at, removedText.size(), addedText.size());
    markDirty(at, at + addedText.size());
    if (m_loading)
        return;
    // Lets onCursorMoved() tell the caret move this edit causes from one the user makes, which
    // ends the merging of typed steps.
    m_caretAfterEdit = textCursor().position();
    // Undo and redo change the document through this same path; recording them would add new steps
    // to the history being replayed.
    if (!m_replaying) {
        m_undo.record({int(at), removedText, addedText, int(m_knownCaret), int(m_caretAfterEdit)});
    }
    m_editPending = true;
}

void MarkdownTextView::onContentsChanged() {
    // A styling batch that ends inside an edit reports the edit's change early; the edit's own
    // report follows.
    if (!m_editPending || m_loading || m_formatting)
        return;
    // Cleared before the signal, so a further report raised while a listener handles this one does
    // not announce the edit twice.
    m_editPending = false;
    fileDirCache.clear();
    emit textDidChange();
}

void MarkdownTextView::onCursorMoved() {
    restartBlink();
    const QTextCursor c = textCursor();
    if (c.position() != m_caretAfterEdit)
        m_undo.breakMerging();
    m_caretAfterEdit = -1;
    // Kept for the next edit: by the time onContentsChange() runs, the cursor has already moved,
    // and the history needs the caret from before.
    m_knownCaret = c.position();
    // While a mouse drag selects, only the selection rectangles follow; the rest waits until
    // the selection settles on release.
    if (m_dragSelecting) {
        // Returns without touching m_lastSelection, so the call made on release still finds a
        // difference and does the postponed work.
        updateSelectionOverlay();
        return;
    }
    const std::pair<int, int> selection{c.anchor(), c.position()};
    if (selection == m_lastSelection)
        return;
    m_lastSelection = selection;
    updateFormatToolbar();
    emit selectionDidChange();
}

void MarkdownTextView::mousePressEvent(QMouseEvent* event) {
    // A click the overlay takes is no text click: no caret move, no drag, no selection.
    if (event->button() == Qt::LeftButton && handleOverlayClick(*event)) {
        event->accept();
        return;
    }
    // Set before the base class handles the press, because that already moves the cursor and so
    // calls onCursorMoved().
    m_dragSelecting = event->button() == Qt::LeftButton;
    QTextEdit::mousePressEvent(event);
}

void MarkdownTextView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        // The primary selection is pasted as plain text, as Ctrl+Shift+V pastes.
        const MimeInsertion before = m_insertion;
        m_insertion = MimeInsertion::plainPaste;
        // Merging is broken on both sides, so the paste is undone alone and neither joins the
        // typing before it nor takes in the typing after it.
        m_undo.breakMerging();
        QTextEdit::mouseReleaseEvent(event);
        m_undo.breakMerging();
        m_insertion = before;
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
    if (!m_dragSelecting)
        return;
    // Cleared before the call below, which would otherwise take the drag path again and leave
    // toolbar and listeners behind.
    m_dragSelecting = false;
    onCursorMoved();
}

// Moves the remembered positions over an edit. With 5 units at 10 replaced by 2, position 20
// becomes 17, 12 falls inside the removed text and becomes 10, and 8 stays. Negative values mean
// "not set" and are kept.
void MarkdownTextView::shiftTracked(qsizetype position, qsizetype removed, qsizetype added) {
    const auto shift = [&](qsizetype& p) {
        if (p < 0)
            return;
        if (p >= position + removed)
            p += added - removed;
        else if (p > position)
            p = position;
    };
    shift(m_dirtyFrom);
    shift(m_dirtyTo);
    shift(m_lastFence);
}

// Widens the one dirty range to include the new span; -1 means nothing is dirty yet. Text between
// two distant edits is therefore restyled as well.
void MarkdownTextView::markDirty(qsizetype from, qsizetype to) {
    m_dirtyFrom = m_dirtyFrom < 0 ? from : std::min(m_dirtyFrom, from);
    m_dirtyTo = std::max(m_dirtyTo, to);
}

void MarkdownTextView::undo() {
    if (auto edit = m_undo.takeUndo())
        applyHistory(*edit, true);
}

void MarkdownTextView::redo() {
    if (auto edit = m_undo.takeRedo())
        applyHistory(*edit, false);
}

// Swaps the text one side of the edit left for the text of the other side. If "lo" at 3 became
// "p", undoing selects 3 to 4 and inserts "lo", and redoing selects 3 to 5 and inserts "p".
void MarkdownTextView::applyHistory(const TextEdit& edit, bool undoing) {
    const QString& from = undoing ? edit.added : edit.removed;
    const QString& to = undoing ? edit.removed : edit.added;
    m_replaying = true;
    QTextCursor c = rangeCursor(edit.position, edit.position + from.size());
    // Runs through onContentsChange(), which updates m_text and the dirty range as for typing, so
    // the caret can be clamped to the new length afterwards.
    c.insertText(DocumentText::fromNote(to));
    m_replaying = false;
    QTextCursor caret = textCursor();
    caret.setPosition(
        std::clamp(undoing ? edit.caretBefore : edit.caretAfter, 0, int(m_text.size())));
    setTextCursor(caret);
    // Typing that follows starts a step of its own and does not grow the one just replayed.
    m_undo.breakMerging();
}

bool MarkdownTextView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The key table and the history's keys win over window shortcuts and over Qt's own
        // bindings (Ctrl+K and Ctrl+E on X11).
        auto* key = static_cast<QKeyEvent*>(event);
        if (isShortcut(*key) || key->matches(QKeySequence::Undo) ||
            key->matches(QKeySequence::Redo)) {
            // Accepting the override makes Qt deliver the key as an ordinary press, which
            // keyPressEvent() then handles.
            event->accept();
            return true;
        }
    }
    const bool handled = QTextEdit::event(event);
    // A child widget hears of its window's activation through these two, not through
    // ActivationChange.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        selectionNeedsRedraw();
    return handled;
}

void MarkdownTextView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) {
        // Links show the pointing hand while Ctrl is held, without a mouse move.
        m_commandHeld = true;
        updateCursor(documentPoint(viewport()->mapFromGlobal(QCursor::pos())), true);
    }
    // The view's own keys come first, then the history's, and the base class sees only what is
    // left.
    if (runShortcut(event)) {
        event->accept();
        return;
    }
    // The base class would ask the document to undo, whose history is switched off, so the request
    // goes to m_undo.
    if (event->matches(QKeySequence::Undo)) {
        undo();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ShiftModifier)) {
        // A line break, not Qt's line separator: the note's lines end in "\n".
        QKeyEvent plain(event->type(), event->key(),
                        event->modifiers() & ~Qt::KeyboardModifiers(Qt::ShiftModifier),
                        event->text(), event->isAutoRepeat(), ushort(event->count()));
        QTextEdit::keyPressEvent(&plain);
        // The base class judged the copy, so its verdict is carried back; Qt passes an event that
        // is not accepted on to the parent.
        event->setAccepted(plain.isAccepted());
        return;
    }
    // A paste or cut is a step of its own in the history.
    const bool ownStep = event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    if (ownStep)
        m_undo.breakMerging();
    QTextEdit::keyPressEvent(event);
    if (ownStep)
        m_undo.breakMerging();
}

void MarkdownTextView::contextMenuEvent(QContextMenuEvent* event) {
    // A swatch's cell gets the colour notations; anywhere else, the text's own menu.
    ensureOverlayGeometry();
    if (const auto swatch = colorSwatch(documentPoint(event->pos()))) {
        QMenu* menu = colorMenu(*swatch).release(); // deleted when it closes
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        return;
    }
    QMenu* menu = createStandardContextMenu(event->pos()); // deleted when it closes
    for (QAction* action : menu->actions()) {
        // The standard menu wires these two actions to the document's disabled history. They are
        // recognised by object name, cut loose and connected to m_undo; the remaining actions keep
        // their standard behaviour.
        if (action->objectName() == u"edit-undo") {
            action->disconnect();
            action->setEnabled(m_undo.canUndo() && !isReadOnly());
            connect(action, &QAction::triggered, this, &MarkdownTextView::undo);
        } else if (action->objectName() == u"edit-redo") {
            action->disconnect();
            action->setEnabled(m_undo.canRedo() && !isReadOnly());
            connect(action, &QAction::triggered, this, &MarkdownTextView::redo);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---------------------------------------------------------------------------------------
// Styling

MarkdownTextView::Environment MarkdownTextView::readEnvironment() const {
    Environment e;
    e.editorFont = AppSettings::string(SettingsKey::editorFont, QStringLiteral("System"));
    e.codeFont = AppSettings::string(SettingsKey::codeFont, QStringLiteral("System"));
    // A missing size reads as 0, which bodySize() turns into 12.
    e.bodySize = MarkdownStyler::bodySize(AppSettings::number(SettingsKey::editorFontSize, 0));
    e.lineSpacing = std::max(0.0, AppSettings::editorLineSpacing());
    e.ink = editorTextColor();
    return e;
}

void MarkdownTextView::installEnvironment(const Environment& e) {
    const int b = e.bodySize;
    m_fonts[int(FontRole::body)] = NoteFont::nsFont(e.editorFont, b, QFont::Normal);
    m_fonts[int(FontRole::bold)] = NoteFont::nsFont(e.editorFont, b, QFont::Bold);
    m_fonts[int(FontRole::italic)] = NoteFont::nsFontItalic(e.editorFont, b);
    m_fonts[int(FontRole::boldItalic)] = NoteFont::nsFontBoldItalic(e.editorFont, b);
    // One pixel size below the body, so a body of 12 gets code at 11.
    m_fonts[int(FontRole::code)] = NoteFont::codeNSFont(e.codeFont, b - 1, QFont::Medium);
    m_fonts[int(FontRole::monoSystem)] =
        NoteFont::codeNSFont(QStringLiteral("System"), b, QFont::Normal);
    QFont tiny = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    tiny.setPointSizeF(0.01);
    m_fonts[int(FontRole::tiny)] = tiny;
    m_headingFonts.clear();
    // These are the deltas above 0 that headings use; a heading with delta 0 takes the plain bold
    // face.
    for (int delta : {1, 2, 4})
        m_headingFonts[delta] = NoteFont::nsFont(e.editorFont, b + delta, QFont::Bold);
    // Cached formats contain the old fonts and colours. The raised generation below does the same
    // for the formats already applied to blocks.
    m_formatCache.clear();
    ++m_environmentGeneration;
    // Measures hanging indents and the swatch room, so an environment must be installed before a
    // line with a prefix is styled.
    m_bodyMetrics.emplace(m_fonts[int(FontRole::body)]);
    m_environment = e;

    // Either lays the whole document out again: only when it changes.
    if (document()->defaultFont() != m_fonts[int(FontRole::body)])
        document()->setDefaultFont(m_fonts[int(FontRole::body)]);
    QPalette p = palette();
    p.setColor(QPalette::Text, e.ink);
    p.setColor(QPalette::Highlight, withAlpha(e.ink, 0.3));
    p.setColor(QPalette::HighlightedText, e.ink);
    // Setting a palette sends change events and repaints, so an equal one is not set again.
    if (p != palette())
        setPalette(p);
}

// Builds the format of a style once per environment and returns it from the cache afterwards.
QTextCharFormat MarkdownTextView::formatFor(const CharStyle& style) {
    const quint64 key = styleKey(style);
    auto cached = m_formatCache.constFind(key);
    if (cached != m_formatCache.constEnd())
        return *cached;
    QTextCharFormat f;
    QFont font = m_fonts[int(style.font)];
    // Only the bold role has larger faces; with any other role the size delta has no effect.
    if (style.font == FontRole::bold && style.sizeDelta > 0)
        font = m_headingFonts[style.sizeDelta];
    f.setFont(font);
    const QColor ink = m_environment ? m_environment->ink : editorTextColor();
    switch (style.ink) {
    case InkRole::ink:
        f.setForeground(ink);
        break;
    case InkRole::dim:
        f.setForeground(withAlpha(ink, 0.35));
        break;
    case InkRole::faint:
        f.setForeground(withAlpha(ink, 0.15));
        break;
    case InkRole::quote:
        f.setForeground(withAlpha(ink, 0.85));
        break;
    case InkRole::clear:
        f.setForeground(QColor(Qt::transparent));
        break;
    }
    if (style.strike)
        f.setFontStrikeOut(true);
    // Absolute spacing is added after the character in pixels; this is what makes room for a
    // swatch or a link badge without inserting text.
    if (style.kern != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(style.kern);
    }
    m_formatCache.insert(key, f);
    return f;
}

// Sets line spacing and hanging indent on a block. Setting a block format is a document change
// that causes layout work, so two comparisons avoid it: one with the values last applied, one with
// the block's actual format.
void MarkdownTextView::applyBlockFormat(const QTextBlock& block,
                                        const std::optional<QString>& prefix) {
    const double spacingWanted = m_environment ? m_environment->lineSpacing : 0;
    // Rounded up to whole pixels, so the indent is never narrower than the prefix.
    const double indentWanted = prefix ? std::ceil(m_bodyMetrics->horizontalAdvance(*prefix)) : 0.0;
    BlockData* data = dataOf(block);
    if (data && data->appliedSpacing == spacingWanted && data->appliedIndent == indentWanted)
        return;
    if (data) {
        data->appliedSpacing = spacingWanted;
        data->appliedIndent = indentWanted;
    }
    QTextBlockFormat format = block.blockFormat();
    QTextBlockFormat wanted = format;
    wanted.setLineHeight(spacingWanted, QTextBlockFormat::LineDistanceHeight);
    wanted.setLeftMargin(indentWanted);
    // The margin moves the whole paragraph and the negative indent pulls its first line back. A
    // prefix 17.3 wide gives 18: wrapped lines start at 18, the first at 0.
    wanted.setTextIndent(-indentWanted);
    if (wanted == format)
        return;
    const bool outside = !m_formatting;
    m_formatting = true;
    QTextCursor(block).setBlockFormat(wanted);
    // Restores the flag as it was found, so a call inside a styling batch does not end the batch's
    // protection.
    m_formatting = !outside;
}

void MarkdownTextView::applyLine(const QTextBlock& block, qsizetype position,
                                 const LineStyle& style, qsizetype caret) {
    BlockData* data = ensureData(block);
    data->runs = style.runs;
    data->taskBrackets = style.taskBrackets;
    data->hangingIndentPrefix = style.hangingIndentPrefix;
    data->tooltipTexts = style.tooltips;
    data->tooltips.clear();
    for (const Run& run : style.runs) {
        // An index outside the line's tooltip list, -1 included, means the run has no tooltip.
        if (run.style.tooltip >= 0 && std::size_t(run.style.tooltip) < style.tooltips.size())
            data->tooltips.emplace_back(TextRange{run.start, run.length},
                                        style.tooltips[std::size_t(run.style.tooltip)]);
    }
    data->styled = true;
    // Reads runs and brackets back from the block data, so they have to be stored above first.
    applyLayoutFormats(block, position, caret);
    applyBlockFormat(block, style.hangingIndentPrefix);
}

// Turns the stored styles into layout formats for one caret position. As it needs no styler
// result, it also serves recolouring and caret moves within a line.
void MarkdownTextView::applyLayoutFormats(const QTextBlock& block, qsizetype position,
                                          qsizetype caret) {
    BlockData* data = dataOf(block);
    if (!data)
        return;
    // Task brackets are hidden (the overlay draws a checkbox) unless the caret is between them;
    // stand-ins of CR and the other held characters are drawn as nothing.
    std::vector<TextRange> hidden;
    const qsizetype offset = caret - position;
    for (const TextRange& bracket : data->taskBrackets) {
        // Both comparisons are strict: for a bracket from 2 to 5 the caret at 3 or 4 shows it,
        // while at 2 or 5 it stays hidden.
        if (!(bracket.location < offset && offset < bracket.end()))
            hidden.push_back(bracket);
    }
    std::vector<qsizetype> standIns;
    // A block's length counts its paragraph separator, which is not part of the line.
    const QStringView line = QStringView(m_text).mid(position, block.length() - 1);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (DocumentText::isHeld(line[i]))
            standIns.push_back(i);
    }
    // Equal styles in an equal environment give equal formats: nothing to lay out again (the
    // count guards against formats the document dropped itself).
    QTextLayout* layout = block.layout();
    const auto count = qsizetype(data->runs.size() + hidden.size() + standIns.size());
    if (data->appliedGeneration == m_environmentGeneration && data->appliedRuns == data->runs &&
        data->appliedHidden == hidden && data->appliedStandIns == standIns &&
        layout->formats().size() == count)
        return;
    data->appliedGeneration = m_environmentGeneration;
    data->appliedRuns = data->runs;
    data->appliedHidden = hidden;
    data->appliedStandIns = standIns;

    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(qsizetype(data->runs.size() + hidden.size() + standIns.size()));
    for (const Run& run : data->runs) {
        QTextCharFormat format = formatFor(run.style);
        // Set on the local copy, since the cached format is shared by runs with other tooltips or
        // none.
        if (run.style.tooltip >= 0 && std::size_t(run.style.tooltip) < data->tooltipTexts.size())
            format.setToolTip(data->tooltipTexts[std::size_t(run.style.tooltip)]);
        ranges.append({int(run.start), int(run.length), format});
    }
    if (!hidden.empty()) {
        QTextCharFormat clearInk;
        clearInk.setForeground(QColor(Qt::transparent));
        // Added after the runs, so where ranges overlap the transparent ink wins over the run's
        // colour while its font, and so its width, remains.
        for (const TextRange& bracket : hidden)
            ranges.append({int(bracket.location), int(bracket.length), clearInk});
    }
    if (!standIns.empty()) {
        CharStyle standIn;
        standIn.font = FontRole::tiny;
        standIn.ink = InkRole::clear;
        const QTextCharFormat format = formatFor(standIn);
        for (qsizetype i : standIns)
            ranges.append({int(i), 1, format});
    }
    if (ranges.isEmpty() && layout->formats().isEmpty())
        return;
    layout->setFormats(ranges);
    // A layout does not tell the document that its formats changed; without this mark endStyling()
    // would not have the line laid out again.
    markRelayout(position, position + block.length());
}

void MarkdownTextView::markRelayout(qsizetype from, qsizetype to) {
    m_relayoutFrom = m_relayoutFrom < 0 ? from : std::min(m_relayoutFrom, from);
    m_relayoutTo = std::max(m_relayoutTo, to);
}

// Opens one batch for a pass. Batches do not nest, as endStyling() clears the flag outright;
// applyLinkUrlVisibility() therefore checks m_formatting before opening its own.
void MarkdownTextView::beginStyling() {
    m_relayoutFrom = m_relayoutTo = -1;
    m_formatting = true;
    m_batch = QTextCursor(document());
    m_batch.beginEditBlock();
}

void MarkdownTextView::endStyling() {
    // Block formats were batched by the edit block, layout formats are announced once: a
    // restyle lays out the lines it touched once, not once per line.
    m_batch.endEditBlock();
    m_batch = QTextCursor();
    if (m_relayoutFrom >= 0) {
        const qsizetype length = document()->characterCount();
        // The range may end behind the last block, whose length includes the final paragraph mark,
        // so it is cut to the document's length.
        const qsizetype to = std::min(m_relayoutTo, length);
        if (to - m_relayoutFrom > lazyRelayoutThreshold) {
            // A new page size lays the whole text out again as the document does a long text
            // it is given: what is shown first, the rest from the event loop.
            document()->setPageSize(document()->pageSize());
        } else {
            document()->markContentsDirty(int(m_relayoutFrom), int(to - m_relayoutFrom));
        }
    }
    m_relayoutFrom = m_relayoutTo = -1;
    // Cleared last, so that what the document reports while the batch closes still counts as
    // formatting.
    m_formatting = false;
}

// Takes the styling off a text above the length limit. It has to run inside a batch, which
// announces the lines it marks.
void MarkdownTextView::clearStyling() {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!block.layout()->formats().isEmpty()) {
            block.layout()->clearFormats();
            markRelayout(block.position(), block.position() + block.length());
        }
        applyBlockFormat(block, std::nullopt);
        // Forgets states and applied values alike, so if the text gets short enough again its
        // lines are styled from nothing.
        if (BlockData* data = dataOf(block))
            *data = BlockData();
    }
}

// The state a line begins in is the one the line above ended in. The first line, and a line below
// an unstyled one, start from the default state.
LineState MarkdownTextView::beginStateOf(const QTextBlock& block) const {
    const QTextBlock previous = block.previous();
    if (!previous.isValid())
        return LineState();
    const BlockData* data = dataOf(previous);
    if (!data || !data->styled)
        return LineState();
    LineState state = data->end;
    if (state.inFence) {
        // The code starts after the line that opened the fence; positions move with edits,
        // so it is found again rather than kept.
        QTextBlock opener = previous;
        while (opener.isValid() && !(dataOf(opener) && dataOf(opener)->opensFence))
            opener = opener.previous();
        // If the opening line starts at 20 and is "```cpp", its length with the break is 7 and the
        // code starts at 27.
        state.contentStart = opener.isValid() ? opener.next().position() : 0;
    }
    return state;
}

// Styles lines downwards from a block until it is past `until` and the next line already fits. A
// line that opens a fence thus carries the pass on as far as its effect reaches.
void MarkdownTextView::restyle(QTextBlock block, qsizetype until, bool wholeFence,
                               PassContext& pass) {
    if (wholeFence) {
        // An edit inside a fence can change the comments of every line of its block.
        while (block.isValid() && block.previous().isValid() && dataOf(block) &&
               dataOf(block)->styled && dataOf(block)->begin.inFence)
            block = block.previous();
    }
    LineState state = beginStateOf(block);
    // Counted along by block lengths rather than asked of each block, which would cost a lookup
    // per line.
    qsizetype position = block.isValid() ? block.position() : 0;
    while (block.isValid()) {
        BlockData* data = ensureData(block);
        const qsizetype length = block.length();
        const LineStyle style = styleLine(pass, position, length - 1, state);
        applyLine(block, position, style, pass.caret());
        data->begin = state;
        data->end = style.end;
        // Only the opening line leaves a fence whose code starts exactly at the next line; lines
        // further down pass on an earlier start.
        data->opensFence = style.end.inFence && style.end.contentStart == position + length;
        ++m_linesStyled;
        state = style.end;
        const QTextBlock next = block.next();
        // The next line is up to date when it was styled from the state it now begins in
        // (lines that merged or split hand it another one).
        const bool pastRange = position + length > until;
        const BlockData* following = next.isValid() ? dataOf(next) : nullptr;
        // A full restyle clears the styled marks first, so this never stops it early. With
        // wholeFence the pass also goes on while the fence is open, because a comment may have
        // changed in lines whose begin state did not.
        if (pastRange && following && following->styled && following->begin == state &&
            (!wholeFence || !state.inFence))
            break;
        block = next;
        position += length;
    }
}

// Brings the styling up to date with the least work: everything after a change of font, size or
// length mode, only colours after a change of ink, otherwise the edited range, the fences affected
// and the lines the caret left and entered.
void MarkdownTextView::applyMarkdownHighlighting() {
    m_linesStyled = 0;
    const qsizetype length = m_text.size();
    if (length < 1)
        return;
    const TextRange selection = selectedRange();
    // Remembered for refreshForSelectionChange(), which compares later carets with these two
    // values.
    lastCaretLocation = selection.location;
    lastCaretLineStart =
        lineRangeAround(m_text, {std::min(selection.location, length), 0}).location;

    const Environment environment = readEnvironment();
    bool recolour = false;
    if (!m_environment || !(environment == *m_environment)) {
        // The styles of a line do not depend on the ink: a new ink only recolours them.
        Environment inkless = environment;
        // Copying the old ink into the new environment makes the comparison below answer whether
        // anything but the ink differs. It has to happen before installEnvironment() overwrites
        // the old one.
        inkless.ink = m_environment ? m_environment->ink : QColor();
        recolour = m_environment && inkless == *m_environment && !m_fullRestyle;
        installEnvironment(environment);
        m_fullRestyle = m_fullRestyle || !recolour;
    }
    const bool styled = length <= styledLengthLimit;
    // Crossing the limit in either direction invalidates the styling as a whole.
    if (styled != m_styledMode) {
        m_styledMode = styled;
        m_fullRestyle = true;
    }
    if (!styled) {
        // Further passes over a long text that was not edited change nothing, so they skip the
        // walk over its blocks.
        if (m_fullRestyle || m_dirtyFrom >= 0) {
            beginStyling();
            clearStyling();
            endStyling();
        }
        m_fullRestyle = false;
        m_dirtyFrom = m_dirtyTo = -1;
        updateLinkBadgeOverlay();
        return;
    }

    Settings settings;
    settings.bodySize = environment.bodySize;
    // The swatch room follows the body font's line height, so the metrics have to be those of the
    // environment just installed.
    settings.swatchKern = swatchKern(m_bodyMetrics->lineSpacing());
    m_settings = settings;
    PassContext pass(m_text, selection.location, settings);
    const QTextDocument* doc = document();

    beginStyling();
    if (recolour && !m_fullRestyle) {
        qsizetype position = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (dataOf(b) && dataOf(b)->styled) {
                // Uses the caret of the last pass, which the stored runs still describe; the lines
                // the caret has left or entered are brought up to date further down.
                applyLayoutFormats(b, position,
                                   m_styledCaret.isNull() ? 0 : m_styledCaret.position());
                ++m_linesStyled;
            }
            position += b.length();
        }
    }
    if (m_fullRestyle) {
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            // Without this, restyle() would stop at the first line whose old begin state still
            // matches.
            if (BlockData* data = dataOf(b))
                data->styled = false;
        }
        restyle(doc->begin(), length, false, pass);
    } else {
        // Fences open only when backticks follow: moving the last "```" can open or close
        // every fence between its old and its new place.
        const qsizetype lastFence = pass.lastFence();
        if (lastFence != m_lastFence) {
            // If the text had no fence, -1, and the last one is now at 40, the range 0 to 40 is
            // marked; if it moved from 90 to 40, the range 40 to 90.
            const qsizetype low = std::max<qsizetype>(0, std::min(lastFence, m_lastFence));
            const qsizetype high = std::max(lastFence, m_lastFence);
            markDirty(low, std::max<qsizetype>(high, low));
        }
        if (m_dirtyFrom >= 0) {
            const QTextBlock first = doc->findBlock(int(std::min(m_dirtyFrom, length)));
            restyle(first, m_dirtyTo, true, pass);
        }
        // Lines whose caret state changed: where the caret was styled and where it is now.
        const QTextBlock now = doc->findBlock(int(selection.location));
        const int styledCaret = m_styledCaret.isNull() ? -1 : m_styledCaret.position();
        // Syntax is dim on the caret's line and faint elsewhere, so both lines need new styles.
        // The stored cursor moved with the edits and still points to the line it was styled for.
        if (styledCaret != selection.location) {
            if (styledCaret >= 0) {
                const QTextBlock old = doc->findBlock(styledCaret);
                if (old.isValid() && old != now)
                    restyle(old, old.position() + old.length() - 1, false, pass);
            }
            // `until` is the line's last unit: a line at 20 of length 11 gives 30, and its end,
            // 31, is already past it, so normally one line is styled.
            if (now.isValid())
                restyle(now, now.position() + now.length() - 1, false, pass);
        }
    }
    // Called before the batch ends, so its format changes share the same relayout.
    applyLinkUrlVisibility();
    endStyling();
    m_lastFence = pass.lastFence();
    m_fullRestyle = false;
    m_dirtyFrom = m_dirtyTo = -1;
    // A cursor instead of a number, because it follows the edits made before the next pass.
    m_styledCaret = QTextCursor(document());
    m_styledCaret.setPosition(int(selection.location));

    updateLinkBadgeOverlay();
}

// Shows or hides task brackets for the current caret without styling lines again. It opens a batch
// only when called outside one.
void MarkdownTextView::applyLinkUrlVisibility() {
    if (m_text.size() > styledLengthLimit)
        return;
    // Only the lines the caret left and entered can change.
    const qsizetype caret = selectedRange().location;
    const bool standalone = !m_formatting;
    if (standalone)
        beginStyling();
    if (!m_bracketCaret.isNull()) {
        const QTextBlock old = m_bracketCaret.block();
        if (old.isValid() && dataOf(old) && !dataOf(old)->taskBrackets.empty())
            applyLayoutFormats(old, old.position(), caret);
    }
    // This can be the same block as the old one; the second call then finds its formats unchanged
    // and returns early.
    const QTextBlock now = document()->findBlock(int(caret));
    if (now.isValid() && dataOf(now) && !dataOf(now)->taskBrackets.empty())
        applyLayoutFormats(now, now.position(), caret);
    if (standalone)
        endStyling();
    m_bracketCaret = QTextCursor(document());
    m_bracketCaret.setPosition(int(std::min(caret, m_text.size())));
}

std::optional<QRectF> MarkdownTextView::currentParagraphBand() const {
    const TextRange selection = selectedRange();
    if (selection.length != 0)
        return std::nullopt;
    const QTextBlock block = document()->findBlock(int(selection.location));
    if (!block.isValid() || !block.layout())
        return std::nullopt;
    const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    if (rect.height() <= 0)
        return std::nullopt;
    const double spacing = m_environment ? m_environment->lineSpacing : 0;
    // Shifted up by half the line spacing, so a spacing of 6 moves the band by 3. It spans the
    // viewport's width and is given in document coordinates.
    return QRectF(0, rect.y() - spacing * 0.5, viewport()->width(), rect.height());
}

void MarkdownTextView::refreshForSelectionChange() {
    const qsizetype c = selectedRange().location;
    const qsizetype s =
        lineRangeAround(m_text, {std::min(c, qsizetype(m_text.size())), 0}).location;
    // Another line changes which syntax is dim and needs a styling pass; within the same line only
    // bracket visibility and the overlay can change.
    if (s != lastCaretLineStart) {
        lastCaretLineStart = s;
        lastCaretLocation = c;
        applyMarkdownHighlighting();
        return;
    }
    if (c == lastCaretLocation)
        return;
    lastCaretLocation = c;
    lastCaretLineStart = s;
    applyLinkUrlVisibility();
    updateLinkBadgeOverlay();
}

void MarkdownTextView::updateCurrentLineHighlight() {
    m_overlay.currentLineRect = isActiveWindow() ? currentParagraphBand() : std::nullopt;
    viewport()->update();
}

std::vector<QRectF> MarkdownTextView::rangeRects(qsizetype from, qsizetype to) const {
    // One rectangle per laid-out line the range covers; a line whose break lies inside the
    // range reaches to the end of its text.
    std::vector<QRectF> rects;
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (QTextBlock block = document()->findBlock(int(from));
         block.isValid() && block.position() <= to; block = block.next()) {
        const QTextLayout* lines = block.layout();
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            // Text lines count from their block's start, while the range counts from the
            // document's.
            const qsizetype start = block.position() + line.textStart();
            const qsizetype end = start + line.textLength();
            const qsizetype a = std::max(from, start);
            const qsizetype b = std::min(to, end);
            // An empty overlap is kept only for a line whose end the range passes. An empty line
            // at 5 inside the range 3 to 8 gives a rectangle without width; a line the range
            // merely touches gives none.
            if (a > b || (a == b && !(a == end && to > end)))
                continue;
            const double x1 = line.cursorToX(int(a - block.position()));
            const double x2 = b < to && b == end ? line.naturalTextRect().right()
                                                 : line.cursorToX(int(b - block.position()));
            // In right-to-left text the later position can lie further left, so the smaller x is
            // the edge and the width is taken as an absolute value.
            rects.emplace_back(origin.x() + std::min(x1, x2), origin.y() + line.y(),
                               std::abs(x2 - x1), line.height());
        }
    }
    return rects;
}

QRectF MarkdownTextView::boundingRect(TextRange range) const {
    QRectF bounds;
    // Stays a null rectangle when the range covers no laid-out line.
    for (const QRectF& rect : rangeRects(range.location, range.end()))
        bounds = bounds.isNull() ? rect : bounds.united(rect);
    return bounds;
}

void MarkdownTextView::updateSelectionOverlay() {
    const QTextCursor c = textCursor();
    m_overlay.selectionRects =
        c.hasSelection() ? rangeRects(c.selectionStart(), c.selectionEnd()) : std::vector<QRectF>();
    m_overlay.selectionColor = noteSelectionColor;
    viewport()->update();
}

void MarkdownTextView::selectionNeedsRedraw() {
    m_overlay.selectionColor = noteSelectionColor;
    updateSelectionOverlay();
    if (!isActiveWindow())
        hideFormatToolbar();
    updateCurrentLineHighlight();
}

void MarkdownTextView::adjustEditorFontSize(double step) {
    const auto stored = AppSettings::numberValue(AppSettings::value(SettingsKey::editorFontSize));
    const double current = stored.value_or(12);
    // Kept between 10 and 18, with 12 assumed when nothing is stored: 17.5 plus 1 gives 18, and a
    // further step changes nothing and posts nothing.
    const double next = std::max(std::min(current + step, 18.0), 10.0);
    if (next == current)
        return;
    AppSettings::setValue(SettingsKey::editorFontSize, next);
    // The view restyles through its own observer of this notification, as do other views that
    // observe it.
    NotificationCenter::defaultCenter().post(NotificationName::EditorFontChanged);
}

void MarkdownTextView::wheelEvent(QWheelEvent* event) {
    // Scrolled first, so the bar's value below is the one after this wheel step.
    QTextEdit::wheelEvent(event);
    const QScrollBar* bar = verticalScrollBar();
    const double visible = viewport()->height();
    const double total = document()->size().height();
    const double y = bar->value();
    const double now = monotonicSeconds();
    // Nothing is reported while the text fits the viewport, or within half a second of the last
    // bounce, so one long gesture does not fire repeatedly.
    if (!(visible < total) || now - lastScrollBounceTime <= 0.5)
        return;
    const double delta =
        event->pixelDelta().isNull() ? event->angleDelta().y() : event->pixelDelta().y();
    if (y <= 0 && delta > 0) {
        lastScrollBounceTime = now;
        if (onScrollBounce)
            onScrollBounce(QStringLiteral("top-edge"));
    } else if (y >= bar->maximum() - 1 && delta < 0) {
        lastScrollBounceTime = now;
        if (onScrollBounce)
            onScrollBounce(QStringLiteral("bottom-edge"));
    }
}

void MarkdownTextView::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // Only the application's palette counts. The view's setPalette() raises PaletteChange, and
    // answering that would make the handler call itself.
    if (event->type() == QEvent::ApplicationPaletteChange)
        viewDidChangeEffectiveAppearance();
}

bool MarkdownTextView::viewportEvent(QEvent* event) {
    // No mouse move arrives once the pointer is outside, so the hover marks are cleared here.
    if (event->type() == QEvent::Leave && (m_overlay.hoveredGroup || m_overlay.hoveredSwatch)) {
        m_overlay.hoveredGroup.reset();
        m_overlay.hoveredSwatch.reset();
        viewport()->update();
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QTextCursor at = cursorForPosition(help->pos());
        const QTextBlock block = at.block();
        if (const BlockData* data = dataOf(block)) {
            const qsizetype offset = at.position() - block.position();
            for (const auto& [range, tip] : data->tooltips) {
                // The cursor lands in the nearest gap, which may lie behind the character pointed
                // at. For a tooltip on 4 to 7, the right half of the last character gives 7, and 6
                // still matches.
                if (range.contains(offset) || range.contains(offset - 1)) {
                    QToolTip::showText(help->globalPos(), tip, viewport());
                    return true;
                }
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

MarkdownTextView::BlockStyle MarkdownTextView::blockStyle(int blockNumber) const {
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    const BlockData* data = dataOf(block);
    if (!data)
        return {};
    return {data->runs, data->taskBrackets, data->hangingIndentPrefix, data->styled};
}

// Gives the look of the character at a position by merging, from weakest to strongest, the
// document's defaults, its character format and the layout formats of the styling.
QTextCharFormat MarkdownTextView::formatAt(qsizetype position) const {
    const QTextBlock block = document()->findBlock(int(position));
    QTextCharFormat result;
    result.setFont(document()->defaultFont());
    result.setForeground(palette().color(QPalette::Text));
    // A cursor reports the format of the character before it, so the cursor is placed one further.
    result.merge(rangeCursor(position, position + 1).charFormat());
    const int offset = int(position - block.position());
    // Character formats know nothing of layout formats, so these are merged here in the order in
    // which they were added.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (offset >= range.start && offset < range.start + range.length)
            result.merge(range.format);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Caret

void MarkdownTextView::restartBlink() {
    m_caretOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        m_blink->start(flash / 2);
    else
        m_blink->stop();
    viewport()->update(m_drawnCaret.adjusted(-2, -2, 2, 2).toAlignedRect());
}

void MarkdownTextView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    restartBlink();
}

void MarkdownTextView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    m_blink->stop();
    viewport()->update(m_drawnCaret.adjusted(-2, -2, 2, 2).toAlignedRect());
}

// Finds the baseline of the text line the caret stands on, in viewport coordinates like
// `proposed`, which is why the scroll offset is subtracted.
std::optional<double> MarkdownTextView::caretBaseline(const QRectF& proposed,
                                                      const QFont& font) const {
    const double mid = proposed.center().y();
    const qsizetype c = selectedRange().location;
    const double scroll = verticalScrollBar()->value();
    // At the end of a line the caret stands before a break or after the last character, so the
    // character before it is tried next: in "ab" and a break, caret 2 uses "b".
    for (const qsizetype candidate : {c, c - 1}) {
        if (candidate < 0 || candidate >= m_text.size() || m_text[candidate] == u'\n')
            continue;
        const QTextBlock block = document()->findBlock(int(candidate));
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const QTextLine line = layout->lineForTextPosition(int(candidate - block.position()));
        if (!line.isValid())
            continue;
        const QRectF blockRect = document()->documentLayout()->blockBoundingRect(block);
        const double top = blockRect.y() + line.y() - scroll;
        // At a wrap the character may belong to the neighbouring visual line; only a line that
        // contains the proposed middle counts.
        if (top <= mid && mid <= top + line.height())
            return top + line.ascent();
    }
    // Reached on an empty line, where no character offers a baseline.
    return proposed.top() + QFontMetricsF(font).ascent();
}

// Trims the proposed rectangle, which is as high as the line, to ascent and descent of the caret's
// font, and aligns it to device pixels.
QRectF MarkdownTextView::caretRect(const QRectF& proposed) const {
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 2;
    // At scale 2, 10.3 becomes 20.6 device pixels, is rounded to 21 and comes back as 10.5.
    const auto nearest = [&](double v) { return std::round(v * scale) / scale; };
    const auto down = [&](double v) { return std::floor(v * scale) / scale; };
    const auto up = [&](double v) { return std::ceil(v * scale) / scale; };
    const double width = scale >= 2 ? 1.5 : 2.0;
    const double x = nearest(proposed.left());
    const qsizetype c = selectedRange().location;
    // The character before the caret decides the height, so a caret behind larger text is larger
    // too.
    const QFont font = c > 0 ? formatAt(c - 1).font() : document()->defaultFont();
    const QRectF fallback(x, proposed.top(), width, proposed.height());
    const std::optional<double> baseline = caretBaseline(proposed, font);
    if (!baseline)
        return fallback;
    const QFontMetricsF metrics(font);
    // Rounded outwards so that no part of the font's height is cut off, but never beyond the
    // proposed rectangle.
    const double top = std::max(proposed.top(), down(*baseline - metrics.ascent()));
    const double bottom = std::min(proposed.bottom(), up(*baseline + metrics.descent()));
    // Behind hidden syntax the font is the tiny one, which would leave a caret too small to see.
    if (bottom - top < 4)
        return fallback;
    return QRectF(x, top, width, bottom - top);
}

void MarkdownTextView::paintEvent(QPaintEvent* event) {
    // The text through its layout without the cursor's selection (selected syntax keeps its dim
    // or clear ink), the overlay over it, then the caret. The overlay draws the selection.
    QPainter painter(viewport());
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF dirty = QRectF(event->rect()).translated(scroll);
    // The layout and the overlay draw in document coordinates, so the painter is moved by the
    // scroll offset.
    painter.translate(-scroll);
    painter.setClipRect(dirty);
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = -1;
    context.clip = dirty;
    context.palette = palette();
    document()->documentLayout()->draw(&painter, context);

    recomputeLinkBadgeOverlayGeometry();
    const double fontSize = AppSettings::number(SettingsKey::editorFontSize, 0);
    const double iconSize = std::max(fontSize > 0 ? fontSize : 12.0, 10.0);
    m_overlay.draw(painter, dirty, iconSize, devicePixelRatioF());
    if (m_cursorStale) {
        m_cursorStale = false;
        if (viewport()->underMouse())
            updateCursor(documentPoint(viewport()->mapFromGlobal(QCursor::pos())), m_commandHeld);
    }
    paintDropCaret(painter);
    // cursorRect() is in viewport coordinates, so the shift is undone before the caret is drawn,
    // and the clip is set again in those coordinates.
    painter.resetTransform();
    painter.setClipRect(event->rect());

    const QTextCursor cursor = textCursor();
    if (!hasFocus() || isReadOnly() || cursor.hasSelection()) {
        m_drawnCaret = QRectF();
        return;
    }
    // Computed in the dark phase as well, since the blink timer repaints only this rectangle.
    m_drawnCaret = caretRect(QRectF(cursorRect(cursor)));
    if (m_caretOn)
        painter.fillRect(m_drawnCaret, palette().color(QPalette::Text));
}

// Refreshes the ink where it is held outside the formats, in the palette and the selection colour;
// the pass then recolours the styled text.
void MarkdownTextView::viewDidChangeEffectiveAppearance() {
    QPalette p = palette();
    p.setColor(QPalette::Text, editorTextColor());
    setPalette(p);
    QColor selection = editorTextColor();
    selection.setAlphaF(0.3f);
    noteSelectionColor = selection;
    applyMarkdownHighlighting();
}
