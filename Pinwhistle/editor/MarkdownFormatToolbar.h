#pragma once

#include "platform/Clock.h"
#include "store/NoteColor.h"

#include <QAbstractButton>
#include <QColor>
#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class MarkdownTextView;
class ToolbarBlockButton;

// The look the two floating format toolbars share: a pill of square buttons on a fill of the
// note colour, tinted with the note's ink, with a hand-painted shadow. It is a child of the
// text view's viewport, so it scrolls with the text, and it never takes the keyboard focus:
// a click keeps the text's focus and selection. It fades in and out by a painted opacity that
// its buttons paint with too.
class FormatToolbarChrome : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString symbol;  // the symbol's name
        QString tooltip; // also the button's accessible name
        std::function<void()> action;
    };

    static constexpr int blockSize = 28;
    // Room around the pill for its shadow; the widget is the pill grown by it.
    static constexpr int shadowMargin = 3;

    FormatToolbarChrome(std::vector<Item> items, Clock& clock, QWidget* parent = nullptr);
    ~FormatToolbarChrome() override;

    const std::vector<ToolbarBlockButton*>& blocks() const { return m_blocks; }
    // The hairline separators before every button but the first, in the pill's coordinates.
    const std::vector<QRectF>& separators() const { return m_separators; }
    NoteColor noteColor = NoteColor::yellow;

    // Re-tints everything from `noteColor` and the device pixel ratio.
    void applyAppearance();

    // The pill's size: one block per item by one block.
    QSize pillSize() const;
    // The pill's top-left corner in the parent's coordinates.
    QPoint pillPosition() const;
    void movePillTo(QPoint topLeft);

    QColor ink() const { return m_ink; }
    QColor surfaceColor() const { return m_surface; }
    QColor borderColor() const { return m_border; }
    double hairline() const { return m_hairline; }

    // The painted opacity, 0 to 1.
    double opacity() const { return m_opacity; }
    bool isFadingIn() const { return m_fading && m_fadeTarget > 0; }
    bool isFadingOut() const { return m_fading && m_fadeTarget == 0; }
    // Animates the opacity from where it is; Reduce Motion sets it at once. `done` runs when
    // the fade ends, not when another fade replaces it.
    void fadeTo(double target, Clock::Milliseconds duration, QEasingCurve::Type curve,
                std::function<void()> done = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void step();

    Clock& m_clock;
    std::vector<ToolbarBlockButton*> m_blocks; // children
    std::vector<QRectF> m_separators;
    QColor m_ink;
    QColor m_surface;
    QColor m_border;
    double m_hairline = 1;

    double m_opacity = 1;
    double m_fadeFrom = 1;
    double m_fadeTarget = 1;
    double m_fadeStart = 0;
    double m_fadeSeconds = 0;
    QEasingCurve m_curve;
    std::function<void()> m_fadeDone;
    bool m_fading = false;
    std::unique_ptr<Clock::Timer> m_frames; // steps a fade
};

// One square button of a toolbar: its symbol in the toolbar's ink, filled with the ink at 8 %
// while hovered and 16 % while the mouse is held on it. Releasing outside runs nothing.
class ToolbarBlockButton : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarBlockButton(QString symbol, FormatToolbarChrome* chrome);

    QString symbol() const { return m_symbol; }
    QColor ink = Qt::black;
    bool isHovered = false;
    bool isPressed = false;
    // The fill the button shows now.
    QColor fillColor() const;
    void refreshFill() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_symbol;
    FormatToolbarChrome* m_chrome;
};

// The Markdown toolbar: heading, bold, italic, strikethrough, code, link, list and task.
class FormatToolbarPopup : public FormatToolbarChrome {
    Q_OBJECT
public:
    FormatToolbarPopup(MarkdownTextView* textView, Clock& clock, QWidget* parent);

    void doHeading();
    void doBold();
    void doItalic();
    void doStrikethrough();
    void doCode();
    void doLink();
    void doList();
    void doTask();

private:
    QPointer<MarkdownTextView> m_textView;
};

// The code toolbar of fenced blocks: comment, outdent and indent.
class CodeFormatToolbarPopup : public FormatToolbarChrome {
    Q_OBJECT
public:
    CodeFormatToolbarPopup(MarkdownTextView* textView, Clock& clock, QWidget* parent);

    void doToggleComment();
    void doIndent();
    void doOutdent();

private:
    QPointer<MarkdownTextView> m_textView;
};
