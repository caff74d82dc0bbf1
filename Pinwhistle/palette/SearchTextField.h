#pragma once

#include <QLineEdit>

#include <functional>

// The palette's one-line query field. It shows the model's query and writes every edit back
// whole (onTextChanged), tints its text, caret and placeholder with the ink of the accent
// band, keeps the keyboard focus, and turns the palette's keys into callbacks. Keys are told
// by their position (the Mac key code of the key pressed, Command being the Ctrl key):
//
//   Down, Up, Return (and keypad Enter), Escape, Tab (and Shift-Tab): any modifiers;
//   Command-Delete without Shift, in browse mode: onDelete;
//   Delete without Command on an empty field, in browse mode: onExitBrowseMode;
//   Command-Z without Shift, in browse mode: onUndo;
//   Command-= alone or with Shift: onZoom(1); Command-minus alone: onZoom(-1); Command-0
//   alone: onZoom(0), "alone" meaning no Shift, Control, Option, Caps Lock or keypad;
//
// and every other key is the line edit's own (typing, caret moves, its undo, deleting a word).
// The field knows nothing of the model: the palette view connects the callbacks.
class SearchTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchTextField(QWidget* parent = nullptr);

    // The view's values, applied on every update of the view: the ink of the current accent,
    // the font size, the query (left alone when equal, so the caret and the undo history stay
    // while the user types), the placeholder; then the field asks for the focus.
    void updateValues(const QString& text, bool isBrowseMode, const QString& placeholder,
                      double fontSize);

    bool isBrowseMode() const { return m_isBrowseMode; }
    double fontSize() const { return m_fontSize; }
    QColor ink() const;
    QColor placeholderColor() const;

    std::function<void(const QString&)> onTextChanged;
    std::function<void()> onArrowDown;
    std::function<void()> onArrowUp;
    std::function<void()> onEscape;
    std::function<void()> onSubmit;
    std::function<void()> onDelete;
    std::function<void()> onUndo;
    std::function<void()> onExitBrowseMode;
    std::function<void()> onToggleBrowseMode;
    std::function<void(int)> onZoom;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Handles a key of the table; false for the line edit's keys.
    bool handleKey(QKeyEvent* event);
    void applyBandInk();
    void requestFocus();

    bool m_isBrowseMode = false;
    double m_fontSize = 0;
};
