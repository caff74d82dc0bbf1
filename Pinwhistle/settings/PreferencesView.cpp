/*
 * Provides the drawn controls and the layout that preferences pages are composed of. A page stacks
 * headings and groups, a group stacks rows and dividers, and a row sets wrapping text beside a
 * control. Colours are read from the widget's palette at paint time, so nothing has to be
 * recoloured when the palette changes. The controls report what the user does, while values set
 * from code stay silent, so a page can load stored settings without writing them back.
 */
#include "settings/PreferencesView.h"

#include "store/AppSettings.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStyleOption>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace PreferencesStyle {

// The alpha multiplies the one the palette colour already has, so a translucent text colour stays
// translucent in proportion.
QColor primary(const QWidget* widget, double alpha) {
    QColor c = widget->palette().color(QPalette::WindowText);
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// The two alphas compound: with the base of 0.55, an alpha of 0.5 gives 0.275 of the text colour.
QColor secondary(const QWidget* widget, double alpha) {
    return primary(widget, secondaryAlpha * alpha);
}

QColor accent(const QWidget* widget, double alpha) {
    QColor c = widget->palette().color(QPalette::Highlight);
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// Only size and weight are replaced; the family comes from the widget, or from the application's
// default font when the widget is null.
QFont font(const QWidget* widget, int pixelSize, QFont::Weight weight) {
    QFont f = widget ? widget->font() : QFont();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont monospacedFont(int pixelSize, QFont::Weight weight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QString wholeNumber(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Rounding to six decimals turns 56.99999999999999 into 57 before the fraction is cut, while a
    // real fraction such as 56.9 survives the rounding and shows 56.
    const double cleaned = std::round(value * 1e6) / 1e6;
    // The clamp to the 32-bit range keeps the integer conversion defined for huge values. Going
    // through an integer also drops a negative zero, so -0.4 shows "0" and not "-0".
    const double whole = std::trunc(std::clamp(cleaned, -2147483648.0, 2147483647.0));
    return QString::number(qint64(whole));
}

} // namespace PreferencesStyle

// ---- PrefText ----

PrefText::PrefText(const QString& text, int pixelSize, QFont::Weight weight, Tone tone,
                   QWidget* parent)
    : QLabel(text, parent)
    , m_tone(tone) {
    setFont(PreferencesStyle::font(this, pixelSize, weight));
    // Text such as a folder path must appear literally, and QLabel would otherwise guess whether
    // it is rich text.
    setTextFormat(Qt::PlainText);
}

void PrefText::setTone(Tone tone, double alpha) {
    m_tone = tone;
    m_alpha = alpha;
    // A fixed colour takes precedence in color(), so it has to go for the new tone to show.
    m_fixed.reset();
    update();
}

void PrefText::setColor(const QColor& color) {
    m_fixed = color;
    update();
}

QColor PrefText::color() const {
    if (m_fixed)
        return *m_fixed;
    switch (m_tone) {
    case Tone::primary:
        return PreferencesStyle::primary(this, m_alpha);
    case Tone::secondary:
        return PreferencesStyle::secondary(this, m_alpha);
    case Tone::accent:
        return PreferencesStyle::accent(this, m_alpha);
    }
    return PreferencesStyle::primary(this, m_alpha);
}

namespace {

// The lines of a wrapped text at a width: word boundaries first, anywhere inside a word that
// does not fit.
QList<QTextLine> wrappedLines(QTextLayout& layout, int width) {
    // Shared by heightForWidth() and paintEvent(), so the measured height and the drawn lines
    // agree. The returned lines refer into the layout, which must therefore outlive them.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLine> lines;
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Margins wider than the label would make the width zero or negative, so it is held to at
        // least 1.
        line.setLineWidth(std::max(1, width));
        // Each line's y is the sum of the heights before it; measuring and drawing both read it
        // back from the line.
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines << line;
    }
    layout.endLayout();
    return lines;
}

} // namespace

int PrefText::heightForWidth(int width) const {
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    // The height is the bottom of the last line, rounded up so that its lowest pixels are not cut:
    // three lines of 14.5 give 43.5, hence 44, plus the margins. Without lines it is one font
    // height.
    const QMargins m = contentsMargins();
    QTextLayout layout(text(), font());
    const QList<QTextLine> lines = wrappedLines(layout, width - m.left() - m.right());
    const double height =
        lines.isEmpty() ? fontMetrics().height() : lines.last().y() + lines.last().height();
    return int(std::ceil(height)) + m.top() + m.bottom();
}

QSize PrefText::minimumSizeHint() const {
    if (!wordWrap())
        return QLabel::minimumSizeHint();
    // Any width will do: the text breaks wherever it must.
    return {fontMetrics().averageCharWidth() * 4, fontMetrics().height()};
}

// Drawn by hand so that the tone follows the palette.
void PrefText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(color());
    p.setFont(font());
    const QRect area = contentsRect();
    if (!wordWrap()) {
        p.drawText(area, int(alignment()), text());
        return;
    }
    // The width is that of the contents rectangle, the same one heightForWidth() gets by
    // subtracting the margins.
    QTextLayout layout(text(), font());
    const QList<QTextLine> lines = wrappedLines(layout, area.width());
    for (const QTextLine& line : lines) {
        double x = area.left();
        if (alignment() & Qt::AlignRight)
            x = area.right() + 1 - line.naturalTextWidth();
        else if (alignment() & Qt::AlignHCenter)
            x = area.left() + (area.width() - line.naturalTextWidth()) / 2;
        // draw() adds the line's own position, so its x is taken out and its y left in to stack
        // the lines. Wrapped text starts at the top whatever the vertical alignment.
        line.draw(&p, QPointF(x - line.x(), area.top()));
    }
}

SectionLabel::SectionLabel(const QString& title, QWidget* parent)
    : PrefText(title, 13, QFont::DemiBold, Tone::secondary, parent) {}

// ---- PrefRow ----

PrefRow::PrefRow(const QString& title, const std::optional<QString>& subtitle, QWidget* control,
                 QWidget* parent)
    : QWidget(parent)
    , m_title(new PrefText(title, 13, QFont::Normal, PrefText::Tone::primary))
    , m_subtitle(new PrefText(QString(), 11, QFont::Normal, PrefText::Tone::secondary))
    , m_control(control) {
    m_subtitle->setWordWrap(true);

    auto* text = new QWidget;
    // Together with the stretch of 1 below, this gives the text all the spare width and pushes the
    // control to the trailing edge.
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    row->addWidget(text, 1, Qt::AlignVCenter);
    row->addSpacing(12);
    if (control)
        row->addWidget(control, 0, Qt::AlignVCenter);
    // Done after the layouts have given the labels a parent: making a parentless label visible
    // would open it as a window of its own.
    setSubtitle(subtitle);
}

QString PrefRow::title() const {
    return m_title->text();
}

std::optional<QString> PrefRow::subtitle() const {
    // isHidden() tells whether the label was hidden explicitly. isVisible() would also be false
    // while the row's page is not on screen, and an existing subtitle would be reported as
    // missing.
    if (m_subtitle->isHidden())
        return std::nullopt;
    return m_subtitle->text();
}

void PrefRow::setSubtitle(const std::optional<QString>& subtitle) {
    m_subtitle->setText(subtitle.value_or(QString()));
    // Only nullopt hides the label, and a hidden label takes no room in the column. An empty
    // string still counts as a subtitle and keeps its place.
    m_subtitle->setVisible(subtitle.has_value());
}

// ---- GroupDivider ----

GroupDivider::GroupDivider(QWidget* parent)
    : QWidget(parent) {
    // The height stays at the hint's 9 px, which is what centres the line drawn at y = 4.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GroupDivider::sizeHint() const {
    return {0, 4 + 1 + 4};
}

void GroupDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, 4, width(), 1), PreferencesStyle::primary(this, 0.1));
}

