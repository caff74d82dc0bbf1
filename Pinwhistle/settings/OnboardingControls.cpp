/*
 * Draws the onboarding steps' buttons, icon room and badge with QPainter. Where there is a
 * sizeHint, it adds the insets that paintEvent takes off again, so the two have to be changed
 * together. Setters store a value and call update; the next paintEvent reads it together with the
 * palette's highlight colour. The buttons share paintFocus, which runs last, over the finished
 * face.
 */
#include "settings/OnboardingControls.h"

#include "platform/gui/SymbolIcon.h"
#include "settings/PreferencesView.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace OnboardingLook {

QColor accent() {
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor primary(bool dark) {
    // The light colour is black at 85 %. setAlphaF on the result replaces that alpha; the page
    // dots multiply it instead.
    return dark ? QColor(255, 255, 255) : QColor::fromRgbF(0, 0, 0, 0.85f);
}

QColor secondary(bool dark) {
    return dark ? QColor::fromRgbF(1, 1, 1, 0.55f) : QColor::fromRgbF(0, 0, 0, 0.5f);
}

QColor green(bool dark) {
    return dark ? QColor(0x30, 0xD1, 0x58) : QColor::fromRgbF(0.13f, 0.50f, 0.24f);
}

} // namespace OnboardingLook

namespace {

// Strokes a 2-point line centred 2 points outside r, so the ring reaches 3 points beyond it; the
// radius grows by the same 2 to follow the shape's corners. The painter's pen and brush are left
// changed, so call it after the rest is drawn.
void paintFocus(QPainter& p, const QRectF& r, qreal radius) {
    p.setBrush(Qt::NoBrush);
    QColor ring = OnboardingLook::accent();
    ring.setAlphaF(0.6f);
    p.setPen(QPen(ring, 2));
    p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
}

} // namespace

// ---- ProminentButton

