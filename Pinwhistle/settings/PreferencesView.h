#pragma once

#include "settings/FocusRingButton.h"
#include "store/SettingsKey.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QSlider;
class QVBoxLayout;

// The building blocks every Preferences tab is made of, and their look. Sizes are
// device-independent pixels; "primary" and "secondary" are the window text colour at full and
// at lower alpha, the accent is the palette's highlight, so both appearances are covered.
namespace PreferencesStyle {

inline constexpr double secondaryAlpha = 0.55;

QColor primary(const QWidget* widget, double alpha = 1.0);
QColor secondary(const QWidget* widget, double alpha = 1.0);
QColor accent(const QWidget* widget, double alpha = 1.0);

inline const QColor systemGreen{0x34, 0xC7, 0x59};
inline const QColor systemOrange{0xFF, 0x95, 0x00};
inline const QColor systemYellow{0xFF, 0xCC, 0x00};

// The colour at `alpha` opacity.
inline QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// The widget's font at a pixel size and weight.
QFont font(const QWidget* widget, int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// A value label's number: the value with its fraction dropped, after the binary drift of a
// decimal step is removed (0.57 × 100 shows 57, not 56).
QString wholeNumber(double value);

} // namespace PreferencesStyle

// A text drawn in a tone of the window text colour. Asked to wrap, it breaks at word
// boundaries, and inside a word too long for a line (a folder path), never running past its
// width.
class PrefText : public QLabel {
    Q_OBJECT
public:
    enum class Tone { primary, secondary, accent };
    PrefText(const QString& text, int pixelSize, QFont::Weight weight, Tone tone,
             QWidget* parent = nullptr);

    void setTone(Tone tone, double alpha = 1.0);
    void setColor(const QColor& color); // a fixed colour instead of a tone
    QColor color() const;

    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
    double m_alpha = 1.0;
    std::optional<QColor> m_fixed;
};

// A heading above a group: 13 px semibold, secondary.
class SectionLabel : public PrefText {
    Q_OBJECT
public:
    explicit SectionLabel(const QString& title, QWidget* parent = nullptr);
};

// A title, an optional subtitle that wraps (and so makes the row taller rather than being
// cut), at least 12 px of space, and the trailing control.
class PrefRow : public QWidget {
    Q_OBJECT
public:
    PrefRow(const QString& title, const std::optional<QString>& subtitle, QWidget* control,
            QWidget* parent = nullptr);

    QString title() const;
    std::optional<QString> subtitle() const;
    void setSubtitle(const std::optional<QString>& subtitle);
    QWidget* control() const { return m_control; }
    PrefText* titleLabel() const { return m_title; }
    PrefText* subtitleLabel() const { return m_subtitle; }

private:
    PrefText* m_title;
    PrefText* m_subtitle;
    QWidget* m_control;
};

// A thin line between two rows of a group, 4 px of space above and below.
class GroupDivider : public QWidget {
    Q_OBJECT
public:
    explicit GroupDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The rounded box around a section's rows: primary at 6 % behind them, corner radius 10.
class PrefGroup : public QWidget {
    Q_OBJECT
public:
    explicit PrefGroup(QWidget* parent = nullptr);
    void add(QWidget* rowOrDivider);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

// A tab page: sections of a heading and a group, 14 px apart, padded 20 on every side; exactly
// 560 px wide and its ideal height, kept at the top of a taller container.
class PreferencesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageWidth = 560;

    explicit PreferencesPage(QWidget* parent = nullptr);

    PrefGroup* addSection(const QString& title);
    // Anything else the page holds below its sections, in order.
    void addItem(QWidget* widget, int spaceAbove = 0);

    // The height the page's content wants at its width (what the window is fitted to).
    virtual int idealHeight() const;

private:
    QVBoxLayout* m_layout;
};

// The switch: an on/off control with an empty label.
class SwitchControl : public FocusRingButton {
    Q_OBJECT
public:
    explicit SwitchControl(QWidget* parent = nullptr);
    // A switch that stores every click in one Boolean setting.
    static SwitchControl* bound(SettingsKey key);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The segmented choice: one option per value, exactly one selected, at its ideal size.
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString label;
        QVariant value;
    };
    explicit SegmentedChoice(const QList<Option>& options, QWidget* parent = nullptr);

    // Selects the option of that value, or none; emits nothing.
    void setCurrentValue(const QVariant& value);
    QVariant currentValue() const;
    QList<QAbstractButton*> segments() const;

signals:
    // The user chose an option (also the one already selected).
    void chosen(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Option> m_options;
    QButtonGroup* m_group;
};

// The value slider: a slider of whole steps, at most 140 wide, then its value label (11 px
// monospaced, secondary, 30 wide, trailing). Step k stands for minimum + k × step.
class ValueSlider : public QWidget {
    Q_OBJECT
public:
    ValueSlider(double minimum, double maximum, double step, std::function<QString(double)> label,
                QWidget* parent = nullptr);

    // Shows `value` (the thumb at the nearest step inside the range; the label shows `value`
    // itself); emits nothing.
    void setValue(double value);
    double value() const { return m_value; }
    QSlider* slider() const { return m_slider; }
    PrefText* valueLabel() const { return m_label; }
    double valueAtStep(int step) const;

signals:
    // The user moved the thumb to a new step.
    void valueChosen(double value);

private:
    double m_minimum;
    double m_step;
    std::function<QString(double)> m_format;
    double m_value = 0;
    QSlider* m_slider;
    PrefText* m_label;
};

// The small button: a standard push button with a text title, small control size.
class SmallButton : public QPushButton {
    Q_OBJECT
public:
    explicit SmallButton(const QString& title, QWidget* parent = nullptr);
};
