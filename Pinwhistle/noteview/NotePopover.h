#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

// A popover: a frameless popup window holding one content widget in a rounded panel with an
// arrow that points at its anchor. It opens below the anchor, arrow on its top edge at the
// anchor's centre, and above it (arrow at the bottom) when the screen has no room below; it
// is kept within the screen sideways. A click outside closes it, as does Escape, and so does
// another window of the app becoming the focus window; however it closes, onClosed runs once. A
// press on the anchor only closes it (it does not reach the anchor, which would open it again).
// Used by the note view's title bar (and the palette). A passive popover takes neither the
// pointer nor the keyboard (a tool tip's window): it closes only when told to, and clicks
// elsewhere go where they are aimed.
class NotePopover : public QWidget {
public:
    enum class Edge { below, above };
    enum class Input { grabs, passive };

    static constexpr int arrowHeight = 8;
    static constexpr int arrowHalfWidth = 9;
    static constexpr int cornerRadius = 8;

    explicit NotePopover(std::unique_ptr<QWidget> content, QWidget* parent = nullptr,
                         Input input = Input::grabs);
    ~NotePopover() override;

    QWidget* content() const { return m_content; }
    Edge edge() const { return m_edge; }
    // The anchor it was last shown at.
    QWidget* anchor() const { return m_anchor; }

    // Opens at the anchor's bounds; the anchor must be visible.
    void present(QWidget* anchor);
    // Closes it (without onClosed when it never opened).
    void dismiss();

    std::function<void()> onClosed;

    // Where a popover of content size `content` goes for an anchor (global coordinates) on a
    // screen's available area: the window's frame and the edge of the anchor it sits at. Pure.
    struct Placement {
        QRect frame;
        Edge edge = Edge::below;
        int arrowX = 0; // the arrow's tip, in the frame
    };
    static Placement place(const QRect& anchor, const QSize& content, const QRect& screen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPainterPath outline() const;
    void focusMoved(QWindow* focus);

    QWidget* m_content = nullptr; // a child
    QPointer<QWidget> m_anchor;
    Edge m_edge = Edge::below;
    int m_arrowX = 0;
    bool m_open = false;
    QMetaObject::Connection m_focusWatch;
};

// Keeps one popover of a view in step with a Boolean of the view's state: true opens it at
// its anchor (waiting until the anchor is shown when it is hidden), false closes it, and a
// popover closed from outside (a click elsewhere, Escape) sets the state back to false.
class PopoverPresentation : public QObject {
public:
    using MakeContent = std::function<std::unique_ptr<QWidget>()>;

    PopoverPresentation(QWidget* anchor, MakeContent makeContent, std::function<void(bool)> setFlag,
                        QObject* parent = nullptr);
    ~PopoverPresentation() override;

    // The state changed to `presented`.
    void update(bool presented);
    // Open on screen now.
    NotePopover* popover() const { return m_popover; }
    bool isWaitingForAnchor() const { return m_waiting; }
    QWidget* anchor() const { return m_anchor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open();
    void close();

    QPointer<QWidget> m_anchor;
    MakeContent m_makeContent;
    std::function<void(bool)> m_setFlag;
    QPointer<NotePopover> m_popover;
    bool m_presented = false;
    bool m_waiting = false;
};