// ---- PrefGroup ----

PrefGroup::PrefGroup(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(12, 8, 12, 8);
    m_layout->setSpacing(0);
}

void PrefGroup::add(QWidget* rowOrDivider) {
    m_layout->addWidget(rowOrDivider);
}

void PrefGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, PreferencesStyle::primary(this, 0.06));
}

// ---- PreferencesPage ----

PreferencesPage::PreferencesPage(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    setFixedWidth(pageWidth);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(14);
    m_layout->addStretch(1); // keeps the content at the top of a taller container
}

PrefGroup* PreferencesPage::addSection(const QString& title) {
    auto* group = new PrefGroup;
    // The index of the trailing stretch, which has to stay last. On a new page it is 0, so the
    // heading goes to 0, the group to 1 and the stretch moves to 2.
    const int end = m_layout->count() - 1;
    m_layout->insertWidget(end, new SectionLabel(title));
    m_layout->insertWidget(end + 1, group);
    return group;
}

void PreferencesPage::addItem(QWidget* widget, int spaceAbove) {
    const int end = m_layout->count() - 1;
    // With the stack's spacing of 14, a request for 20 adds a spacer of 6. A request of 14 or less
    // adds nothing, so it cannot bring two items closer than the normal spacing.
    if (spaceAbove > 0) {
        // The stack's own spacing already separates the two.
        m_layout->insertSpacing(end, std::max(0, spaceAbove - m_layout->spacing()));
        m_layout->insertWidget(end + 1, widget);
    } else {
        m_layout->insertWidget(end, widget);
    }
}