ProminentButton::ProminentButton(const QString& title, QWidget* parent)
    : FocusRingButton(parent) {
    setText(title);
    setFont(PreferencesStyle::font(nullptr, 13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ProminentButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // The 40 is 3 points outside the plate and 17 inside it on either side: a 60-point title gives
    // a button 100 wide with a 94-point plate.
    return QSize(metrics.horizontalAdvance(text()) + 40, 32);
}

void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(3, 2, -3, -2);
    QColor fill = OnboardingLook::accent();
    if (isDown())
        fill = fill.darker(120);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(plate, 7, 7);
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(plate, Qt::AlignCenter, text());
    if (showsFocusRing())
        paintFocus(p, plate, 7);
}

// ---- CapsuleButton

CapsuleButton::CapsuleButton(const QString& title, QWidget* parent)
    : FocusRingButton(parent) {
    setText(title);
    setFont(PreferencesStyle::font(nullptr, 15, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CapsuleButton::sizeHint() const {
    // A title 50 wide and 18 high gives 130 by 48, of which the capsule takes 122 by 40.
    const QFontMetrics metrics(font());
    // Inset 36 points left and right and 11 above and below, and room for the focus ring.
    return QSize(metrics.horizontalAdvance(text()) + 72 + 8, metrics.height() + 22 + 8);
}

void CapsuleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Takes off the 8 that sizeHint added. The focus ring needs 3 of these 4 points, so it stays
    // inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(4, 4, -4, -4);
    QColor fill = OnboardingLook::accent();
    if (isDown())
        fill = fill.darker(120);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(capsule, Qt::AlignCenter, text());
    if (showsFocusRing())
        paintFocus(p, capsule, capsule.height() / 2);
}

// ---- PlainTextButton

PlainTextButton::PlainTextButton(const QString& title, const QFont& font, QColor color,
                                 QWidget* parent)
    : FocusRingButton(parent)
    , m_color(color) {
    setText(title);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainTextButton::setColor(QColor color) {
    // The colour has no part in sizeHint, so a repaint is enough.
    m_color = color;
    update();
}

QSize PlainTextButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 8, metrics.height() + 4);
}

void PlainTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor color = m_color;
    // Pressing multiplies the colour's own alpha, so text at 0.5 drops to 0.3.
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.6f);
    p.setPen(color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
    if (showsFocusRing()) {
        p.setRenderHint(QPainter::Antialiasing);
        paintFocus(p, QRectF(rect()).adjusted(2, 2, -2, -2), 3);
    }
}

// ---- FolderButton

FolderButton::FolderButton(QWidget* parent)
    : FocusRingButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FolderButton::setPath(const QString& path) {
    // Stored first, because name() derives the accessible name from it.
    m_path = path;
    setToolTip(path);
    setAccessibleName(name());
    setAccessibleDescription(path);
    update();
}

void FolderButton::setDark(bool dark) {
    m_dark = dark;
    update();
}

QString FolderButton::name() const {
    // The part after the last slash: "/home/me/Notes" gives "Notes", while "/" or a path ending in
    // a slash gives nothing and falls back to the whole path.
    const QString name = QFileInfo(m_path).fileName();
    return name.isEmpty() ? m_path : name;
}

QSize FolderButton::sizeHint() const {
    const QFontMetrics title(PreferencesStyle::font(nullptr, 13, QFont::Medium));
    const QFontMetrics path(PreferencesStyle::monospacedFont(11));
    return QSize(320, 10 + title.height() + 2 + path.height() + 10);
}

QRectF FolderButton::pathRect() const {
    // The column both text lines share. At 320 wide with "Change" measuring 40 it runs from 44 to
    // 256, leaving 212; a button too narrow gets 0 instead of a negative width. The font has to
    // match the one paintEvent draws "Change" in, or the texts could run into it.
    const QFontMetricsF change(PreferencesStyle::font(nullptr, 11, QFont::Medium));
    // Inset 14, symbol 18, 10 apart, then the texts, then "Change" and its inset.
    const double left = 14 + 20 + 10;
    const double right = width() - 14 - change.horizontalAdvance(QStringLiteral("Change")) - 10;
    return QRectF(left, 0, std::max(0.0, right - left), height());
}

QString FolderButton::shownPath() const {
    const QFontMetrics metrics(PreferencesStyle::monospacedFont(11));
    return metrics.elidedText(m_path, Qt::ElideMiddle, int(pathRect().width()));
}

void FolderButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = OnboardingLook::primary(m_dark);
    const QColor accent = OnboardingLook::accent();
    // Half a point in, the 1-point outline falls on whole pixels at scale 1 instead of smearing
    // over two.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = primary;
    // Replaces the alpha that primary brings, so light and dark both get 6 %, or 12 % while
    // pressed.
    fill.setAlphaF(isDown() ? 0.12f : 0.06f);
    QColor stroke = primary;
    stroke.setAlphaF(0.14f);
    p.setPen(QPen(stroke, 1));
    p.setBrush(fill);
    p.drawRoundedRect(plate, 8, 8);

    const QPixmap symbol =
        SymbolIcon::pixmap(QStringLiteral("folder.fill"), 20, accent, devicePixelRatioF());
    if (!symbol.isNull())
        p.drawPixmap(QPointF(14, (height() - 20) / 2.0), symbol);

    const QFont titleFont = PreferencesStyle::font(nullptr, 13, QFont::Medium);
    const QFont pathFont = PreferencesStyle::monospacedFont(11);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF pathMetrics(pathFont);
    const QRectF texts = pathRect();
    const double blockHeight = titleMetrics.height() + 2 + pathMetrics.height();
    // Name and path are centred as one block. drawText with a point takes the baseline, hence the
    // ascent added to the top of either line.
    const double top = (height() - blockHeight) / 2;
    p.setFont(titleFont);
    p.setPen(primary);
    p.drawText(QPointF(texts.left(), top + titleMetrics.ascent()),
               titleMetrics.elidedText(name(), Qt::ElideRight, texts.width()));
    p.setFont(pathFont);
    p.setPen(OnboardingLook::secondary(m_dark));
    p.drawText(QPointF(texts.left(), top + titleMetrics.height() + 2 + pathMetrics.ascent()),
               shownPath());

    const QFont changeFont = PreferencesStyle::font(nullptr, 11, QFont::Medium);
    p.setFont(changeFont);
    p.setPen(accent);
    p.drawText(QRectF(0, 0, width() - 14, height()), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Change"));
    if (showsFocusRing())
        paintFocus(p, plate, 8);
}

// ---- StepIconView

StepIconView::StepIconView(std::function<void(QPainter&, const QRectF&)> paint, QWidget* parent)
    : QWidget(parent)
    , m_paint(std::move(paint)) {
    setFixedSize(96, 76);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StepIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Calling an empty std::function would throw; without one the room stays blank.
    if (m_paint)
        m_paint(p, QRectF(rect()));
}

// ---- GrantedBadge

GrantedBadge::GrantedBadge(QWidget* parent)
    : QWidget(parent) {
    setFont(PreferencesStyle::font(nullptr, 14, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GrantedBadge::setDark(bool dark) {
    m_dark = dark;
    update();
}

QString GrantedBadge::text() const {
    return QStringLiteral("Permission granted!");
}

QSize GrantedBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    // Inset, check mark, gap, text, inset. The same 12 + 16 + 6 = 34 places the text in
    // paintEvent, so change both.
    return QSize(12 + 16 + 6 + metrics.horizontalAdvance(text()) + 12,
                 std::max(metrics.height(), 16) + 12);
}

void GrantedBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A thin, light material.
    p.setPen(Qt::NoPen);
    p.setBrush(m_dark ? QColor::fromRgbF(1, 1, 1, 0.10f) : QColor::fromRgbF(1, 1, 1, 0.45f));
    p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const QColor green = OnboardingLook::green(m_dark);
    const QPixmap check =
        SymbolIcon::pixmap(QStringLiteral("checkmark.circle.fill"), 16, green, devicePixelRatioF());
    if (!check.isNull())
        p.drawPixmap(QPointF(12, (height() - 16) / 2.0), check);
    p.setPen(green);
    p.setFont(font());
    // The text is left-aligned, so the start at 34 places it; the rectangle's right side lying
    // past the widget has no effect.
    p.drawText(QRectF(12 + 16 + 6, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
