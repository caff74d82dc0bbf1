/*
 * Builds the contents of the rename, delete and all-Spaces popovers, with the buttons, labels and
 * rows they share, and implements the view operations behind them. Each builder returns a root
 * that owns its pieces; the handlers hold the view through a QPointer and ask it to close the
 * popover by setting its flag, instead of touching the window. While the delete confirmation is
 * shown, an application-wide key monitor is installed through the view, so Return and Escape work
 * wherever the focus is in the note's window. Both ways of deleting copy the callback, close the
 * confirmation and then run the copy.
 */
#include "noteview/NotePopovers.h"

#include "noteview/DisplayScale.h"
#include "noteview/FontWeight.h"
#include "noteview/NotePopover.h"
#include "noteview/StickyNoteView.h"
#include "platform/gui/SymbolIcon.h"
#include "store/TextFunctions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Replaces the colour's alpha; it does not scale the one it had.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// The colours are written with their alpha first, which the disabled state needs: the opaque red
// ff3b30 becomes #ffff3b30 as the fill and #80ff3b30 when disabled. Pressed divides the brightness
// by 1.2.
QString filledButtonSheet(const QColor& fill, const QColor& text) {
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                          " border-radius: 5px; padding: 3px 10px; }"
                          " QPushButton:pressed { background-color: %3; }"
                          " QPushButton:disabled { background-color: %4; }")
        .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb),
             fill.darker(120).name(QColor::HexArgb), withAlpha(fill, 0.5).name(QColor::HexArgb));
}

// Returns and keypad Enter delete, Escape cancels; every other key goes on as it came. Only
// keys aimed at the note's own window or at its confirmation count: a Return typed into another
// window of the app (the palette, Preferences) is that window's. (The confirmation itself
// closes when another window of the app becomes the focus window, as every popover does.)
class DeleteKeyMonitor : public QObject {
public:
    explicit DeleteKeyMonitor(StickyNoteView& view)
        : m_view(&view) {
        // A filter on the application sees the events of its other objects too, so eventFilter()
        // has to narrow them down itself.
        qApp->installEventFilter(this);
    }
    ~DeleteKeyMonitor() override { qApp->removeEventFilter(this); }

protected:
    // The tests run from cheap to costly, and the event type must come first: both types let
    // through carry a QKeyEvent, which makes the cast valid. Returning false passes the event on
    // untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !m_view)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
            return false;
        if (!isAimedAtNote(watched))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // No shortcut takes it; the key press that follows comes here.
            event->accept();
            return true;
        }
        StickyNoteView& view = *m_view;
        // Copied because it runs last, after the confirmation is closed and the monitor removed.
        // Nothing after it touches the view, so the callback may destroy the view.
        const std::function<void()> onDelete = view.callbacks().onDelete;
        view.setShowDeleteConfirm(false);
        // If closing has already hidden the content, its hideEvent() removed the monitor and this
        // call finds none.
        view.removeDeleteKeyMonitor(); // this monitor goes on a later turn
        if (key != Qt::Key_Escape && onDelete)
            onDelete();
        // The key is used up, so it reaches neither the editor nor a focused button.
        return true;
    }

private:
    // Null while no confirmation is open, which both callers allow for.
    QWidget* confirmation() const {
        return m_view->popover(NotePopoverKind::deleteConfirm).popover();
    }

    bool isNoteWindow(const QWindow* window) const {
        const QWidget* popover = confirmation();
        return window == m_view->window()->windowHandle() ||
               (popover && window == popover->windowHandle());
    }

    // Qt hands a key to the QWindow first and then to a widget in it, so the filter can meet
    // either kind of receiver. Any other object does not count as the note's.
    bool isAimedAtNote(QObject* receiver) const {
        if (const auto* widget = qobject_cast<QWidget*>(receiver)) {
            const QWidget* top = widget->window();
            return top == m_view->window() || (top && top == confirmation());
        }
        if (const auto* window = qobject_cast<QWindow*>(receiver))
            return isNoteWindow(window);
        return false;
    }

    // The monitor is deleted a turn after its removal and may outlast the view, hence the guarded
    // pointer.
    QPointer<StickyNoteView> m_view;
};

