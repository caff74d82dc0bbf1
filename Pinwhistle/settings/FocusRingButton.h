#pragma once

#include <QAbstractButton>
#include <QFocusEvent>

// A painted button that shows its focus ring only when the keyboard brought the focus there,
// as the desktop's own buttons do: a window opening with the focus on it shows none.
class FocusRingButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

    void focusInEvent(QFocusEvent* event) override {
        const Qt::FocusReason reason = event->reason();
        m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                          reason == Qt::ShortcutFocusReason;
        QAbstractButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        m_keyboardFocus = false;
        QAbstractButton::focusOutEvent(event);
    }

private:
    bool m_keyboardFocus = false;
};
