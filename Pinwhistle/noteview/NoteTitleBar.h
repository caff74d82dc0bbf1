#pragma once

#include "noteview/Animation.h"
#include "noteview/TitlebarSlot.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <memory>

class AlarmGlyph;
class GripDotsView;
class StickyNoteView;
class ThreeFingerTapCatcher;

// The 22-point strip at the top of a note: the note colour at its title-band alpha with a
// hairline of the ink along the bottom, and, left to right, the pin slot, the alarm slot (only
// while ringing), the reminder clock, the all-Spaces badge and the title, the grip dots and the
// close slot. A secondary click anywhere on it opens the note's menu; a double click on the
// title collapses or expands the note. It keeps no state of its own: it reads and writes its
// note view's.
//
// Presses on the title and on empty parts of the strip are not taken, so they reach the note's
// panel, which drags the window by its strip. The panel also sees every press first and may
// take it (a middle click on the dots shares through "StickyShareNote").
class NoteTitleBar : public QWidget {
public:
    static constexpr int stripHeight = 22;

    explicit NoteTitleBar(StickyNoteView& view);
    ~NoteTitleBar() override;

    TitlebarSlot& pinSlot() const { return *m_pinSlot; }
    TitlebarSlot& alarmSlot() const { return *m_alarmSlot; }
    QWidget& reminderClock() const;
    QWidget& allSpacesBadge() const;
    QWidget& titleRow() const;
    // The title as shown ("Untitled" for an empty or blank title).
    QString displayedTitle() const;
    QWidget& titleText() const;
    TitlebarSlot& gripDotsSlot() const { return *m_dotsSlot; }
    GripDotsView& gripDots() const { return *m_dots; }
    TitlebarSlot& closeSlot() const { return *m_closeSlot; }
    // The alarm row's opacity as the pulse asks (1.0, or 0.55 between pulses).
    double alarmRowOpacity() const;
    // The colours the glyphs are drawn in (their ink at their opacity).
    QColor pinGlyphColor() const;
    QColor closeGlyphColor() const;

    // The note's menu as it would open now (the caller owns it).
    std::unique_ptr<QMenu> makeContextMenu();
    // The menu opened by the last secondary click, while it is open.
    QMenu* openMenu() const { return m_openMenu; }

    // Brings every part up to date with the view's state.
    void refresh();
    // The band's alpha for the note's colour.
    double bandAlpha() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class GlyphView;
    class AlarmContent;
    class TitleRow;
    class ElidedTitle;

    void buildSlots();
    void wireClose();
    void wireDots();
    void clipCornerSlots();

    StickyNoteView& m_view;
    TitlebarSlot* m_pinSlot = nullptr;
    GlyphView* m_pinGlyph = nullptr;
    TitlebarSlot* m_alarmSlot = nullptr;
    AlarmContent* m_alarmContent = nullptr;
    QWidget* m_middle = nullptr;
    GlyphView* m_clock = nullptr;
    GlyphView* m_badge = nullptr;
    TitleRow* m_titleRow = nullptr;
    ElidedTitle* m_titleText = nullptr;
    TitlebarSlot* m_dotsSlot = nullptr;
    GripDotsView* m_dots = nullptr;
    TitlebarSlot* m_closeSlot = nullptr;
    GlyphView* m_closeGlyph = nullptr;
    ThreeFingerTapCatcher* m_tapCatcher = nullptr;
    QPointer<QMenu> m_openMenu;

    // The long press on the close glyph.
    std::unique_ptr<Clock::Timer> m_longPress;
    QPointF m_pressPoint;
    bool m_longPressFired = false;
    bool m_closePressed = false;
    bool m_dotsPressed = false;
};