// The contents of a popover: a column of its pieces with the given padding and spacing.
std::unique_ptr<QWidget> column(int padding, int spacing, QVBoxLayout*& layout,
                                std::unique_ptr<QWidget> root = std::make_unique<QWidget>()) {
    // The caller gets the layout through the reference and the root as the result; the layout
    // pointer is good for as long as the root lives.
    layout = new QVBoxLayout(root.get()); // owned by the root
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    return root;
}

// Starts a row with a stretch at its left. The caller adds its pieces and then calls finishRow(),
// whose second stretch balances the first; without it the pieces would sit at the right end.
QHBoxLayout* centredRow(QVBoxLayout* column, int spacing) {
    auto* row = new QHBoxLayout(); // owned by the column
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addStretch();
    column->addLayout(row);
    return row;
}

void finishRow(QHBoxLayout* row) {
    row->addStretch();
}

// The rename field: it takes the focus when its popover opens, with its text selected.
class RenameField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void showEvent(QShowEvent* event) override {
        QLineEdit::showEvent(event);
        // Done on showing and not on construction, when the field already holds the current name:
        // the first key typed replaces it.
        setFocus(Qt::PopupFocusReason);
        selectAll();
    }
};

// The delete confirmation's content: the view's key monitor lives while it is on screen.
class DeleteConfirmContent : public QWidget {
public:
    explicit DeleteConfirmContent(StickyNoteView& view)
        : m_view(&view) {}
    // Once destruction reaches the base class, the hideEvent() below is no longer called, so the
    // monitor is removed here as well. A second removal does nothing.
    ~DeleteConfirmContent() override {
        if (m_view)
            m_view->removeDeleteKeyMonitor();
    }

protected:
    // Tied to showing and not to construction, so content that is built but not yet on screen
    // takes no keys.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (m_view)
            m_view->installDeleteKeyMonitor();
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        if (m_view)
            m_view->removeDeleteKeyMonitor();
    }

private:
    QPointer<StickyNoteView> m_view;
};

QString deleteQuestion(const QString& title) {
    return QStringLiteral("Delete ") + u'"' + displayableNoteTitle(title) + u'"' + u'?';
}

// The question on one line, or for a long title wrapped at a fixed width, so that the popover
// never grows past the screen and its height holds every line.
void setQuestion(QLabel& label, const QString& title) {
    constexpr int widest = 320;
    const QString text = deleteQuestion(title);
    label.setText(text);
    // Measured in the label's own font, which must therefore be set before this is called. A text
    // exactly 320 wide stays on one line, one of 321 wraps.
    const bool wraps = label.fontMetrics().horizontalAdvance(text) > widest;
    label.setWordWrap(wraps);
    if (wraps) {
        label.setFixedWidth(widest);
    } else {
        // A former long title may have left the width fixed at 320, which sets both limits; both
        // are lifted again when the new title is short.
        label.setMinimumWidth(0);
        label.setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Makes the layouts around the label ask for its size again, so an open popover follows a
    // changed title.
    label.updateGeometry();
}

// A symbol in the primary colour, drawn at the widget's pixel ratio.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(QString symbol, int pointSize, QWidget* parent)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
        , m_pointSize(pointSize) {
        // One point of room on each side: a 12-point symbol gets a 14 × 14 widget and is drawn at
        // (1, 1).
        setFixedSize(pointSize + 2, pointSize + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The pixmap is requested for the painter's scale and then mapped whole onto the rectangle
        // in points, so its pixel size does not change the size drawn. The colour is read at each
        // paint and so follows the palette.
        const QPixmap glyph = SymbolIcon::pixmap(
            m_symbol, m_pointSize, palette().color(QPalette::WindowText), displayScale(painter));
        if (!glyph.isNull())
            painter.drawPixmap(QRectF(1, 1, m_pointSize, m_pointSize), glyph, QRectF(glyph.rect()));
    }

private:
    QString m_symbol;
    int m_pointSize;
};

} // namespace