int PreferencesPage::idealHeight() const {
    // Wrapping subtitles make the height depend on the width, so it is asked for at the page's
    // fixed width; the plain size hint would not take that width into account.
    if (m_layout->hasHeightForWidth())
        return m_layout->totalHeightForWidth(pageWidth);
    return m_layout->totalSizeHint().height();
}

// ---- SwitchControl ----

SwitchControl::SwitchControl(QWidget* parent)
    : FocusRingButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// The switch starts off whatever the setting holds, so the caller sets the stored state. It can
// use setChecked() for that, which does not emit clicked and so writes nothing back. The switch
// has no parent until it is placed in a layout or given one.
SwitchControl* SwitchControl::bound(SettingsKey key) {
    auto* control = new SwitchControl;
    QObject::connect(control, &SwitchControl::clicked, control,
                     [key](bool on) { AppSettings::setValue(key, on); });
    return control;
}

QSize SwitchControl::sizeHint() const {
    return {34, 20};
}

void SwitchControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room around the track for the focus ring, which is drawn half a pixel
    // further out.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    if (showsFocusRing()) {
        p.setPen(QPen(PreferencesStyle::accent(this, 0.5), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 0.5, radius + 0.5);
    }
    p.setPen(Qt::NoPen);
    QColor fill =
        isChecked() ? PreferencesStyle::accent(this) : PreferencesStyle::primary(this, 0.16);
    // Halves whichever fill was chosen, so a disabled switch still shows whether it is on.
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);
    // The knob keeps 2 px from the track's edges. At 34 by 20 the track runs from 1 to 33 and is
    // 18 high, so the knob is 14 wide and starts at 3 when off and at 17 when on.
    const double d = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    const QRectF knob(x, track.top() + 2, d, d);
    // A faint dark disc half a pixel lower shows under the white knob as its shadow.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knob.translated(0, 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

// ---- SegmentedChoice ----

