/*
 * Paints a grid of dots and turns mouse, wheel, drop and accessibility input into callbacks, each
 * tested before it is called. How a dot looks is computed from the clock in dot(): a resting
 * opacity that fades with hovering, overridden by a pulse while one runs. Waves, collapses and
 * bursts are lists of steps that all end in bumpDot. Whatever starts a fade or a pulse changes
 * m_dots first and then kicks the ticker, whose callback reports through isAnimating() whether
 * anything still moves or waits.
 */
#include "shell/TriggerDotView.h"

#include "noteview/ThreeFingerTap.h"
#include "palette/PaletteInk.h"
#include "platform/gui/DesktopSettings.h"
#include "store/NoteColor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

const QString spokenName = QStringLiteral("Pinwhistle");
const QString spokenHelp = QStringLiteral("Runs the trigger action. Right-click for more options.");

// A button for assistive technologies: pressing it clicks, its menu action right-clicks at the
// centre. Both report success whether a callback is set or not.
class TriggerDotAccessible : public QAccessibleWidget {
public:
    explicit TriggerDotAccessible(TriggerDotView* view)
        : QAccessibleWidget(view, QAccessible::Button, spokenName) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return spokenName;
        if (t == QAccessible::Help || t == QAccessible::Description)
            return spokenHelp;
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    // Calls the callbacks directly, past the press and release handling, so neither drag state nor
    // modifiers matter. Other action names do nothing, in line with actionNames.
    void doAction(const QString& action) override {
        auto* view = static_cast<TriggerDotView*>(widget());
        if (action == pressAction()) {
            if (view->onClicked)
                view->onClicked();
        } else if (action == showMenuAction()) {
            if (view->onRightClick)
                view->onRightClick(QRectF(view->rect()).center());
        }
    }
};

// Qt asks with the object's class name and then with those of its base classes; null leaves other
// objects to the remaining factories. The name test is also what makes the cast here and in
// doAction valid.
QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TriggerDotView") && object && object->isWidgetType())
        return new TriggerDotAccessible(static_cast<TriggerDotView*>(object));
    return nullptr;
}

} // namespace

// The first half eases out to the peak and the second eases back in, each with its own t from 0 to
// 1. With a rest of 0.4, k = 0.5 gives an opacity of 0.4 + 0.6 × 0.5 = 0.7. Outside the pulse the
// result is none, and dot() falls back to the resting look.
std::optional<TriggerDotView::Dot> TriggerDotView::pulse(double elapsed, double rest) {
    if (elapsed < 0 || elapsed >= pulseDuration)
        return std::nullopt;
    const double t = elapsed / pulseDuration;
    double k; // 0 at rest, 1 at the peak
    if (t < 0.5)
        k = TimingCurve::easeOut().value(t / 0.5);
    else
        k = 1 - TimingCurve::easeIn().value((t - 0.5) / 0.5);
    return Dot{rest + (1.0 - rest) * k, restingScale + (peakScale - restingScale) * k};
}

// The resting frame, without the pulse's scale. Index 6 is column 2 of row 1, so it lies two
// pitches right of and one below the first dot. In a view smaller than the grid the origin turns
// negative and the grid stays centred.
QRectF TriggerDotView::dotFrame(int index, const QSizeF& bounds) {
    const double gridWidth = cols * dotSize + (cols - 1) * dotSpacing;  // 25
    const double gridHeight = rows * dotSize + (rows - 1) * dotSpacing; // 11
    const double x0 = (bounds.width() - gridWidth) / 2;
    const double y0 = (bounds.height() - gridHeight) / 2;
    const double pitch = dotSize + dotSpacing;
    return QRectF(x0 + pitch * (index % cols), y0 + pitch * (index / cols), dotSize, dotSize);
}

// Each step is a column with its upper and lower dot. Hiding runs from the right and begins with
// {3, 7}; showing runs from the left and begins with {0, 4}.
std::vector<std::vector<int>> TriggerDotView::waveSteps(bool hiding) {
    std::vector<std::vector<int>> steps;
    for (int i = 0; i < cols; ++i) {
        const int column = hiding ? cols - 1 - i : i;
        steps.push_back({column, column + cols});
    }
    return steps;
}

// The indices here and in burstSteps are written out, so both hold only for 4 columns and 2 rows.
std::vector<std::vector<int>> TriggerDotView::collapseSteps(bool collapsing) {
    const std::vector<int> top{0, 1, 2, 3};
    const std::vector<int> bottom{4, 5, 6, 7};
    return collapsing ? std::vector<std::vector<int>>{top, bottom}
                      : std::vector<std::vector<int>>{bottom, top};
}

std::vector<std::vector<int>> TriggerDotView::burstSteps() {
    return {{1, 2, 5, 6}, {0, 3, 4, 7}};
}

QColor TriggerDotView::dotColorForCurrentAccent() {
    const NoteColor accent = paletteAccent();
    if (accent.needsLightInk({NoteColor::Surface::noteBody}, 0.85))
        return PaletteInk::toQColor(NoteColor::lightInk());
    return PaletteInk::toQColor(NoteColor::darkInk());
}

