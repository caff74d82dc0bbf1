/*
 * Builds, paints and drives the strip along a note's top edge. The constructor creates the child
 * widgets and connects their clicks, and refresh() then copies the view's current state into them,
 * so user input travels out to the view and comes back as a redraw. Small private widgets paint
 * the glyphs, the ringing alarm and the title, and run their fades on the view's clock. What the
 * strip itself holds is short-lived: which press is in progress, the long-press timer and the open
 * menu. The rounded top corners are handled twice, once when the band is painted and once as masks
 * on the two outer slots.
 */
#include "noteview/NoteTitleBar.h"

#include "noteview/AlarmGlyph.h"
#include "noteview/DisplayScale.h"
#include "noteview/FontWeight.h"
#include "noteview/GripDotsView.h"
#include "noteview/NotePopover.h"
#include "noteview/StickyNoteView.h"
#include "noteview/ThreeFingerTap.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/SymbolIcon.h"
#include "store/TextFunctions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double appearDuration = 0.22; // the strip's animation of its optional parts

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// The widget that took a press also gets its release, wherever the pointer is by then, so click
// handlers test this to let the user cancel by dragging off. The position is rounded first: x =
// 27.6 in a 28-wide slot becomes 28, which is outside.
bool releasedInside(const QWidget& widget, const QMouseEvent& event) {
    return widget.rect().contains(event.position().toPoint());
}

} // namespace

// A symbol drawn in the ink at an opacity, centred in its frame; shown with a fade and a scale
// from 0.6. Clickable when it has onClick (the whole frame; release inside).
class NoteTitleBar::GlyphView : public QWidget {
public:
    // The appearance starts finished at 1, so a glyph that never goes through setPresent() is
    // drawn in full. The ticker asks the lambda whether frames are still needed.
    GlyphView(QString symbol, double pointSize, double opacity, Clock& clock, QWidget* parent)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
        , m_pointSize(pointSize)
        , m_opacity(opacity)
        , m_appear(1)
        , m_ticker(this, clock, [this](double now) { return m_appear.isRunning(now); }) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    // While this is empty, presses are ignored and pass to the parent widget. The pin and close
    // glyphs rely on that: their slots handle the click.
    std::function<void(QMouseEvent*)> onClick;

    void setSymbol(const QString& symbol) {
        if (symbol != m_symbol) {
            m_symbol = symbol;
            update();
        }
    }
    void setColor(const QColor& color) {
        if (color != m_color) {
            m_color = color;
            update();
        }
    }
    void setGlyphOpacity(double opacity) {
        if (opacity != m_opacity) {
            m_opacity = opacity;
            update();
        }
    }
    QColor color() const { return m_color; }
    double glyphOpacity() const { return m_opacity; }
    const QString& symbol() const { return m_symbol; }

    // Shows or hides it; showing animates it in.
    void setPresent(bool present) {
        // isVisibleTo() looks at the glyph's own shown state, not at whether the window is on
        // screen. Without this early return every refresh() would restart the fade.
        if (present == isVisibleTo(parentWidget()))
            return;
        if (present) {
            // Jumps to 0 first so that the animation runs the whole way from 0 to 1. Hiding has no
            // animation.
            m_appear.setImmediately(0);
            m_appear.animateTo(1, m_ticker.now(), appearDuration, TimingCurve::easeInOut());
            m_ticker.kick();
        }
        setVisible(present);
    }

