/*
 * Shows a shortcut as a row of key-cap badges and records a new one. The badge view splits its
 * text into a list whenever the text is set, and derives its size, rectangles and painting from
 * that list. The recorder filters the events of the whole application while it is shown: key
 * presses and releases update the held modifiers, and decide() sorts a press into cancel, record
 * or pass on before one of the two handlers given at construction is called. Recording does not
 * end the listening; hiding or destroying the widget does.
 */
#include "settings/ShortcutRecorder.h"

#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/gui/KeyEventCodes.h"
#include "settings/HotkeyHelper.h"
#include "settings/PreferencesView.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace {

constexpr int badgeHeight = 24;
constexpr int badgeSpacing = 3;
constexpr double hoverSeconds = 0.15;

QFont badgeFont(const QWidget* widget) {
    return PreferencesStyle::font(widget, 12, QFont::Medium);
}

// Text up to 16 px wide gives a square badge of 24; wider text gets 4 px on either side, so 30 px
// of text makes a badge of 38.
int badgeWidth(const QFontMetrics& metrics, const QString& text) {
    return std::max(badgeHeight, metrics.horizontalAdvance(text) + 2 * 4);
}

double uptime() {
    return Clock::system().uptime();
}

} // namespace

// ---- ShortcutBadgesView ----

ShortcutBadgesView::ShortcutBadgesView(const QString& shortcut, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setShortcut(shortcut);
}

void ShortcutBadgesView::setShortcut(const QString& shortcut) {
    m_shortcut = shortcut;
    m_badges = HotkeyHelper::splitKeys(shortcut);
    // The new badges change sizeHint(), so the layout must be told as well as the widget
    // repainted.
    updateGeometry();
    update();
}

// Measures with the same font and width rule as sizeHint(), so the row fills exactly the hinted
// width. Spare height is split evenly above and below.
QList<QRectF> ShortcutBadgesView::badgeRects() const {
    const QFontMetrics metrics(badgeFont(this));
    QList<QRectF> rects;
    double x = 0;
    const double y = (height() - badgeHeight) / 2.0;
    for (const QString& badge : m_badges) {
        const int w = badgeWidth(metrics, badge);
        rects << QRectF(x, y, w, badgeHeight);
        x += w + badgeSpacing;
    }
    return rects;
}

QSize ShortcutBadgesView::sizeHint() const {
    const QFontMetrics metrics(badgeFont(this));
    int width = 0;
    for (const QString& badge : m_badges)
        width += badgeWidth(metrics, badge);
    // Gaps lie only between badges: three badges of 24 need 72 + 2 * 3 = 78. The lower bound keeps
    // an empty list from yielding a width of -3.
    width += badgeSpacing * std::max<qsizetype>(0, m_badges.size() - 1);
    return {width, badgeHeight};
}

void ShortcutBadgesView::paintEvent(QPaintEvent*) {
    // Progress is taken from the clock, not from a count of frames, so late repaints do not
    // lengthen the fade. At 0.075 s t is 0.5 and the ease-out curve gives 0.75, which puts a fade
    // in from 0 at 0.75.
    const double t = std::clamp((uptime() - m_hoverStart) / hoverSeconds, 0.0, 1.0);
    const double target = m_hovered ? 1.0 : 0.0;
    m_hover = m_hoverFrom +
              (target - m_hoverFrom) * QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t);
    // Asks for the next frame until the fade has run out. The widget is the timer's context
    // object, so a pending shot is dropped if the widget is destroyed.
    if (t < 1)
        QTimer::singleShot(16, this, [this] { update(); });

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(badgeFont(this));
    const QList<QRectF> rects = badgeRects();
    for (qsizetype i = 0; i < m_badges.size(); ++i) {
        QPainterPath shape;
        shape.addRoundedRect(rects[i], 6, 6);
        p.fillPath(shape, PreferencesStyle::primary(this, 0.06 + 0.04 * m_hover));
        if (m_hover > 0) {
            p.setPen(QPen(PreferencesStyle::accent(this, 0.3 * m_hover), 0.5));
            p.drawPath(shape);
        }
        p.setPen(PreferencesStyle::primary(this, 0.8 + 0.2 * m_hover));
        p.drawText(rects[i], Qt::AlignCenter, m_badges[i]);
    }
}