std::optional<QString> TriggerDotView::acceptableString(const QMimeData* data, qsizetype maxBytes) {
    if (!data || !data->hasText())
        return std::nullopt;
    const QString text = data->text();
    // Trimmed only for this test; accepted text keeps its surrounding blanks.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Every UTF-16 unit is at least one byte and at most three: only text in between needs
    // encoding to be measured.
    if (text.size() > maxBytes)
        return std::nullopt;
    // With a limit of 100, 33 units pass unmeasured (99 bytes at most), while 34 to 100 units are
    // encoded and counted.
    if (text.size() * 3 > maxBytes && text.toUtf8().size() > maxBytes)
        return std::nullopt;
    return text;
}

TriggerDotView::TriggerDotView(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_ticker(this, clock, [this](double) { return isAnimating(); }) {
    // The first view installs the factory, which then serves every later one.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("TriggerDotView"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setAcceptDrops(true);
    setToolTip(QStringLiteral("Click to hide/show all notes · right-click for more"));
    setAccessibleName(spokenName);
    setAccessibleDescription(spokenHelp);
    // A pause in scrolling drops the partial sum, so small movements far apart do not add up to a
    // step.
    m_scrollResetTimer = m_clock.makeTimer([this] { m_scrollAccumulator = 0; }, false);
    new ThreeFingerTapCatcher(this, [this] { secondaryClick(); }); // owned by this view
    connect(&DesktopSettings::current(), &DesktopSettings::darkChanged, this,
            [this] { refreshDotColor(); });
    refreshDotColor();
}

TriggerDotView::~TriggerDotView() = default;

void TriggerDotView::refreshDotColor() {
    const QColor color = dotColorForCurrentAccent();
    // A single change of theme can arrive both as a widget event and as the desktop's signal; only
    // a different colour repaints.
    if (color == m_dotColor)
        return;
    m_dotColor = color;
    update();
}

// Also true while a delayed pulse waits, with t before its start; this keeps isAnimating() true
// through the wait.
bool TriggerDotView::isPulsing(const DotState& dot, double t) const {
    return dot.pulseStart && t < *dot.pulseStart + pulseDuration;
}

void TriggerDotView::updateRestingOpacity() {
    const double t = now();
    const double rest = currentRest();
    for (DotState& dot : m_dots) {
        // Under a pulse (running or waiting to begin) the new value comes without a fade: the
        // pulse goes on as it began.
        if (isPulsing(dot, t))
            dot.rest.setImmediately(rest);
        else
            dot.rest.animateTo(rest, t, restingChange, TimingCurve::linear());
    }
    m_ticker.kick();
}

void TriggerDotView::animateWave(bool hiding) {
    animateSequence(waveSteps(hiding));
}

void TriggerDotView::animateCollapse(bool collapsing) {
    animateSequence(collapseSteps(collapsing));
}

void TriggerDotView::animateBurst() {
    animateSequence(burstSteps());
}

// All pulses are booked at once as start times, with no timer per step: step 2 starts 2 ×
// stepDelay after step 0.
void TriggerDotView::animateSequence(const std::vector<std::vector<int>>& steps) {
    for (std::size_t k = 0; k < steps.size(); ++k) {
        for (int index : steps[k])
            bumpDot(index, double(k) * stepDelay);
    }
}

void TriggerDotView::bumpDot(int index, double delay) {
    if (index < 0 || index >= dotCount)
        return;
    DotState& dot = m_dots[std::size_t(index)];
    // A start in the future leaves the dot at its resting look until then, as pulse() gives none
    // for a negative elapsed time. A pulse still running is replaced at once, even when the new
    // one has a delay.
    dot.pulseStart = now() + std::max(0.0, delay);
    // Fixed for the whole pulse, so a hover change in the meantime does not shift its curve.
    dot.pulseRest = currentRest();
    m_ticker.kick();
}

// The index has to be within 0 … dotCount − 1; unlike bumpDot, this does not check it.
TriggerDotView::Dot TriggerDotView::dot(int index) const {
    const DotState& state = m_dots[std::size_t(index)];
    const double t = now();
    // A finished pulse leaves its start time behind; pulse() then gives none and the resting value
    // applies.
    if (state.pulseStart) {
        if (const std::optional<Dot> pulsed = pulse(t - *state.pulseStart, state.pulseRest))
            return *pulsed;
    }
    return Dot{state.rest.value(t), restingScale};
}

bool TriggerDotView::isAnimating() const {
    const double t = now();
    for (const DotState& dot : m_dots) {
        if (dot.rest.isRunning(t) || isPulsing(dot, t))
            return true;
    }
    return false;
}

void TriggerDotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < dotCount; ++i) {
        const Dot d = dot(i);
        const QRectF frame = dotFrame(i, size());
        const QPointF centre = frame.center();
        const double side = dotSize * d.scale;
        QColor color = m_dotColor;
        // Multiplied with the ink's own alpha, so that a translucent ink keeps its share.
        color.setAlphaF(float(color.alphaF() * d.opacity));
        painter.setBrush(color);
        painter.drawEllipse(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
    }
}

void TriggerDotView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        refreshDotColor();
}

