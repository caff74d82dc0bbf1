/*
 * Builds a settings page whose controls write to AppSettings as the user works them, and which
 * refresh() fills again from the stored values at construction and on every show. A click in a
 * colour row passes through setSelected(), which rechecks the whole row, and leaves as chosen(),
 * which the page stores. The two size fields share one path: an edit in either validates both
 * texts, and only a pair that parses is stored. Filling the swatches and size fields from code
 * emits neither chosen() nor textEdited, so showing the page does not write those settings back.
 */
#include "settings/AppearanceTab.h"

#include "noteview/NoteSizeString.h"
#include "platform/NotificationCenter.h"
#include "store/AppSettings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include <charconv>
#include <cmath>

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class Swatch : public FocusRingButton {
public:
    Swatch(NoteColor color, int diameter, QWidget* parent)
        : FocusRingButton(parent)
        , m_color(color)
        , m_diameter(diameter) {
        // A checkable button holds the selection state that paintEvent reads through isChecked();
        // ColorSwatches keeps the row exclusive.
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(color.rawValue());
        // The 4 extra pixels leave 2 on each side for the rings: a diameter of 22 makes a 26 × 26
        // widget.
        setFixedSize(diameter + 4, diameter + 4);
    }
    NoteColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const SRGBColor c = m_color.paletteColor();
        const QPointF centre = QRectF(rect()).center();
        const double r = m_diameter / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)));
        p.drawEllipse(centre, r, r);
        // The border is drawn inside the circle.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(PreferencesStyle::primary(this, 0.2), 1));
        // Taking half the 1 px pen off the radius does this: for a diameter of 22 the stroke runs
        // from 10 to 11, the circle's edge.
        p.drawEllipse(centre, r - 0.5, r - 0.5);
        // Selection wins over focus, so a selected swatch with keyboard focus shows only the
        // stronger ring.
        if (isChecked()) {
            p.setPen(QPen(PreferencesStyle::accent(this), 2.5));
            // The inset is half the pen's width, so the stroke ends at the widget's edge instead
            // of being clipped. For a diameter of 22 the radius is 13 - 1.25 = 11.75, and the
            // stroke covers 10.5 to 13, overlapping the colour slightly.
            const double ring = (m_diameter + 4) / 2.0 - 1.25;
            p.drawEllipse(centre, ring, ring);
        } else if (showsFocusRing()) {
            p.setPen(QPen(PreferencesStyle::accent(this, 0.5), 1.5));
            // Here the radius is 13 - 0.75 = 12.25 for a diameter of 22; the stroke covers 11.5 to
            // 13 and leaves a half-pixel gap around the colour.
            const double ring = (m_diameter + 4) / 2.0 - 0.75;
            p.drawEllipse(centre, ring, ring);
        }
    }

private:
    NoteColor m_color;
    int m_diameter;
};

// A stored name that matches no colour is shown as yellow; the setting itself is left as it is.
NoteColor colorNamed(const QString& name) {
    return NoteColor::fromRawValue(name).value_or(NoteColor::yellow);
}

} // namespace

// ---- ColorSwatches ----

ColorSwatches::ColorSwatches(int diameter, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The rings reach 2 px beyond each swatch, so the swatches themselves are 6 apart.
    row->setSpacing(6 - 4);
    for (NoteColor color : NoteColor::allCases()) {
        auto* swatch = new Swatch(color, diameter, this);
        m_swatches << swatch;
        row->addWidget(swatch);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            // Qt toggles a checkable button before it emits clicked, so a click on the selected
            // swatch has just unchecked it. This call checks it again and clears the others, and
            // it runs before chosen() so that receivers already find the new selected() colour.
            setSelected(color);
            emit chosen(color);
        });
    }
    setSelected(NoteColor::yellow);
}