void ShortcutBadgesView::enterEvent(QEnterEvent* event) {
    // Starting from the value painted last lets a fade that is interrupted halfway turn round
    // without a jump.
    m_hoverFrom = m_hover;
    m_hoverStart = uptime();
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ShortcutBadgesView::leaveEvent(QEvent* event) {
    m_hoverFrom = m_hover;
    m_hoverStart = uptime();
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

// ---- ShortcutBadgeRecorder ----

ShortcutBadgeRecorder::ShortcutBadgeRecorder(RecordHandler onRecord, std::function<void()> onCancel,
                                             QWidget* parent)
    : QWidget(parent)
    , m_onRecord(std::move(onRecord))
    , m_onCancel(std::move(onCancel)) {
    setFixedSize(180, 32);
}

// A widget destroyed while visible does not get this class's hideEvent, so the filter is taken off
// here too. After a normal hide the call does nothing.
ShortcutBadgeRecorder::~ShortcutBadgeRecorder() {
    stopListening();
}

// Escape is tested before the modifiers, so it cancels even with Command held. Shift alone is not
// enough to record, but it is kept in the mask: Shift+A passes on, while Command+Shift+A records
// with both bits.
ShortcutBadgeRecorder::Decision ShortcutBadgeRecorder::decide(quint16 keyCode, quint64 flags) {
    using namespace KeyCodes;
    if (keyCode == Key::escape)
        return {Decision::Kind::cancel, 0};
    const quint64 mask = flags & Mask::combination;
    if (!(mask & (Mask::command | Mask::option | Mask::control)))
        return {Decision::Kind::passOn, 0};
    return {Decision::Kind::record, mask};
}

void ShortcutBadgeRecorder::showEvent(QShowEvent* event) {
    startListening();
    QWidget::showEvent(event);
}

void ShortcutBadgeRecorder::hideEvent(QHideEvent* event) {
    stopListening();
    QWidget::hideEvent(event);
}

void ShortcutBadgeRecorder::startListening() {
    if (m_listening)
        return;
    m_listening = true;
    // Modifiers already down when the recorder appears light up with the next modifier event,
    // whose flags include them.
    m_activeModifiers = 0;
    // Qt calls the filter installed last first, which puts the recorder ahead of filters installed
    // on the application earlier.
    qApp->installEventFilter(this);
    update();
}

void ShortcutBadgeRecorder::stopListening() {
    if (!m_listening)
        return;
    m_listening = false;
    qApp->removeEventFilter(this);
}

bool ShortcutBadgeRecorder::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // A combination being recorded must not also trigger one of the app's shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<quint16> code = KeyEventCodes::macKeyCode(*key);
        // Qt sends this event before trying its shortcuts. Accepting it makes the key arrive as an
        // ordinary KeyPress, which the case below then records or cancels.
        if (code && !KeyCodes::isModifierKey(*code) &&
            decide(*code, KeyEventCodes::macModifierFlags(*key)).kind != Decision::Kind::passOn) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Runs before the press is judged, so the badges are current whatever the decision. The
        // held set is worked out from the event and not toggled, so seeing one event again for
        // another watched object changes nothing.
        trackModifiers(key);
        if (handleKeyPress(key))
            return true;
        break;
    }
    case QEvent::KeyRelease:
        trackModifiers(static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool ShortcutBadgeRecorder::handleKeyPress(QKeyEvent* event) {
    const std::optional<quint16> code = KeyEventCodes::macKeyCode(*event);
    if (!code || KeyCodes::isModifierKey(*code))
        return false; // modifiers alone only light their badges
    const Decision decision = decide(*code, KeyEventCodes::macModifierFlags(*event));
    switch (decision.kind) {
    case Decision::Kind::passOn:
        return false;
    case Decision::Kind::cancel:
        if (m_onCancel)
            m_onCancel();
        return true;
    case Decision::Kind::record:
        if (m_onRecord)
            m_onRecord(*code, decision.mask);
        return true;
    }
    return false;
}

// The server reports the modifiers held before each event, so a modifier key's own press or
// release is added to or taken from them here.
void ShortcutBadgeRecorder::trackModifiers(QKeyEvent* event) {
    const std::optional<quint16> code = KeyEventCodes::macKeyCode(*event);
    if (!code || !KeyCodes::isModifierKey(*code))
        return;
    quint64 held = KeyEventCodes::macModifierFlags(*event) & KeyCodes::Mask::combination;
    quint64 own = 0;
    switch (*code) {
    case KeyCodes::Key::command:
    case KeyCodes::Key::rightCommand:
        own = KeyCodes::Mask::command;
        break;
    case KeyCodes::Key::shift:
    case KeyCodes::Key::rightShift:
        own = KeyCodes::Mask::shift;
        break;
    case KeyCodes::Key::option:
    case KeyCodes::Key::rightOption:
        own = KeyCodes::Mask::option;
        break;
    case KeyCodes::Key::control:
    case KeyCodes::Key::rightControl:
        own = KeyCodes::Mask::control;
        break;
    default:
        break;
    }
    // Pressing Command while Shift is held reports only Shift, and adding the key's own bit gives
    // both. On release the flags still contain the key, so its bit is removed.
    if (event->type() == QEvent::KeyPress)
        held |= own;
    else
        held &= ~own;
    if (held != m_activeModifiers) {
        m_activeModifiers = held;
        update();
    }
}

void ShortcutBadgeRecorder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(PreferencesStyle::font(this, 14, QFont::DemiBold));
    const struct {
        const QString& glyph;
        quint64 mask;
    } badges[] = {
        {HotkeyHelper::controlGlyph, KeyCodes::Mask::control},
        {HotkeyHelper::optionGlyph, KeyCodes::Mask::option},
        {HotkeyHelper::shiftGlyph, KeyCodes::Mask::shift},
        {HotkeyHelper::commandGlyph, KeyCodes::Mask::command},
    };
    constexpr int side = 28;
    constexpr int spacing = 3;
    // The row is 4 * 28 + 3 * 3 = 121 wide, which leaves 29.5 on each side of the fixed width of
    // 180.
    const int rowWidth = 4 * side + 3 * spacing;
    double x = (width() - rowWidth) / 2.0;
    const double y = (height() - side) / 2.0;
    for (const auto& badge : badges) {
        const bool active = m_activeModifiers & badge.mask;
        const QRectF r(x, y, side, side);
        QPainterPath shape;
        shape.addRoundedRect(r, 7, 7);
        p.fillPath(shape,
                   active ? PreferencesStyle::accent(this) : PreferencesStyle::primary(this, 0.06));
        p.setPen(active ? QColor(Qt::white) : PreferencesStyle::primary(this, 0.3));
        p.drawText(r, Qt::AlignCenter, badge.glyph);
        x += side + spacing;
    }
}
