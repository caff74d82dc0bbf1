/*
 * Sorts incoming keys between the palette and the ordinary line edit. Both event() and
 * keyPressEvent() pass a key to handleKey(), which looks up its action from the key, the browse
 * mode flag and whether the text is empty, then runs the matching callback. Keys without an action
 * fall through to QLineEdit. Values come the other way through updateValues(), which stores the
 * browse mode that later key lookups depend on.
 */
#include "palette/SearchTextField.h"

#include "editor/NoteFont.h"
#include "palette/PaletteInk.h"
#include "palette/PaletteKeys.h"

#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QTimer>

namespace {

// Calling an empty std::function throws, so a callback nobody has connected is skipped.
void call(const std::function<void()>& callback) {
    if (callback)
        callback();
}

} // namespace

SearchTextField::SearchTextField(QWidget* parent)
    : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Search notes"));
    // The query is one line; a pasted line break would end up in a note's title.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onTextChanged)
            onTextChanged(text);
    });
    applyBandInk();
}

QColor SearchTextField::ink() const {
    return palette().color(QPalette::Text);
}

QColor SearchTextField::placeholderColor() const {
    return palette().color(QPalette::PlaceholderText);
}

void SearchTextField::updateValues(const QString& text, bool isBrowseMode,
                                   const QString& placeholder, double fontSize) {
    m_isBrowseMode = isBrowseMode;
    applyBandInk();
    // m_fontSize starts at 0, so the first update with a real size sets the font; later updates
    // with the same size leave it alone.
    if (fontSize != m_fontSize) {
        m_fontSize = fontSize;
        setFont(NoteFont::nsFont(QStringLiteral("System"), fontSize, QFont::Normal));
    }
    // setText does not emit textEdited, so a query written here is not sent back through
    // onTextChanged.
    if (this->text() != text)
        setText(text);
    if (placeholderText() != placeholder)
        setPlaceholderText(placeholder);
    requestFocus();
}

void SearchTextField::applyBandInk() {
    const QColor inkColor = PaletteInk::bandInk(paletteAccent());
    QColor placeholder = inkColor;
    placeholder.setAlphaF(0.55f);
    QPalette p = palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Text, inkColor);
        p.setColor(group, QPalette::PlaceholderText, placeholder);
        p.setColor(group, QPalette::Base, Qt::transparent);
    }
    // The comparison keeps an unchanged palette from causing another palette change event on every
    // update.
    if (p != palette())
        setPalette(p);
}

void SearchTextField::requestFocus() {
    // Runs on the next turn of the event loop, so visibility and focus are judged after the
    // current change has finished. With this as context the call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        QWidget* top = window();
        if (top && top->isVisible() && top->focusWidget() != this)
            setFocus(Qt::OtherFocusReason);
    });
}

bool SearchTextField::event(QEvent* event) {
    // Tab and Shift-Tab never reach keyPressEvent otherwise: the focus chain takes them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (handleKey(key))
                return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The table's combinations belong to the field, not to any shortcut of the app.
        auto* key = static_cast<QKeyEvent*>(event);
        const PaletteKeys::Press press = PaletteKeys::pressOf(*key);
        if (PaletteKeys::action(press, m_isBrowseMode, text().isEmpty()) !=
            PaletteKeys::Action::none) {
            // Accepting the override makes Qt deliver the combination as an ordinary key press,
            // which then reaches handleKey.
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void SearchTextField::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event))
        return;
    QLineEdit::keyPressEvent(event);
}

bool SearchTextField::handleKey(QKeyEvent* event) {
    using PaletteKeys::Action;
    const Action action =
        PaletteKeys::action(PaletteKeys::pressOf(*event), m_isBrowseMode, text().isEmpty());
    // The callbacks may hide the palette or change the query; the field may go with them.
    const QPointer<SearchTextField> alive(this);
    switch (action) {
    case Action::none:
        // False tells both callers to let QLineEdit have the key.
        return false;
    case Action::arrowDown:
        call(onArrowDown);
        break;
    case Action::arrowUp:
        call(onArrowUp);
        break;
    case Action::submit:
        call(onSubmit);
        break;
    case Action::escape:
        call(onEscape);
        break;
    case Action::toggleBrowseMode:
        call(onToggleBrowseMode);
        break;
    case Action::deleteNote:
        call(onDelete);
        break;
    case Action::exitBrowseMode:
        call(onExitBrowseMode);
        break;
    case Action::undo:
        call(onUndo);
        break;
    case Action::zoomIn:
    case Action::zoomOut:
    case Action::zoomReset:
        // The direction is 1 for in, -1 for out and 0 for reset.
        if (onZoom)
            onZoom(action == Action::zoomIn ? 1 : action == Action::zoomOut ? -1 : 0);
        break;
    }
    // If the callback destroyed the field the event is left untouched, but the key still counts as
    // handled, so neither caller goes on to use the field.
    if (alive)
        event->accept();
    return true;
}