namespace NotePopovers {

// The parent owns the button. It takes the focus by Tab and not by a click, so clicking leaves the
// focus where it was.
QPushButton* button(const QString& text, ButtonStyle style, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(systemFont(11));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    const QPalette palette = b->palette();
    switch (style) {
    case ButtonStyle::plain:
        break;
    case ButtonStyle::prominent:
        // The palette's colours are written into the sheet as text at this moment. The destructive
        // style below uses a fixed red and white whatever the palette.
        b->setStyleSheet(filledButtonSheet(palette.color(QPalette::Highlight),
                                           palette.color(QPalette::HighlightedText)));
        break;
    case ButtonStyle::destructive:
        b->setStyleSheet(filledButtonSheet(QColor(0xff, 0x3b, 0x30), Qt::white));
        break;
    }
    return b;
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent,
              bool secondary) {
    auto* l = new QLabel(parent);
    // Titles are typed by the user: as plain text, one that looks like markup shows its characters
    // as they are.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(systemFont(pixelSize, weight));
    if (secondary) {
        QPalette p = l->palette();
        // Secondary text borrows the placeholder colour. The change is made to the label's own
        // palette and leaves the parent's alone.
        p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
        l->setPalette(p);
    }
    return l;
}

// The field and the view's rename text run together: the field starts from it and writes every
// edit back, because performRename() reads the view's copy and not the field.
std::unique_ptr<QWidget> rename(StickyNoteView& view) {
    QVBoxLayout* layout = nullptr;
    std::unique_ptr<QWidget> root = column(12, 8, layout);
    root->setObjectName(QStringLiteral("renamePopover"));
    QPointer<StickyNoteView> v(&view);

    layout->addWidget(label(QStringLiteral("Rename Note"), 12, QFont::Medium, root.get()), 0,
                      Qt::AlignHCenter);
    auto* field = new RenameField(root.get());
    field->setPlaceholderText(QStringLiteral("Note name"));
    field->setFixedWidth(200);
    // Set before the connection below, so filling the field is not reported as an edit.
    field->setText(view.renameText());
    // With the root as context, the connections end when the popover's content is destroyed.
    QObject::connect(field, &QLineEdit::textChanged, root.get(), [v](const QString& text) {
        if (v)
            v->setRenameText(text);
    });
    // Return in the field and the Rename button take the same path.
    QObject::connect(field, &QLineEdit::returnPressed, root.get(), [v] {
        if (v)
            v->performRename();
    });
    layout->addWidget(field, 0, Qt::AlignHCenter);

    QHBoxLayout* buttons = centredRow(layout, 6);
    QPushButton* cancel = button(QStringLiteral("Cancel"), ButtonStyle::plain, root.get());
    QObject::connect(cancel, &QPushButton::clicked, root.get(), [v] {
        if (v)
            v->setRenaming(false);
    });
    QPushButton* confirm = button(QStringLiteral("Rename"), ButtonStyle::prominent, root.get());
    QObject::connect(confirm, &QPushButton::clicked, root.get(), [v] {
        if (v)
            v->performRename();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    finishRow(buttons);
    return root;
}

// The root is a DeleteConfirmContent, so showing and hiding it switches the key monitor. The
// buttons serve the pointer and Tab, the monitor Return and Escape.
std::unique_ptr<QWidget> deleteConfirm(StickyNoteView& view) {
    QVBoxLayout* layout = nullptr;
    std::unique_ptr<QWidget> root =
        column(14, 10, layout, std::make_unique<DeleteConfirmContent>(view));
    root->setObjectName(QStringLiteral("deleteConfirmPopover"));
    QPointer<StickyNoteView> v(&view);

    // Created empty because setQuestion() measures with the font that label() sets.
    QLabel* question = label(QString(), 12, QFont::Medium, root.get());
    question->setAlignment(Qt::AlignHCenter);
    setQuestion(*question, view.viewModel().title());
    // The note may be renamed while the question is open; the text and its wrapping are then
    // worked out anew.
    QObject::connect(&view.viewModel(), &NoteViewModel::titleChanged, question, [v, question] {
        if (v)
            setQuestion(*question, v->viewModel().title());
    });
    layout->addWidget(question, 0, Qt::AlignHCenter);
    layout->addWidget(label(QStringLiteral("The note will be moved to Trash."), 11, QFont::Normal,
                            root.get(), true),
                      0, Qt::AlignHCenter);

    QHBoxLayout* buttons = centredRow(layout, 8);
    QPushButton* cancel = button(QStringLiteral("Cancel"), ButtonStyle::plain, root.get());
    QObject::connect(cancel, &QPushButton::clicked, root.get(), [v] {
        if (v)
            v->setShowDeleteConfirm(false);
    });
    QPushButton* remove = button(QStringLiteral("Delete"), ButtonStyle::destructive, root.get());
    QObject::connect(remove, &QPushButton::clicked, root.get(), [v] {
        if (!v)
            return;
        // The same order as in the key monitor: copy, close, then delete, with no use of the view
        // afterwards.
        const std::function<void()> onDelete = v->callbacks().onDelete;
        v->setShowDeleteConfirm(false);
        if (onDelete)
            onDelete();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    finishRow(buttons);
    return root;
}

std::unique_ptr<QWidget> allSpaces(StickyNoteView& view) {
    QVBoxLayout* layout = nullptr;
    std::unique_ptr<QWidget> root = column(14, 10, layout);
    root->setObjectName(QStringLiteral("allSpacesPopover"));
    // With 14 of padding on each side, 192 points are left, and the wrapped text below gets its
    // lines from that width.
    root->setFixedWidth(220);
    QPointer<StickyNoteView> v(&view);

    QHBoxLayout* heading = centredRow(layout, 6);
    heading->addWidget(new SymbolLabel(QStringLiteral("square.on.square"), 12, root.get()));
    heading->addWidget(
        label(QStringLiteral("Visible on all Spaces"), 12, QFont::Medium, root.get()));
    finishRow(heading);

    QLabel* text = label(QStringLiteral("This note follows you when you switch Spaces."), 11,
                         QFont::Normal, root.get(), true);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);

    QPushButton* current =
        button(QStringLiteral("Show on Current Space Only"), ButtonStyle::prominent, root.get());
    QObject::connect(current, &QPushButton::clicked, root.get(), [v] {
        if (!v)
            return;
        if (v->callbacks().onSpacesChanged)
            v->callbacks().onSpacesChanged(false);
        // Tested again because the callback just run may have destroyed the view.
        if (v)
            v->setShowAllSpacesPopover(false);
    });
    layout->addWidget(current, 0, Qt::AlignHCenter);
    return root;
}

} // namespace NotePopovers

// ---- The view's operations behind the popovers ----

void StickyNoteView::performRename() {
    // Taken before the popover closes. "  Plans " gives "Plans"; a name of spaces gives an empty
    // one, which closes the popover and keeps the old title.
    const QString name = m_renameText.trimmed();
    setRenaming(false);
    if (name.isEmpty())
        return;
    // Reached just when a rename goes ahead; after a blank name a pending save stays scheduled.
    cancelDebouncedSave();
    if (m_callbacks.onRename)
        m_callbacks.onRename(name);
}

// Safe to call twice: a second monitor would handle the same key again, so an existing one is
// kept.
void StickyNoteView::installDeleteKeyMonitor() {
    if (deleteKeyMonitor)
        return;
    deleteKeyMonitor = std::make_unique<DeleteKeyMonitor>(*this);
}

// Called from the content's hiding and destruction and from the monitor itself, in varying order;
// whichever comes first does the work. Releasing the pointer at once lets a new monitor be
// installed before the old one is deleted.
void StickyNoteView::removeDeleteKeyMonitor() {
    if (!deleteKeyMonitor)
        return;
    // The monitor may be the caller (a key it handles closes the confirmation): it stops at
    // once and goes on a later turn.
    QObject* monitor = deleteKeyMonitor.release();
    // The monitor's destructor does this again, which is harmless; done here, it gets no more keys
    // while it waits to be deleted.
    qApp->removeEventFilter(monitor);
    monitor->deleteLater();
}