    QSize sizeHint() const override {
        // A glyph given a fixed width reports that width, as the clock does with 22. Otherwise the
        // side follows the symbol: 10 points give 14.
        const int side = int(std::ceil(m_pointSize)) + 4;
        return QSize(minimumWidth() > 0 ? minimumWidth() : side, side);
    }

protected:
    // Fade and growth share one value: halfway, a 12-point symbol is drawn at 12 * 0.8 = 9.6
    // points. The painter's opacity multiplies the glyph's own, which is already in the tint, so
    // 0.6 shows as 0.3 at that moment.
    void paintEvent(QPaintEvent*) override {
        const double appear = m_appear.value(m_ticker.now());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(appear);
        const double ratio = displayScale(painter);
        const double side = m_pointSize * (0.6 + 0.4 * appear);
        const QPixmap glyph =
            SymbolIcon::pixmap(m_symbol, side, withAlpha(m_color, m_opacity), ratio);
        // With no picture for the symbol nothing is drawn, but the widget keeps its place and its
        // click.
        if (glyph.isNull())
            return;
        const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
        painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Leaving a left press accepted makes this widget the receiver of the matching release.
        if (!onClick || event->button() != Qt::LeftButton)
            event->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (onClick && event->button() == Qt::LeftButton && releasedInside(*this, *event))
            onClick(event);
        else
            event->ignore();
    }

private:
    QString m_symbol;
    double m_pointSize;
    double m_opacity;
    QColor m_color = Qt::black;
    // Declared before the ticker, whose lambda reads it, so it is constructed earlier and
    // destroyed later.
    AnimatedValue m_appear;
    FrameTicker m_ticker;
};

