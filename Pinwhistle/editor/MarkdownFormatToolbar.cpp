/*
 * Draws a floating pill of icon buttons and turns clicks on them into editing calls on a
 * MarkdownTextView. The chrome lays out one square block for each item, derives its colours from
 * the note colour, and paints shadow, surface, separators and border. The buttons are child
 * widgets that paint their own fill and icon on top, reading the chrome's opacity so that both
 * fade together. A fade runs on a clock timer: fadeTo() records the start and step() works out the
 * opacity from the time passed. The two popups supply only their items and the handlers behind
 * them.
 */
#include "editor/MarkdownFormatToolbar.h"

#include "editor/MarkdownTextView.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/SymbolIcon.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double cornerRadius = 6;
constexpr qreal symbolSize = 15;

// The alpha argument replaces c.alpha, which is ignored here; a caller that wants the colour's own
// alpha passes it in.
QColor fromSRGB(const SRGBColor& c, double alpha) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(alpha));
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QPainterPath pillPath(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The chrome

FormatToolbarChrome::FormatToolbarChrome(std::vector<Item> items, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock) {
    // Clicking the bar must leave keyboard focus where it is, in the text being formatted.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
    // The widget is larger than the pill by this margin on each side, because the shadow is
    // painted outside the pill and would otherwise be cut off.
    const int m = shadowMargin;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* button = new ToolbarBlockButton(items[i].symbol, this); // child of this chrome
        button->setToolTip(items[i].tooltip);
        button->setAccessibleName(items[i].tooltip);
        button->setGeometry(m + blockSize * int(i), m, blockSize, blockSize);
        // The action is copied into the connection because items is gone once the constructor
        // returns.
        connect(button, &QAbstractButton::clicked, this, [action = items[i].action] {
            if (action)
                action();
        });
        m_blocks.push_back(button);
    }
    // pillSize() counts m_blocks, so this has to follow the loop.
    resize(pillSize() + QSize(2 * m, 2 * m));
    m_frames = m_clock.makeTimer([this] { step(); }, true, Clock::Precision::Precise);
    applyAppearance();
}

FormatToolbarChrome::~FormatToolbarChrome() = default;

QSize FormatToolbarChrome::pillSize() const {
    return {blockSize * int(m_blocks.size()), blockSize};
}

// In the coordinates of pos(), and the inverse of movePillTo(): callers place the visible pill and
// need not know about the shadow margin.
QPoint FormatToolbarChrome::pillPosition() const {
    return pos() + QPoint(shadowMargin, shadowMargin);
}

void FormatToolbarChrome::movePillTo(QPoint topLeft) {
    move(topLeft - QPoint(shadowMargin, shadowMargin));
}

// Ink, surface, border and separators are cached here, so a change of noteColor reaches them only
// through another call.
void FormatToolbarChrome::applyAppearance() {
    const bool light =
        noteColor.needsLightInk({NoteColor::Surface::titleBand, NoteColor::Surface::noteBody}, 1.0);
    const SRGBColor ink = light ? NoteColor::lightInk() : NoteColor::darkInk();
    m_ink = fromSRGB(ink, ink.alpha);
    m_surface = fromSRGB(noteColor.paletteColor(), noteColor.titleBandAlpha());
    m_border = withAlpha(m_ink, 0.14);
    const double scale = devicePixelRatioF();
    // One device pixel in logical units: 0.5 at scale 2. paintEvent() compares this value exactly
    // with the same quotient, so a different formula here would make every paint retint and ask
    // for yet another paint.
    m_hairline = 1.0 / (scale > 0 ? scale : 2.0);
    m_separators.clear();
    for (std::size_t i = 1; i < m_blocks.size(); ++i) {
        // Relative to the pill, at the left edge of each block but the first. The hairline left
        // free at top and bottom keeps the translucent separator from darkening the border where
        // they would cross.
        m_separators.emplace_back(double(blockSize) * double(i), m_hairline, m_hairline,
                                  blockSize - 2 * m_hairline);
    }
    for (ToolbarBlockButton* button : m_blocks) {
        button->ink = m_ink;
        button->refreshFill();
    }
    update();
}

void FormatToolbarChrome::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        applyAppearance();
}