// Emits nothing, so it can show a stored colour without saving it. The cast relies on the
// constructor putting only Swatch objects into the list.
void ColorSwatches::setSelected(NoteColor color) {
    m_selected = color;
    for (QAbstractButton* swatch : std::as_const(m_swatches))
        swatch->setChecked(static_cast<Swatch*>(swatch)->color() == color);
}

// ---- AppearanceTab ----

QSize AppearanceTab::storedSizeAsWholeNumbers() {
    const std::optional<QSizeF> size = noteSizeFromString(AppSettings::defaultNoteSize());
    // Converting a double outside int's range is undefined behaviour, so the range is checked
    // before the casts below. NaN and infinities fail here as well.
    const auto whole = [](double v) { return std::isfinite(v) && std::fabs(v) < 2147483647.0; };
    if (!size || !whole(size->width()) || !whole(size->height()))
        return {280, 200};
    // Fractions are cut, not rounded: 280.9 becomes 280. The minimum is not applied here, so a
    // smaller stored size is returned as it stands.
    return {int(std::trunc(size->width())), int(std::trunc(size->height()))};
}

std::optional<qint64> AppearanceTab::wholeNumber(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt; // other scripts' digits are no decimal digits here
    }
    // Nothing is lost in this conversion, since the loop has let only ASCII through.
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (*begin == '+')
        ++begin; // from_chars takes a minus sign only
    // A lone "+" leaves nothing to parse, and "++5" fails on its second sign. The last test stops
    // "+-5", which from_chars would read as -5 once the plus is skipped. A plain "-5" passes.
    if (begin == end || *begin == '+' || (begin != bytes.constData() && *begin == '-'))
        return std::nullopt;
    qint64 value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Stopping short of the end means trailing characters, so "12px" fails; a number too large for
    // qint64 comes back as an error.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    // A file records no side above this, so a larger number is no note size.
    if (value > largestSide)
        return std::nullopt;
    return value;
}

// Both sides must parse before anything is returned. While one field is empty or half typed the
// result has neither text nor warning, and the last stored size stays in force.
DefaultSizeEntry AppearanceTab::validateSize(const QString& width, const QString& height) {
    const std::optional<qint64> w = wholeNumber(width);
    if (!w)
        return {};
    const std::optional<qint64> h = wholeNumber(height);
    if (!h)
        return {};
    DefaultSizeEntry entry;
    if (*w < minimumWidth || *h < minimumHeight)
        entry.warning = text("Minimum size is 150 × 100");
    // Each side is raised on its own: "300" and "50" give "300x100" with the warning. Negative
    // numbers are raised the same way.
    entry.stored = QStringLiteral("%1x%2")
                       .arg(std::max<qint64>(*w, minimumWidth))
                       .arg(std::max<qint64>(*h, minimumHeight));
    return entry;
}

