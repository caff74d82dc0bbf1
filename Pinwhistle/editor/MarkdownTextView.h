#pragma once

#include "editor/EditingCommands.h"
#include "editor/HexColorDetector.h"
#include "editor/LinkBadgeOverlay.h"
#include "editor/MarkdownStyler.h"
#include "editor/TextRange.h"
#include "editor/TextUndoStack.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "store/NoteColor.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QRectF>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CodeFormatToolbarPopup;
class FormatToolbarChrome;
class FormatToolbarPopup;
class QAction;
class QMenu;
class QTextBlock;
class Sound;
class SoundPlayer;

// The text area of a note: the note's Markdown kept as plain text and styled in place. The
// text is held unit for unit (no-break spaces, line separators and line endings as written),
// so that positions are UTF-16 offsets of the note text.
//
// Styling writes layout formats and block formats only; neither is an edit. The view keeps its
// own undo history of text edits (the document's is off), so a restyle never becomes an undo
// step, and every edit of the text (typing, paste, undo) is reported once by textDidChange().
class MarkdownTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit MarkdownTextView(QWidget* parent = nullptr);
    ~MarkdownTextView() override;

    // The fill of the selection drawn by the overlay; the host sets the ink at alpha 0.3.
    QColor noteSelectionColor = QColor::fromRgbF(1, 1, 1, 0.25);
    NoteColor noteColorRef = NoteColor::yellow;
    double noteOpacityRef = 0.85;
    // The last ink answer given with hysteresis by the host's update pass.
    std::optional<bool> lastTextColorIsLight;
    // Whether a linked path is a folder, for the link badges; emptied on every text change.
    QHash<QString, bool> fileDirCache;
    std::function<void(const QString&)> onScrollBounce;
    double lastScrollBounceTime = 0; // seconds on a monotonic clock
    std::function<void()> onRequestDelete;
    // The caret line start and caret location seen by the last styling pass or selection
    // refresh, whichever ran last.
    qsizetype lastCaretLineStart = -1;
    qsizetype lastCaretLocation = -1;

    // The note text.
    const QString& text() const { return m_text; }
    // Replaces the whole text from outside: not an edit, not undoable, and the history ends.
    void setText(const QString& note);
    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);

    // The ink: white, or black at alpha 0.85, as the note colour and opacity ask.
    QColor editorTextColor() const;
    QColor dimColor() const;
    // Whether the text is short enough to be styled, and the colours of dimmed and hidden
    // syntax.
    bool rendersMarkdown() const { return m_text.size() <= MarkdownStyler::styledLengthLimit; }
    QColor editorDimColor() const { return dimColor(); }
    QColor editorHiddenColor() const { return QColor(Qt::transparent); }

    // Brings the styling up to date with the text, the caret and the settings: the result is
    // the whole-text pass; only the lines a change can affect are restyled.
    void applyMarkdownHighlighting();
    // Hides the brackets of task markers unless the caret is between them.
    void applyLinkUrlVisibility();
    std::optional<QRectF> currentParagraphBand() const;
    void refreshForSelectionChange();
    void updateCurrentLineHighlight();
    void updateSelectionOverlay();
    void selectionNeedsRedraw();
    // Changes "editorFontSize" by `step` within 10...18 and posts "EditorFontChanged".
    void adjustEditorFontSize(double step);
    // The caret is drawn from the font's ascender to its descender on the caret's line, not
    // over the whole line with its spacing: 2 points wide, 1.5 on a display of scale 2 or more,
    // its edges on whole device pixels. `proposed` is the text system's caret rectangle.
    QRectF caretRect(const QRectF& proposed) const;
    std::optional<double> caretBaseline(const QRectF& proposed, const QFont& font) const;
    // The appearance (light or dark) changed: the ink follows.
    void viewDidChangeEffectiveAppearance();

    // ---- Editing commands. Each is one step of the view's own history, never merged with
    // typing, and reaches the binding once; a read-only view changes nothing.

    // Wraps the selection in a delimiter ("**", "*", "`", "~~") or takes it away.
    void wrapSelection(const QString& delimiter);
    void insertLink();
    // "- " or "- [ ] " on every line of the selection, or off.
    void toggleListPrefix(const QString& prefix);
    void cycleHeading();
    // Checks or unchecks the task marker at a click's character location; true when it did.
    bool toggleCheckbox(qsizetype location);
    // Opens a link with the opener, or plays the pop sound and explains why it cannot.
    void openLink(const QUrl& url);
    // Return on a list line; false when Return is an ordinary key.
    bool handleAutoList();
    // Tab and Shift-Tab on list lines; false when Tab is an ordinary key.
    bool indentSelectedLines(bool outdent);
    void toggleCommentInSelection();
    void indentSelectionInCodeBlock();
    void outdentSelectionInCodeBlock();
    // Pastes the clipboard's plain text with quote bars taken away.
    void pasteAsPlainText();

    // Opens a URL; false when the open failed. The desktop's handler unless a test sets one.
    std::function<bool(const QUrl&)> linkOpener;
    // The sound of a link that cannot be opened: "pop.wav", loaded once on first use through
    // the sound player; none when it does not ship.
    static Sound* popSound();
    // The player popSound() loads from (the system's by default; tests give a fake). Loading
    // happens again at the next use.
    static void setSoundPlayer(SoundPlayer* player);
    // The alert of the last link that could not be opened, while it is shown, and the question
    // asked before a link that is no web or mail address opens.
    QMessageBox* linkAlert() const { return m_linkAlert; }
    QMessageBox* linkQuestion() const { return m_linkQuestion; }

    // Fades and flashes run on this clock (the system's unless a test sets one).
    void setClock(Clock& clock) { m_clock = &clock; }
    Clock& clock() const { return *m_clock; }

    // ---- Format toolbars: created on first use, then only moved, shown and hidden.
    FormatToolbarPopup* formatToolbar() const { return m_formatToolbar; }
    CodeFormatToolbarPopup* codeToolbar() const { return m_codeToolbar; }
    // After every settled selection change: the code toolbar for a selection that touches a
    // fenced block, else the Markdown toolbar; none for a caret or with "showFormatToolbar"
    // off.
    void updateFormatToolbar();
    void presentMarkdownToolbar(TextRange selection);
    void presentCodeToolbar(TextRange selection);
    void positionToolbar(FormatToolbarChrome* toolbar, TextRange selection);
    void fadeOutToolbar(FormatToolbarChrome* toolbar);
    void hideFormatToolbar();
    // A toolbar's pill in document coordinates, which are the text view's own: the root
    // frame's margins are the container inset plus the line fragment padding.
    QRectF toolbarRect(const FormatToolbarChrome& toolbar) const;
    // The bounding rectangle of the characters of a range, in document coordinates.
    QRectF boundingRect(TextRange range) const;

    // The label of a dropped calendar item (an iCalendar URL or file), from the file or the
    // drag's text; none for anything else.
    static std::optional<QString> calendarLabel(const QUrl& url,
                                                const std::optional<QString>& pasteboardText);

    // ---- The overlay: what is painted over the text, in document coordinates.
    const LinkBadgeOverlay& badgeOverlay() const { return m_overlay; }
    // Refills the overlay's geometry for the text near the visible part, the caret and the
    // scroll position; runs at the start of every paint.
    virtual void recomputeLinkBadgeOverlayGeometry();
    // The geometry again, a repaint, and the cursor under a mouse that stands still.
    void updateLinkBadgeOverlay();
    // The lines the geometry pass looks at: the visible part and one height above and below.
    TextRange overlayCharacterScope() const;
    // The swatch whose colour cell holds a point (document coordinates).
    std::optional<ColorSwatchBlock> colorSwatch(const QPointF& point) const;
    // "Copy Hex", "Copy RGB", "Copy HSL" and "Copy SwiftUI Color" for a swatch; each item's
    // text is its label, three spaces and the value it copies.
    std::unique_ptr<QMenu> colorMenu(const ColorSwatchBlock& swatch);
    // A colour menu item chosen: its text onto the clipboard, and the swatch's flash.
    void copyColorFormat(QAction* item);
    // The confirmation flash of a copy button or swatch cell.
    void flashCopyButton(const QRectF& rect);
    // Document coordinates of a point of the viewport.
    QPointF documentPoint(const QPointF& viewportPoint) const;

    // What the overlay draws of the host: the current-line band and the selection.
    std::optional<QRectF> currentLineRect() const { return m_overlay.currentLineRect; }
    const std::vector<QRectF>& selectionRects() const { return m_overlay.selectionRects; }
    QColor selectionColor() const { return m_overlay.selectionColor; }

    // Text container inset (points) and line fragment padding of the text layout.
    static constexpr double insetWidth = 8;
    static constexpr double insetHeight = 10;
    static constexpr double lineFragmentPadding = 5;

    void undo();
    void redo();
    const TextUndoStack& undoHistory() const { return m_undo; }

    // Inspection for tests and benchmarks: the styles a block was given by the last pass, and
    // how many lines that pass styled.
    struct BlockStyle {
        std::vector<MarkdownStyler::Run> runs;
        std::vector<TextRange> taskBrackets;
        std::optional<QString> hangingIndentPrefix;
        bool styled = false;
    };
    BlockStyle blockStyle(int blockNumber) const;
    int linesStyledByLastPass() const { return m_linesStyled; }
    // The engine settings of the last pass.
    MarkdownStyler::Settings styleSettings() const { return m_settings; }
    // The format the styling gives one character: the layout format over the document's.
    QTextCharFormat formatAt(qsizetype position) const;