void FormatToolbarChrome::paintEvent(QPaintEvent*) {
    if (m_opacity <= 0)
        return;
    // The window may have moved to a screen of another scale since the last tint.
    if (devicePixelRatioF() > 0 && m_hairline != 1.0 / devicePixelRatioF())
        applyAppearance();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRectF pill(QPointF(shadowMargin, shadowMargin), QSizeF(pillSize()));
    // The shadow: black at 0.25, blurred by 1.5 points, 1 point below the pill.
    p.setPen(Qt::NoPen);
    // Each layer has alpha 0.25 / 3, about 0.083. Only the widest reaches the outer ring; within
    // half a point of the pill all three overlap and add up to about 0.23, which imitates a blur.
    for (const double grow : {1.5, 1.0, 0.5}) {
        p.setBrush(QColor::fromRgbF(0, 0, 0, float(0.25 / 3)));
        p.drawPath(pillPath(pill.translated(0, 1).adjusted(-grow, -grow, grow, grow)));
    }
    // Under the tinted surface, the note colour itself, opaque.
    const QPainterPath shape = pillPath(pill);
    // Without this coat the black of the shadow would show through m_surface wherever its alpha is
    // below 1.
    p.setBrush(fromSRGB(noteColor.paletteColor(), 1));
    p.drawPath(shape);
    p.setBrush(m_surface);
    p.drawPath(shape);
    for (const QRectF& separator : m_separators)
        p.fillRect(separator.translated(pill.topLeft()), m_border);
    const double h = m_hairline;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_border, h));
    // A pen is centred on its path, so the path moves in by half the line: at h = 0.5 it lies 0.25
    // inside and the stroke covers 0 to 0.5, never outside the pill.
    p.drawPath(pillPath(pill.adjusted(h / 2, h / 2, -h / 2, -h / 2)));
}

// Replaces any running fade, whose done callback is dropped without being called.
void FormatToolbarChrome::fadeTo(double target, Clock::Milliseconds duration,
                                 QEasingCurve::Type curve, std::function<void()> done) {
    m_frames->stop();
    m_fading = false;
    m_fadeDone = nullptr;
    // Here done runs before fadeTo() returns. Turning away durations of zero or less also keeps
    // step() from dividing by zero.
    if (DesktopSettings::current().reduceMotion() || duration.count() <= 0 || m_opacity == target) {
        m_opacity = target;
        update();
        if (done)
            done();
        return;
    }
    // Starting from the present opacity avoids a jump when a fade is reversed halfway.
    m_fadeFrom = m_opacity;
    m_fadeTarget = target;
    m_fadeStart = m_clock.uptime();
    m_fadeSeconds = std::chrono::duration<double>(duration).count();
    m_curve = QEasingCurve(curve);
    m_fadeDone = std::move(done);
    m_fading = true;
    m_frames->start(Clock::Milliseconds(16));
}

// Progress comes from the clock and not from a count of ticks, so a late tick skips ahead and the
// fade still ends on time. From 0.4 to 0 on a linear curve, t = 0.5 gives 0.2.
void FormatToolbarChrome::step() {
    const double t = std::clamp((m_clock.uptime() - m_fadeStart) / m_fadeSeconds, 0.0, 1.0);
    m_opacity = m_fadeFrom + (m_fadeTarget - m_fadeFrom) * m_curve.valueForProgress(t);
    update();
    if (t < 1)
        return;
    // Sets the exact target, whatever the curve returned at its end, since fadeTo() and
    // paintEvent() compare the opacity exactly.
    m_opacity = m_fadeTarget;
    m_frames->stop();
    m_fading = false;
    // The callback may call fadeTo(), which overwrites m_fadeDone, so it is moved out and the fade
    // state is cleared before it runs.
    std::function<void()> done = std::move(m_fadeDone);
    m_fadeDone = nullptr;
    if (done)
        done();
}

// ---------------------------------------------------------------------------------------
// Buttons

ToolbarBlockButton::ToolbarBlockButton(QString symbol, FormatToolbarChrome* chrome)
    : QAbstractButton(chrome)
    , m_symbol(std::move(symbol))
    , m_chrome(chrome) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

// Pressed wins over hovered; an idle button gets alpha 0 and paintEvent() skips its fill.
QColor ToolbarBlockButton::fillColor() const {
    const double alpha = isPressed ? 0.16 : isHovered ? 0.08 : 0.0;
    return withAlpha(ink, alpha);
}

void ToolbarBlockButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_chrome->opacity());
    const QColor fill = fillColor();
    if (fill.alpha() > 0) {
        // The fill stays inside the pill's rounded ends.
        const QRectF pill(
            QPointF(FormatToolbarChrome::shadowMargin, FormatToolbarChrome::shadowMargin) -
                QPointF(pos()),
            QSizeF(m_chrome->pillSize()));
        // The pill is expressed in this button's coordinates: for the block at index 2 it starts
        // two block widths to the left. Only the outer corners of the first and last blocks are
        // therefore cut.
        p.setClipPath(pillPath(pill));
        p.fillRect(rect(), fill);
        p.setClipping(false);
    }
    const QPixmap icon = SymbolIcon::pixmap(m_symbol, symbolSize, ink, devicePixelRatioF());
    if (!icon.isNull()) {
        const QPointF at((width() - symbolSize) / 2, (height() - symbolSize) / 2);
        // The source rectangle is in pixmap pixels and the target in logical units, so the icon
        // fills the same square at any screen scale.
        p.drawPixmap(QRectF(at, QSizeF(symbolSize, symbolSize)), icon, QRectF(icon.rect()));
    }
}

void ToolbarBlockButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    isHovered = true;
    refreshFill();
}

void ToolbarBlockButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    isHovered = false;
    refreshFill();
}

void ToolbarBlockButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        isPressed = true;
        repaint(); // the pressed fill shows at once
    }
    QAbstractButton::mousePressEvent(event);
}

void ToolbarBlockButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    QAbstractButton::mouseReleaseEvent(event); // clicks only when released inside
    if (left) {
        // The base call above emits the click, so the action has already run with isPressed still
        // true. A release outside the button also arrives here and clears the state.
        isPressed = false;
        refreshFill();
    }
}

// ---------------------------------------------------------------------------------------
// The two toolbars

FormatToolbarPopup::FormatToolbarPopup(MarkdownTextView* textView, Clock& clock, QWidget* parent)
    : FormatToolbarChrome(
          {
              {QStringLiteral("number"), QStringLiteral("Heading"), [this] { doHeading(); }},
              {QStringLiteral("bold"), QStringLiteral("Bold ⌘B"), [this] { doBold(); }},
              {QStringLiteral("italic"), QStringLiteral("Italic ⌘I"), [this] { doItalic(); }},
              {QStringLiteral("strikethrough"), QStringLiteral("Strikethrough ⌘⇧X"),
               [this] { doStrikethrough(); }},
              {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Code ⌘E"),
               [this] { doCode(); }},
              {QStringLiteral("link"), QStringLiteral("Link ⌘K"), [this] { doLink(); }},
              {QStringLiteral("list.bullet"), QStringLiteral("List ⌘L"), [this] { doList(); }},
              {QStringLiteral("checklist"), QStringLiteral("Task ⌘T"), [this] { doTask(); }},
          },
          clock, parent)
    , m_textView(textView) {}

// The base constructor receives the handlers before m_textView is set, so they must not run until
// a click. Without a text view they do nothing.
void FormatToolbarPopup::doHeading() {
    if (m_textView)
        m_textView->cycleHeading();
}

void FormatToolbarPopup::doBold() {
    if (m_textView)
        m_textView->wrapSelection(QStringLiteral("**"));
}

void FormatToolbarPopup::doItalic() {
    if (m_textView)
        m_textView->wrapSelection(QStringLiteral("*"));
}

void FormatToolbarPopup::doStrikethrough() {
    if (m_textView)
        m_textView->wrapSelection(QStringLiteral("~~"));
}

void FormatToolbarPopup::doCode() {
    if (m_textView)
        m_textView->wrapSelection(QStringLiteral("`"));
}

void FormatToolbarPopup::doLink() {
    if (m_textView)
        m_textView->insertLink();
}

// This prefix is also the beginning of the one doTask() passes, so a plain test for it matches
// task lines too.
void FormatToolbarPopup::doList() {
    if (m_textView)
        m_textView->toggleListPrefix(QStringLiteral("- "));
}

void FormatToolbarPopup::doTask() {
    if (m_textView)
        m_textView->toggleListPrefix(QStringLiteral("- [ ] "));
}

// The base sizes the pill from the item list, so adding an item here needs no layout change.
CodeFormatToolbarPopup::CodeFormatToolbarPopup(MarkdownTextView* textView, Clock& clock,
                                               QWidget* parent)
    : FormatToolbarChrome(
          {
              {QStringLiteral("text.badge.minus"), QStringLiteral("Toggle Comment"),
               [this] { doToggleComment(); }},
              {QStringLiteral("decrease.indent"), QStringLiteral("Outdent"),
               [this] { doOutdent(); }},
              {QStringLiteral("increase.indent"), QStringLiteral("Indent"), [this] { doIndent(); }},
          },
          clock, parent)
    , m_textView(textView) {}

void CodeFormatToolbarPopup::doToggleComment() {
    if (m_textView)
        m_textView->toggleCommentInSelection();
}

void CodeFormatToolbarPopup::doIndent() {
    if (m_textView)
        m_textView->indentSelectionInCodeBlock();
}

void CodeFormatToolbarPopup::doOutdent() {
    if (m_textView)
        m_textView->outdentSelectionInCodeBlock();
}