AppearanceTab::AppearanceTab(QWidget* parent)
    : PreferencesPage(parent)
    , m_accent(new ColorSwatches(22))
    , m_color(new ColorSwatches(24))
    , m_intensity(new ValueSlider(
          0.15, 1.0, 0.05,
          [](double v) { return PreferencesStyle::wholeNumber(v * 100) + QStringLiteral("%"); }))
    , m_width(new QLineEdit)
    , m_height(new QLineEdit)
    , m_transparency(SwitchControl::bound(SettingsKey::windowTransparency))
    , m_sound(SwitchControl::bound(SettingsKey::soundEnabled)) {
    connect(m_accent, &ColorSwatches::chosen, this, [](NoteColor color) {
        // The colour is stored before the notification is posted, so a listener that reads the
        // setting on receipt gets the new one.
        AppSettings::setValue(SettingsKey::appAccentColor, color.rawValue());
        NotificationCenter::defaultCenter().post(NotificationName::AppAccentColorChanged);
    });
    connect(m_color, &ColorSwatches::chosen, this, [](NoteColor color) {
        AppSettings::setValue(SettingsKey::defaultNoteColor, color.rawValue());
    });
    connect(m_intensity, &ValueSlider::valueChosen, this,
            [](double v) { AppSettings::setValue(SettingsKey::defaultNoteOpacity, v); });

    auto* sizeFields = new QWidget;
    auto* fields = new QHBoxLayout(sizeFields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(4);
    for (QLineEdit* field : {m_width, m_height}) {
        field->setFixedWidth(50);
        field->setFont(PreferencesStyle::font(this, 12));
        // textEdited fires for the user's typing but not for setText(), which keeps refresh() from
        // saving. It fires per keystroke: typing "300" as the width stores 150 after "3" and "30",
        // then 300.
        connect(field, &QLineEdit::textEdited, this, [this] { validateAndSaveSize(); });
    }
    m_width->setAccessibleName(text("Width"));
    m_height->setAccessibleName(text("Height"));
    fields->addWidget(m_width);
    fields->addWidget(new PrefText(text("×"), 12, QFont::Normal, PrefText::Tone::secondary));
    fields->addWidget(m_height);
    fields->addWidget(new PrefText(text("px"), 11, QFont::Normal, PrefText::Tone::secondary));
    m_sizeRow = new PrefRow(text("Default size"), std::nullopt, sizeFields);

    addSection(text("App accent"))
        ->add(new PrefRow(text("Accent color"),
                          text("Tints palette highlights and the trigger widget. Independent from "
                               "note default color."),
                          m_accent));
    PrefGroup* defaults = addSection(text("Note defaults"));
    defaults->add(new PrefRow(text("Default color"), std::nullopt, m_color));
    defaults->add(new GroupDivider);
    defaults->add(new PrefRow(text("Default intensity"), std::nullopt, m_intensity));
    defaults->add(new GroupDivider);
    defaults->add(m_sizeRow);
    addSection(text("Windows"))
        ->add(
            new PrefRow(text("Transparent backgrounds"),
                        text("Active blur behind notes. When off, notes use a muted frosted style "
                             "with lower GPU usage."),
                        m_transparency));
    addSection(text("Sound"))
        ->add(new PrefRow(text("Sound effects"), text("Snap click and reminder alarm sounds"),
                          m_sound));
    // Comes last because it writes into every control created above.
    refresh();
}

void AppearanceTab::refresh() {
    const QString accent = AppSettings::string(SettingsKey::appAccentColor);
    const QString noteColor = AppSettings::defaultNoteColorName();
    // Without a stored accent the row shows the default note colour. A stored but unknown accent
    // does not take that route; it becomes yellow.
    m_accent->setSelected(colorNamed(accent.isEmpty() ? noteColor : accent));
    m_color->setSelected(colorNamed(noteColor));
    m_intensity->setValue(AppSettings::defaultNoteOpacity());
    const QSize size = storedSizeAsWholeNumbers();
    // This replaces whatever was typed, so an entry below the minimum gives way to the stored,
    // raised number at the next showing.
    m_width->setText(QString::number(size.width()));
    m_height->setText(QString::number(size.height()));
    m_transparency->setChecked(AppSettings::boolean(SettingsKey::windowTransparency, true));
    m_sound->setChecked(AppSettings::boolDefaultingTrue(SettingsKey::soundEnabled));
}

void AppearanceTab::showEvent(QShowEvent* event) {
    refresh();
    PreferencesPage::showEvent(event);
}

// The fields keep what the user typed; a too-small entry stays visible with the warning while
// the raised value is stored.
void AppearanceTab::validateAndSaveSize() {
    const DefaultSizeEntry entry = validateSize(m_width->text(), m_height->text());
    m_sizeRow->setSubtitle(entry.warning.isEmpty() ? std::nullopt
                                                   : std::optional<QString>(entry.warning));
    // With no stored text the previous setting is kept.
    if (entry.stored)
        AppSettings::setValue(SettingsKey::defaultNoteSize, *entry.stored);
}