// The alarm slot's content: the alarm glyph and "Dismiss", pulsing between 1.0 and 0.55.
class NoteTitleBar::AlarmContent : public QWidget {
public:
    // Two independent animations share one ticker, which keeps going while either of them runs.
    AlarmContent(Clock& clock, QWidget* parent)
        : QWidget(parent)
        , m_pulse(1)
        , m_appear(1)
        , m_ticker(this, clock, [this](double now) {
            return m_pulse.isRunning(now) || m_appear.isRunning(now);
        }) {
        m_font = systemFont(10, QFont::DemiBold);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    static inline const QString text = QStringLiteral("Dismiss");

    void setInk(const QColor& ink) {
        if (ink != m_ink) {
            m_ink = ink;
            update();
        }
    }
    QColor ink() const { return m_ink; }
    void setRowOpacity(double opacity) {
        m_pulse.animateTo(opacity, m_ticker.now(), 0.55, TimingCurve::easeInOut());
        m_ticker.kick();
    }
    // The value the pulse is heading for, not the one on screen in the middle of the animation.
    double rowOpacity() const { return m_pulse.target(); }
    void playAppearance() {
        m_appear.setImmediately(0);
        m_appear.animateTo(1, m_ticker.now(), appearDuration, TimingCurve::easeInOut());
        m_ticker.kick();
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(m_font);
        // An 11-point glyph, a gap of 4 and the text. paintEvent() starts the text at x = 15 for
        // the same reason, so the numbers must change together.
        return QSize(11 + 4 + metrics.horizontalAdvance(text), std::max(11, metrics.height()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double now = m_ticker.now();
        const double appear = m_appear.value(now);
        QPainter painter(this);
        // The pulse and the appearance multiply: a pulse at 0.55 halfway through appearing is
        // drawn at 0.275.
        painter.setOpacity(m_pulse.value(now) * appear);
        // Slides in from the leading edge.
        painter.translate(-(1 - appear) * width() * 0.5, 0);
        const double ratio = displayScale(painter);
        // Rendered in device pixels and then tagged with the ratio, so it still measures about 11
        // points: at ratio 2 the image is 22 pixels wide.
        QImage glyph = AlarmGlyph::render(int(std::lround(11 * ratio)), m_ink);
        glyph.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(0, (height() - 11) / 2.0), glyph);
        painter.setFont(m_font);
        painter.setPen(m_ink);
        painter.drawText(QRectF(15, 0, width() - 15, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text);
    }

private:
    QColor m_ink = Qt::black;
    QFont m_font;
    AnimatedValue m_pulse;
    AnimatedValue m_appear;
    FrameTicker m_ticker;
};

// The title text: one line, cut with an ellipsis when too long, always plain text.
class NoteTitleBar::ElidedTitle : public QWidget {
public:
    explicit ElidedTitle(QWidget* parent)
        : QWidget(parent) {
        m_font = systemFont(11, QFont::DemiBold);
        // Ignored, together with the zero minimum width below, lets the layout squeeze a long
        // title to any width, so it cannot force the note to stay wide.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Mouse events fall through to the title row beneath, which handles the double click.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setText(const QString& text) {
        if (text != m_text) {
            m_text = text;
            updateGeometry();
            update();
        }
    }
    const QString& text() const { return m_text; }
    void setColor(const QColor& color) {
        if (color != m_color) {
            m_color = color;
            update();
        }
    }
    QColor color() const { return m_color; }
    QFont titleFont() const { return m_font; }

    QSize sizeHint() const override {
        const QFontMetrics metrics(m_font);
        return QSize(metrics.horizontalAdvance(m_text), metrics.height());
    }
    QSize minimumSizeHint() const override { return QSize(0, QFontMetrics(m_font).height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(m_color);
        const QFontMetrics metrics(m_font);
        // The cut is made at paint time for the current width. m_text keeps the whole title, so
        // widening the note brings the rest back.
        const QString shown = metrics.elidedText(m_text, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
};

// The title and the space after it: a double click anywhere on it collapses or expands the
// note. Presses are left to the strip's owner (the panel drags by them).
class NoteTitleBar::TitleRow : public QWidget {
public:
    explicit TitleRow(QWidget* parent)
        : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    std::function<void()> onDoubleClick;

protected:
    // An ignored press is offered to the parent, and the row does not become the receiver of the
    // moves that follow.
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onDoubleClick)
            onDoubleClick();
        // Ignored even after the handler has run, so the parent gets the double click too.
        event->ignore();
    }
};

// The view's clock, view model and ink must already be usable here, since both calls in the body
// read them. buildSlots() has to come first because refresh() dereferences the widgets it creates.
NoteTitleBar::NoteTitleBar(StickyNoteView& view)
    : QWidget(&view)
    , m_view(view) {
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    buildSlots();
    refresh();
}

NoteTitleBar::~NoteTitleBar() {
    // The menu is created without a parent, so it would not be deleted along with the strip. The
    // pointer is null once the menu has closed, and deleting null does nothing.
    delete m_openMenu.data();
}

// The order of the addWidget() calls is the order from left to right. Only m_middle has a stretch
// factor, so it takes the width the slots leave over.
void NoteTitleBar::buildSlots() {
    Clock& clock = m_view.clock();
    auto* row = new QHBoxLayout(this); // owned by this widget
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_pinGlyph = new GlyphView(QStringLiteral("pin.fill"), 10, 0.3, clock, nullptr);
    m_pinSlot = new TitlebarSlot(TitlebarSlot::Separator::trailing, 28, Qt::black, false,
                                 m_pinGlyph, clock, this);
    m_pinSlot->onRelease = [this](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton && releasedInside(*m_pinSlot, *e))
            m_view.togglePin();
    };
    // An accessibility press has no button or position to check, so it goes straight to the
    // action.
    m_pinSlot->onAccessibilityPress = [this] { m_view.togglePin(); };
    row->addWidget(m_pinSlot);

    m_alarmContent = new AlarmContent(clock, nullptr);
    m_alarmSlot = new TitlebarSlot(TitlebarSlot::Separator::trailing, std::nullopt, Qt::black, true,
                                   m_alarmContent, clock, this);
    m_alarmSlot->setToolTip(
        QStringLiteral("Reminder: click anywhere on the note to dismiss (or press Esc)"));
    m_alarmSlot->setAccessibleName(QStringLiteral("Reminder is going off"));
    m_alarmSlot->setAccessibleDescription(QStringLiteral("Activate to dismiss"));
    m_alarmSlot->onRelease = [this](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton && releasedInside(*m_alarmSlot, *e))
            m_view.dismissAlarm();
    };
    m_alarmSlot->onAccessibilityPress = [this] { m_view.dismissAlarm(); };
    // An explicit hide() keeps the slot out when its parent is shown, until refresh() finds the
    // note alarming. The clock and the badge below are hidden for the same reason.
    m_alarmSlot->hide();
    row->addWidget(m_alarmSlot);

    m_middle = new QWidget(this);
    m_middle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* middle = new QHBoxLayout(m_middle); // owned by m_middle
    middle->setContentsMargins(6, 0, 0, 0);
    middle->setSpacing(2);
    m_clock = new GlyphView(QStringLiteral("clock.fill"), 12, 0.6, clock, m_middle);
    m_clock->setFixedWidth(22);
    // With a reminder the click toggles the countdown. Without one, refresh() shows the clock only
    // while the reminder picker is open, so the click then closes the picker.
    m_clock->onClick = [this](QMouseEvent*) {
        if (m_view.viewModel().hasReminder())
            m_view.setShowReminderCountdown(!m_view.showReminderCountdown());
        else
            m_view.setShowReminderPicker(!m_view.showReminderPicker());
    };
    m_clock->hide();
    middle->addWidget(m_clock);
    m_badge = new GlyphView(QStringLiteral("square.on.square"), 11, 0.55, clock, m_middle);
    m_badge->setFixedWidth(22);
    m_badge->setToolTip(QStringLiteral("Visible on all Spaces"));
    m_badge->onClick = [this](QMouseEvent*) {
        m_view.setShowAllSpacesPopover(!m_view.showAllSpacesPopover());
    };
    m_badge->hide();
    middle->addWidget(m_badge);
    m_titleRow = new TitleRow(m_middle);
    m_titleRow->onDoubleClick = [this] { m_view.toggleCollapse(); };
    auto* titleLayout = new QHBoxLayout(m_titleRow); // owned by m_titleRow
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    m_titleText = new ElidedTitle(m_titleRow);
    titleLayout->addWidget(m_titleText, 1, Qt::AlignVCenter);
    middle->addWidget(m_titleRow, 1);
    row->addWidget(m_middle, 1);

    m_dots = new GripDotsView(clock, nullptr);
    m_dotsSlot = new TitlebarSlot(TitlebarSlot::Separator::leading, 48, Qt::black, false, m_dots,
                                  clock, this);
    m_dotsSlot->setAccessibleName(
        QStringLiteral("Note options: click for color, Command+click to share"));
    // Must follow the creation of m_dotsSlot, because it installs the handlers on that slot;
    // wireClose() needs its slot in the same way.
    wireDots();
    row->addWidget(m_dotsSlot);

    m_closeGlyph = new GlyphView(QStringLiteral("xmark"), 11, 1.0, clock, nullptr);
    m_closeSlot = new TitlebarSlot(TitlebarSlot::Separator::leading, 28, Qt::black, false,
                                   m_closeGlyph, clock, this);
    m_closeSlot->setAccessibleName(QStringLiteral("Close note"));
    wireClose();
    row->addWidget(m_closeSlot);
}

// Sharing can be reached by middle click, by a click with the control modifier and by three-finger
// tap, and all of them run the same lambda. A plain left click toggles the colour picker.
void NoteTitleBar::wireDots() {
    const auto centreAndShare = [this] {
        m_view.animateGripDots(QStringLiteral("center"));
        m_view.shareNote();
    };
    m_dotsSlot->onPress = [this](QMouseEvent* e) {
        // The latest press decides: a right press while the left button is held clears the flag,
        // and the left release that follows does nothing.
        m_dotsPressed = e->button() == Qt::LeftButton || e->button() == Qt::MiddleButton;
        if (!m_dotsPressed)
            e->ignore();
    };
    m_dotsSlot->onRelease = [this, centreAndShare](QMouseEvent* e) {
        // Reading and clearing in one step lets a press act once at most. If left and middle are
        // both held, the first release acts and the second finds the flag down.
        const bool pressed = std::exchange(m_dotsPressed, false);
        if (!pressed || !releasedInside(*m_dotsSlot, *e))
            return;
        // On macOS Qt reports the Command key as ControlModifier, which is why the accessible name
        // speaks of Command+click.
        if (e->button() == Qt::MiddleButton ||
            (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier))) {
            centreAndShare();
        } else if (e->button() == Qt::LeftButton) {
            m_view.animateGripDotsSequentialBump();
            m_view.setShowColorPicker(!m_view.showColorPicker());
        }
    };
    m_dotsSlot->onAccessibilityPress = [this] {
        m_view.animateGripDotsSequentialBump();
        m_view.setShowColorPicker(!m_view.showColorPicker());
    };
    m_tapCatcher = new ThreeFingerTapCatcher(m_dotsSlot, centreAndShare);
}

// One press has two outcomes: a short one closes the note, and one held for 500 ms asks to delete
// it. Held for 600 ms, the timer opens the confirmation at 500 and the release at 600 is
// swallowed.
void NoteTitleBar::wireClose() {
    m_longPress = m_view.clock().makeTimer(
        [this] {
            // Marks the press as used up; otherwise the release that follows would go on to close
            // the note.
            m_longPressFired = true;
            m_view.setShowDeleteConfirm(true);
        },
        false);
    m_closeSlot->onPress = [this](QMouseEvent* e) {
        if (e->button() != Qt::LeftButton) {
            e->ignore();
            return;
        }
        m_closePressed = true;
        // Cleared at each new press as well, in case the release of an earlier long press never
        // arrived.
        m_longPressFired = false;
        m_pressPoint = e->position();
        m_longPress->start(Clock::Milliseconds(500));
    };
    m_closeSlot->onMove = [this](QMouseEvent* e) {
        if (!m_closePressed || !m_longPress->isActive())
            return;
        const QPointF moved = e->position() - m_pressPoint;
        // Small jitter is tolerated: a move of (6, 8) is exactly 10 and keeps the timer, (8, 8) is
        // about 11.3 and stops it. Only the long press is given up; a release inside the slot
        // still closes the note.
        if (std::hypot(moved.x(), moved.y()) > 10)
            m_longPress->stop();
    };
    m_closeSlot->onRelease = [this](QMouseEvent* e) {
        // The button is tested first, so the release of another button leaves m_closePressed set
        // for the left one.
        if (e->button() != Qt::LeftButton || !std::exchange(m_closePressed, false))
            return;
        m_longPress->stop();
        // The exchange stands first so that the flag is cleared wherever the release happens.
        if (std::exchange(m_longPressFired, false) || !releasedInside(*m_closeSlot, *e))
            return;
        if (e->modifiers() & Qt::ControlModifier)
            m_view.setShowDeleteConfirm(true);
        else if (m_view.callbacks().onClose)
            m_view.callbacks().onClose();
    };
    m_closeSlot->onAccessibilityPress = [this] {
        if (m_view.callbacks().onClose)
            m_view.callbacks().onClose();
    };
}

// This accessor and the ones after it are defined here because the header only declares the nested
// widget classes, and the conversion to QWidget& needs their full definitions.
QWidget& NoteTitleBar::reminderClock() const {
    return *m_clock;
}
QWidget& NoteTitleBar::allSpacesBadge() const {
    return *m_badge;
}
QWidget& NoteTitleBar::titleRow() const {
    return *m_titleRow;
}
QWidget& NoteTitleBar::titleText() const {
    return *m_titleText;
}

double NoteTitleBar::alarmRowOpacity() const {
    return m_alarmContent->rowOpacity();
}

// Combines the two values just as GlyphView paints them: a black ink gives alpha 0.3 unpinned and
// 1.0 pinned.
QColor NoteTitleBar::pinGlyphColor() const {
    return withAlpha(m_pinGlyph->color(), m_pinGlyph->glyphOpacity());
}
QColor NoteTitleBar::closeGlyphColor() const {
    return withAlpha(m_closeGlyph->color(), m_closeGlyph->glyphOpacity());
}

// The full text, even when the strip shows it cut short.
QString NoteTitleBar::displayedTitle() const {
    return m_titleText->text();
}

double NoteTitleBar::bandAlpha() const {
    return m_view.viewModel().color().titleBandAlpha();
}

// Reads the view and writes to the children, never the other way round. It can be called as often
// as needed: the glyph and title setters skip equal values, and the appearance animations start
// only on a change of visibility.
void NoteTitleBar::refresh() {
    NoteViewModel& vm = m_view.viewModel();
    const QColor ink = m_view.ink();
    const bool light = m_view.inkIsLight();

    m_pinSlot->setInk(ink);
    m_pinSlot->setActive(vm.isPinned());
    m_pinGlyph->setColor(ink);
    m_pinGlyph->setGlyphOpacity(vm.isPinned() ? 1.0 : 0.3);
    m_pinSlot->setToolTip(vm.isPinned() ? QStringLiteral("Unpin") : QStringLiteral("Pin on top"));
    m_pinSlot->setAccessibleName(vm.isPinned() ? QStringLiteral("Unpin note")
                                               : QStringLiteral("Pin note on top"));

    const bool alarming = vm.isAlarming();
    m_alarmSlot->setInk(ink);
    m_alarmContent->setInk(ink);
    // Either condition gives 1.0, since || binds tighter than ?:. With reduced motion the row
    // therefore stays at full opacity instead of pulsing.
    m_alarmContent->setRowOpacity(
        DesktopSettings::current().reduceMotion() || m_view.reminderPulse() ? 1.0 : 0.55);
    // Compared with the slot's own shown state, so the entrance plays once when the alarm starts
    // and not at each refresh during the pulse. It is rewound before the slot is shown, so the
    // first frame starts from nothing.
    if (alarming != m_alarmSlot->isVisibleTo(this)) {
        if (alarming)
            m_alarmContent->playAppearance();
        m_alarmSlot->setVisible(alarming);
    }

    m_clock->setColor(ink);
    // The clock gives way to the alarm slot while ringing. It also appears without a reminder
    // while the picker is open.
    m_clock->setPresent(!alarming && (vm.hasReminder() || m_view.showReminderPicker()));
    m_badge->setColor(ink);
    // The badge marks an exception, so it stays away when being on all Spaces is the default.
    m_badge->setPresent(vm.showOnAllSpaces() && !m_view.defaultAllSpaces());
    m_titleText->setColor(ink);
    m_titleText->setText(displayableNoteTitle(vm.title()));

    m_dotsSlot->setInk(ink);
    m_dots->setInk(ink);
    m_dots->setLitDots(m_view.gripAnimDots());
    m_dots->setTitlebarHovered(m_view.isTitlebarHovered());

    m_closeSlot->setInk(ink);
    // The close glyph uses fixed white or black at reduced alpha rather than the ink itself,
    // chosen by whether the ink is light.
    m_closeGlyph->setColor(light ? QColor::fromRgbF(1, 1, 1, 0.5f)
                                 : QColor::fromRgbF(0, 0, 0, 0.4f));
    update();
}

void NoteTitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const SRGBColor c = m_view.viewModel().color().paletteColor();
    const QColor band =
        QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(bandAlpha()));
    const double radius = m_view.cornerRadius();
    if (radius > 0) {
        // Only the top corners are rounded; the bottom runs into the body.
        QPainterPath path;
        // The rectangle is extended downwards by the radius to push its lower curves out of sight.
        // With a radius of 10 the 22-point strip gives a 32-point shape, whose bottom curves lie
        // between 22 and 32 and are cut off by the clip.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(rect());
        painter.fillPath(path, band);
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
        painter.fillRect(rect(), band);
    }
    // One device pixel in logical units: at ratio 2 the line is 0.5 high and starts at y = 21.5.
    const double pixel = 1.0 / displayScale(painter);
    painter.fillRect(QRectF(0, height() - pixel, width(), pixel), withAlpha(m_view.ink(), 0.18));
}

void NoteTitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The curve depends on the strip's width and the slots' positions, so the masks are built
    // again after each resize.
    clipCornerSlots();
}

// The pin and close slots sit in the rounded corners: their fills stop at the curve.
void NoteTitleBar::clipCornerSlots() {
    const double radius = m_view.cornerRadius();
    for (TitlebarSlot* slot : {m_pinSlot, m_closeSlot}) {
        if (radius <= 0) {
            // Removes a mask left from a time when the corners were rounded.
            slot->clearMask();
            continue;
        }
        QPainterPath body;
        // Must stay the same shape as the one in paintEvent(), or the slots' fills and the band
        // would end at different curves.
        body.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
        // A mask is in the slot's own coordinates. In a 280-wide strip the close slot sits at x =
        // 252, so the path moves left by 252. What falls outside the mask gets no mouse events
        // either.
        body.translate(-slot->pos());
        slot->setMask(QRegion(body.toFillPolygon().toPolygon()) & QRegion(slot->rect()));
    }
}

void NoteTitleBar::enterEvent(QEnterEvent* event) {
    // Moving onto a child of the strip sends no leave event to the strip, so the flag stays set
    // while the pointer is over a slot.
    m_view.setTitlebarHovered(true);
    QWidget::enterEvent(event);
}

void NoteTitleBar::leaveEvent(QEvent* event) {
    m_view.setTitlebarHovered(false);
    QWidget::leaveEvent(event);
}