namespace {

// One option of a SegmentedChoice. It paints a raised plate only when checked; otherwise the
// choice's own background shows through behind the text.
class Segment : public FocusRingButton {
public:
    explicit Segment(const QString& text, QWidget* parent)
        : FocusRingButton(parent) {
        setText(text);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setFont(PreferencesStyle::font(this, 12));
    }
    // The text's width plus 11 px on either side.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 22, 22}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked()) {
            // A window colour in the darker half of the lightness range counts as dark. White
            // would glare there, so the plate becomes a translucent layer of the text colour.
            const bool dark = palette().color(QPalette::Window).lightness() < 128;
            p.setPen(QPen(PreferencesStyle::primary(this, 0.1), 0.5));
            p.setBrush(dark ? PreferencesStyle::primary(this, 0.28) : QColor(Qt::white));
            p.drawRoundedRect(r, 5, 5);
        }
        if (showsFocusRing()) {
            p.setPen(QPen(PreferencesStyle::accent(this, 0.6), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 5, 5);
        }
        p.setPen(PreferencesStyle::primary(this, isChecked() ? 1.0 : 0.8));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedChoice::SegmentedChoice(const QList<Option>& options, QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_group(new QButtonGroup(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        auto* segment = new Segment(options[i].label, this);
        // The button's id is the option's index; the click handler, setCurrentValue() and
        // currentValue() all rely on that match.
        m_group->addButton(segment, i);
        row->addWidget(segment);
    }
    // idClicked comes from clicks and not from setChecked(), which is why setCurrentValue() emits
    // nothing.
    connect(m_group, &QButtonGroup::idClicked, this,
            [this](int id) { emit chosen(m_options.value(id).value); });
}

void SegmentedChoice::setCurrentValue(const QVariant& value) {
    // An exclusive group does not let its checked button be unchecked, so a value that matches no
    // option could not clear the old selection. Exclusivity is lifted for the loop and restored
    // after it.
    m_group->setExclusive(false);
    for (int i = 0; i < m_options.size(); ++i)
        m_group->button(i)->setChecked(m_options[i].value == value);
    m_group->setExclusive(true);
}

QVariant SegmentedChoice::currentValue() const {
    const int id = m_group->checkedId();
    // The group reports -1 when nothing is checked, and the result is then an invalid QVariant.
    return id < 0 ? QVariant() : m_options[id].value;
}

QList<QAbstractButton*> SegmentedChoice::segments() const {
    return m_group->buttons();
}

void SegmentedChoice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(PreferencesStyle::primary(this, 0.08));
    p.drawRoundedRect(QRectF(rect()), 7, 7);
}

// ---- ValueSlider ----

namespace {

// Steps such as 0.05 are counted in hundredths, so that every step value is the decimal
// number it names (0.15 + 8 steps is 0.55, not 0.5499999999999999).
double decimalScale(double step) {
    // Multiplies by ten until the step is whole within a small tolerance: 0.05 becomes 0.5, then
    // 5, so the scale is 100. A step that never becomes whole, such as a third, stops at 1000000.
    double scale = 1;
    for (int i = 0; i < 6 && std::fabs(step * scale - std::round(step * scale)) > 1e-9; ++i)
        scale *= 10;
    return scale;
}

} // namespace

ValueSlider::ValueSlider(double minimum, double maximum, double step,
                         std::function<QString(double)> label, QWidget* parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_step(step)
    , m_format(std::move(label))
    , m_slider(new QSlider(Qt::Horizontal))
    , m_label(new PrefText(QString(), 11, QFont::Normal, PrefText::Tone::secondary)) {
    // The slider counts steps, not values. The quotient is rounded because a division such as 0.85
    // / 0.05 can land just under 17, and truncating it would lose the last step. The step must not
    // be zero.
    m_slider->setRange(0, int(std::lround((maximum - minimum) / step)));
    m_slider->setMaximumWidth(140);
    m_slider->setMinimumWidth(140);
    m_label->setFont(PreferencesStyle::monospacedFont(11));
    m_label->setFixedWidth(30);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_slider);
    row->addWidget(m_label);
    // Runs for changes that setValue() does not block, such as a drag. Until the first change or
    // setValue() call, the value is 0 and the label is empty.
    connect(m_slider, &QSlider::valueChanged, this, [this](int k) {
        m_value = valueAtStep(k);
        m_label->setText(m_format(m_value));
        emit valueChosen(m_value);
    });
}

double ValueSlider::valueAtStep(int step) const {
    const double scale = decimalScale(m_step);
    // Adds whole units and divides once, so no error builds up: 0.15 and eight steps of 0.05 are
    // 15 + 8 × 5 = 55, then 55 / 100. The minimum is rounded to the same units, so it must not
    // have more decimals than the step.
    return double(std::llround(m_minimum * scale) + step * std::llround(m_step * scale)) / scale;
}

void ValueSlider::setValue(double value) {
    m_value = value;
    // With a minimum of 0.15 and a step of 0.05, 0.57 lies 8.4 steps in and puts the thumb at 8,
    // while m_value and the label keep 0.57. A value that is not finite puts the thumb at the
    // start.
    const double position = std::isfinite(value) ? std::round((value - m_minimum) / m_step) : 0;
    // Without the block, the valueChanged handler would replace m_value with the nearest step's
    // value and emit valueChosen as if the user had moved the thumb.
    const QSignalBlocker block(m_slider);
    // Clamped while still a double, since converting a huge position to int first would be
    // undefined.
    m_slider->setValue(
        int(std::clamp(position, double(m_slider->minimum()), double(m_slider->maximum()))));
    m_label->setText(m_format(value));
}

// ---- SmallButton ----

SmallButton::SmallButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent) {
    setFont(PreferencesStyle::font(this, 11));
    // In a dialog, an auto-default button can become the one that Return presses; this keeps these
    // buttons out of that role.
    setAutoDefault(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