void TriggerDotView::setHovering(bool hovering) {
    // Without this, a repeated enter or leave would start the fade afresh.
    if (hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    updateRestingOpacity();
}

void TriggerDotView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovering(true);
}

void TriggerDotView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovering(false);
}

void TriggerDotView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        // Global positions stay steady when the owner moves the window from onDragged; positions
        // within the view would shift along with it.
        m_mouseDownPoint = event->globalPosition();
        m_lastDragPoint = event->globalPosition();
        m_didDrag = false;
    } else if (event->button() == Qt::RightButton) {
        if (onRightClick)
            onRightClick(event->scenePosition());
    }
}

void TriggerDotView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a quick pair is a press like any other.
    mousePressEvent(event);
}

void TriggerDotView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!m_mouseDownPoint || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF point = event->globalPosition();
    const QPointF step = point - m_lastDragPoint;
    // Moves on even below the threshold, so the first onDragged gets the latest step alone and not
    // the whole way from the press.
    m_lastDragPoint = point;
    if (!m_didDrag) {
        const QPointF moved = point - *m_mouseDownPoint;
        // Squares are compared to spare the root; a distance equal to the threshold already counts
        // as a drag.
        if (QPointF::dotProduct(moved, moved) < dragThreshold * dragThreshold)
            return;
        // Stays set until the release or the next press, so returning to the starting point does
        // not turn the drag into a click.
        m_didDrag = true;
    }
    if (onDragged)
        onDragged(step);
}

void TriggerDotView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::MiddleButton) {
        secondaryClick();
        return;
    }
    if (event->button() != Qt::LeftButton || !m_mouseDownPoint)
        return;
    // The press is cleared before any callback runs, so one that opens its own event loop finds no
    // press pending.
    const bool dragged = m_didDrag;
    m_mouseDownPoint.reset();
    m_didDrag = false;
    if (dragged) {
        if (onDragEnded)
            onDragEnded();
    } else if (event->modifiers() & Qt::ControlModifier) {
        secondaryClick();
    } else if (onClicked) {
        onClicked();
    }
}

// Reached by the middle button, a Control-click and the three-finger tap. A real double click does
// not come here: its presses are handled singly, and each release calls onClicked.
void TriggerDotView::secondaryClick() {
    animateBurst();
    if (onDoubleClicked)
        onDoubleClicked();
}

void TriggerDotView::contextMenuEvent(QContextMenuEvent* event) {
    // The right press already asked for the menu.
    event->accept();
}

void TriggerDotView::wheelEvent(QWheelEvent* event) {
    event->accept();
    // A pixel delta is preferred where the device gives one; otherwise the angle is turned into
    // lines, and the flag tells scrolled() which unit it gets.
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull())
        scrolled(pixels.y(), true);
    else if (event->angleDelta().y() != 0)
        scrolled(double(event->angleDelta().y()) / angleUnitsPerLine, false);
}

void TriggerDotView::scrolled(double delta, bool precise) {
    const double t = m_clock.uptime();
    // Events during the cooldown are dropped whole: they neither add to the sum nor restart the
    // reset timer.
    if (t < m_scrollCooldownUntil)
        return;
    if (!precise)
        delta *= lineScrollFactor;
    // Turning round starts from zero: with 3 gathered, a delta of −2 leaves −2, not 1.
    if ((m_scrollAccumulator > 0 && delta < 0) || (m_scrollAccumulator < 0 && delta > 0))
        m_scrollAccumulator = 0;
    m_scrollAccumulator += delta;
    const double threshold = precise ? preciseScrollThreshold : lineScrollThreshold;
    int direction = 0;
    if (m_scrollAccumulator >= threshold)
        direction = 1;
    else if (m_scrollAccumulator <= -threshold)
        direction = -1;
    if (direction != 0) {
        // The sweep follows the index, the top row from left to right and then the bottom one, in
        // the same way for both directions.
        for (int i = 0; i < dotCount; ++i)
            bumpDot(i, i * sweepDelay);
        if (onScroll)
            onScroll(direction);
        // What exceeds the threshold is dropped too, so one large delta gives a single step.
        m_scrollAccumulator = 0;
        m_scrollCooldownUntil = t + scrollCooldown;
    }
    // Restarted by every event that gets this far, so the sum is dropped only after a full
    // scrollResetDelay without one.
    m_scrollResetTimer->stop();
    m_scrollResetTimer->start(scrollResetDelay);
}

void TriggerDotView::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptableString(event->mimeData(), maxDropBytes)) {
        // Copy is chosen explicitly, because a source that sees its drag end as a move may delete
        // the original text.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TriggerDotView::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptableString(event->mimeData(), maxDropBytes)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TriggerDotView::dropEvent(QDropEvent* event) {
    // The same test as on entering and moving, so the drop follows the rule the drag was shown.
    const std::optional<QString> text = acceptableString(event->mimeData(), maxDropBytes);
    if (!text) {
        QApplication::beep();
        event->ignore();
        return;
    }
    if (onDropText)
        onDropText(*text);
    // The burst confirms the drop whether or not a callback is set.
    animateBurst();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