// Labels, symbols and the choice of items are fixed from the state at this moment, so a new menu
// is built for each opening. The actions read the view when they are triggered.
std::unique_ptr<QMenu> NoteTitleBar::makeContextMenu() {
    NoteViewModel& vm = m_view.viewModel();
    auto menu = std::make_unique<QMenu>();
    const QColor iconColor = menu->palette().color(QPalette::Text);
    const auto item = [&](const QString& label, const QString& symbol,
                          std::function<void()> action) {
        QAction* a = menu->addAction(SymbolIcon::icon(symbol, 16, iconColor), label);
        // The view is the connection's context object, so the connection ends with it. That is why
        // the actions below use their pointer to the view without a null check.
        QObject::connect(a, &QAction::triggered, &m_view, std::move(action));
        return a;
    };
    QPointer<StickyNoteView> view(&m_view);
    item(vm.isCollapsed() ? QStringLiteral("Expand") : QStringLiteral("Collapse"),
         vm.isCollapsed() ? QStringLiteral("arrow.up.left.and.arrow.down.right")
                          : QStringLiteral("minus.rectangle"),
         [view] { view->toggleCollapse(); });
    item(QStringLiteral("Rename"), QStringLiteral("pencil"), [view] {
        view->setRenameText(view->viewModel().title());
        view->setRenaming(true);
    });
    item(vm.isPinned() ? QStringLiteral("Unpin") : QStringLiteral("Pin on Top"),
         QStringLiteral("pin.fill"), [view] { view->togglePin(); });
    // Left out when all Spaces is the default, the same condition that hides the badge.
    if (!m_view.defaultAllSpaces()) {
        const bool all = vm.showOnAllSpaces();
        item(all ? QStringLiteral("This Space Only") : QStringLiteral("All Spaces"),
             all ? QStringLiteral("rectangle.on.rectangle.slash")
                 : QStringLiteral("rectangle.on.rectangle"),
             [view] {
                 if (view->callbacks().onSpacesChanged)
                     view->callbacks().onSpacesChanged(!view->viewModel().showOnAllSpaces());
             });
    }
    item(vm.hasReminder() ? QStringLiteral("Change Reminder") : QStringLiteral("Set Reminder"),
         QStringLiteral("bell"), [view] { view->setShowReminderPicker(true); });
    if (vm.hasReminder())
        item(QStringLiteral("Clear Reminder"), QStringLiteral("bell.slash"),
             [view] { view->clearReminder(); });
    menu->addSeparator();
    item(QStringLiteral("Share…"), QStringLiteral("square.and.arrow.up"),
         [view] { view->shareNote(); });
    item(QStringLiteral("Reveal in Finder"), QStringLiteral("folder"),
         [view] { view->revealInFinder(); });
    menu->addSeparator();
    item(QStringLiteral("Delete"), QStringLiteral("trash"),
         [view] { view->setShowDeleteConfirm(true); });
    menu->addSeparator();
    item(QStringLiteral("Close"), QStringLiteral("xmark"), [view] {
        if (view->callbacks().onClose)
            view->callbacks().onClose();
    });
    return menu;
}

void NoteTitleBar::contextMenuEvent(QContextMenuEvent* event) {
    // At most one menu per strip: an earlier one still open goes before the next is built.
    delete m_openMenu.data();
    std::unique_ptr<QMenu> menu = makeContextMenu();
    // popup() returns at once, so the menu has to outlive this function. It deletes itself on
    // closing, which also resets the QPointer, and openMenu() then returns null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_openMenu = menu.release();
    m_openMenu->popup(event->globalPos());
    // Accepting keeps the event from travelling on to the parent widget.
    event->accept();
}