signals:
    // The text changed through an edit of this view (never through setText).
    void textDidChange();
    void selectionDidChange();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Applies a command's edit as one step of the history; false when the view is read-only.
    bool applyEdit(const EditingCommands::Edit& edit);
    static bool isShortcut(const QKeyEvent& event);
    bool runShortcut(QKeyEvent* event);
    // What an insertion of clipboard or drag data is: QTextEdit sends every one through
    // insertFromMimeData().
    enum class MimeInsertion { paste, plainPaste, drop };
    void pastePlainText(const QMimeData& source);
    void insertPaste(QString text);
    void insertAt(qsizetype position, const QString& text);
    static std::optional<QString> droppedText(const QMimeData& source);
    void showCannotOpen(const QUrl& url, bool failed);
    void askToOpen(const QUrl& url);
    bool openWithOpener(const QUrl& url);
    // The click rules of the overlay; true when the click was taken.
    bool handleOverlayClick(const QMouseEvent& event);
    void updateHover(const QPointF& point);
    void updateCursor(const QPointF& point, bool command);
    // The badge under a point: the first rectangle holding it that has an entry in `list`.
    template<typename List>
    std::optional<std::size_t> badgeAt(const QPointF& point, const List& list) const;
    void paintDropCaret(QPainter& painter);
    template<typename Toolbar>
    void presentToolbar(Toolbar*& toolbar, FormatToolbarChrome* other, TextRange selection);
    // Rectangles of the laid-out lines a range covers, in document coordinates.
    std::vector<QRectF> rangeRects(qsizetype from, qsizetype to) const;

    struct Environment {
        QString editorFont;
        QString codeFont;
        int bodySize = 12;
        double lineSpacing = 4;
        QColor ink;
        bool operator==(const Environment&) const = default;
    };
    Environment readEnvironment() const;
    void installEnvironment(const Environment& environment);
    QTextCharFormat formatFor(const MarkdownStyler::CharStyle& style);

    void onContentsChange(int position, int removed, int added);
    void onContentsChanged();
    void onCursorMoved();
    void markDirty(qsizetype from, qsizetype to);
    void shiftTracked(qsizetype position, qsizetype removed, qsizetype added);

    MarkdownStyler::LineState beginStateOf(const QTextBlock& block) const;
    // Styles from `block` on; stops past `until` once a line ends in the state it had before
    // (and, when `wholeFence`, outside any fence).
    void restyle(QTextBlock block, qsizetype until, bool wholeFence,
                 MarkdownStyler::PassContext& pass);
    void applyLine(const QTextBlock& block, qsizetype position,
                   const MarkdownStyler::LineStyle& style, qsizetype caret);
    // The block's layout formats from its stored styles, with the task brackets hidden unless
    // `caret` is between them.
    void applyLayoutFormats(const QTextBlock& block, qsizetype position, qsizetype caret);
    void applyBlockFormat(const QTextBlock& block, const std::optional<QString>& prefix);
    void clearStyling();
    // A pass's document writes: one edit block for the block formats, one relayout notice for
    // the layout formats, and none of it taken for an edit.
    void beginStyling();
    void endStyling();
    void markRelayout(qsizetype from, qsizetype to);
    void applyHistory(const TextEdit& edit, bool undoing);
    QTextCursor rangeCursor(qsizetype from, qsizetype to) const;

    QString m_text; // the note text: the document's text in note form
    TextUndoStack m_undo;
    // Guards: our own document writes are not edits, and history replays are not recorded.
    bool m_loading = false;
    bool m_formatting = false;
    bool m_replaying = false;
    bool m_editPending = false;
    qsizetype m_knownCaret = 0;
    qsizetype m_caretAfterEdit = -1;
    std::pair<int, int> m_lastSelection{-1, -1};
    bool m_dragSelecting = false; // a mouse drag is still selecting

    // Styling state. The dirty span and the last fence are kept in current positions.
    std::optional<Environment> m_environment;
    bool m_fullRestyle = true;
    bool m_styledMode = true;
    qsizetype m_dirtyFrom = -1;
    qsizetype m_dirtyTo = -1;
    qsizetype m_lastFence = -1;
    QTextCursor m_styledCaret;  // where the caret was when the lines around it were styled
    QTextCursor m_bracketCaret; // where the caret was when task brackets were last hidden
    int m_linesStyled = 0;
    QTextCursor m_batch;
    qsizetype m_relayoutFrom = -1;
    qsizetype m_relayoutTo = -1;
    static constexpr qsizetype lazyRelayoutThreshold = 20000;
    MarkdownStyler::Settings m_settings;
    QFont m_fonts[7];
    std::map<int, QFont> m_headingFonts;
    QHash<quint64, QTextCharFormat> m_formatCache;
    quint64 m_environmentGeneration = 1; // formats made in another generation are stale
    std::optional<QFontMetricsF> m_bodyMetrics;

    LinkBadgeOverlay m_overlay;
    // What the geometry pass reads of the whole text, kept until the text changes.
    struct WholeTextScan {
        struct Fence {
            TextRange range;
            QString content;
        };
        quint64 generation = 0;
        std::vector<Fence> fences;
        std::vector<TextRange> bareAddresses;
        std::vector<HexColorDetector::Match> hexes;
    };
    const WholeTextScan& wholeTextScan();
    WholeTextScan m_scan;
    quint64 m_textGeneration = 1; // moves on with every change of the text
    bool m_commandHeld = false;
    bool m_overlayStale = true; // the text, caret or layout changed since the last geometry pass
    bool m_cursorStale = false; // what lies under a mouse that stands still may have changed
    void ensureOverlayGeometry();
    int m_dropCaret = -1;      // where a drag over the text would drop, while it does
    QTimer* m_blink = nullptr; // child of this view
    bool m_caretOn = true;
    QRectF m_drawnCaret;
    void restartBlink();
    NotificationCenter::Token m_fontObserver;

    Clock* m_clock = &Clock::system();
    MimeInsertion m_insertion = MimeInsertion::paste;
    QPointer<QMessageBox> m_linkAlert;
    QPointer<QMessageBox> m_linkQuestion;
    FormatToolbarPopup* m_formatToolbar = nullptr;   // child of the viewport
    CodeFormatToolbarPopup* m_codeToolbar = nullptr; // child of the viewport
};
