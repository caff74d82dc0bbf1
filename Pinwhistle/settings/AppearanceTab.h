#pragma once

#include "settings/PreferencesView.h"
#include "store/NoteColor.h"

#include <QAbstractButton>
#include <QSize>

#include <optional>

class QLineEdit;

// A row of the eight note colours as round swatches; the selected one wears a ring in the
// accent colour.
class ColorSwatches : public QWidget {
    Q_OBJECT
public:
    ColorSwatches(int diameter, QWidget* parent = nullptr);
    void setSelected(NoteColor color);
    NoteColor selected() const { return m_selected; }
    QList<QAbstractButton*> swatches() const { return m_swatches; }

signals:
    void chosen(NoteColor color);

private:
    NoteColor m_selected;
    QList<QAbstractButton*> m_swatches;
};

// What the size fields give: the text to store (none: store nothing) and the row's warning.
struct DefaultSizeEntry {
    std::optional<QString> stored;
    QString warning;
    bool operator==(const DefaultSizeEntry&) const = default;
};

// The Appearance tab: the app's accent colour, the colour, intensity and size of new notes,
// transparent backgrounds and sounds.
class AppearanceTab : public PreferencesPage {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 150;
    static constexpr int minimumHeight = 100;
    // The largest side a note file records; anything above is not taken as a size.
    static constexpr qint64 largestSide = 100000;

    explicit AppearanceTab(QWidget* parent = nullptr);

    // The stored "defaultNoteSize" as whole numbers; 280 × 200 when it does not read as a size
    // of finite numbers.
    static QSize storedSizeAsWholeNumbers();
    // A whole number as the size fields take it: an optional sign and decimal digits, nothing
    // else, no larger than a note's largest side.
    static std::optional<qint64> wholeNumber(const QString& text);
    static DefaultSizeEntry validateSize(const QString& width, const QString& height);

    ColorSwatches* accentSwatches() const { return m_accent; }
    ColorSwatches* colorSwatches() const { return m_color; }
    ValueSlider* intensitySlider() const { return m_intensity; }
    QLineEdit* widthField() const { return m_width; }
    QLineEdit* heightField() const { return m_height; }
    PrefRow* sizeRow() const { return m_sizeRow; }
    SwitchControl* transparencySwitch() const { return m_transparency; }
    SwitchControl* soundSwitch() const { return m_sound; }

    // What the page does each time it is shown.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void validateAndSaveSize();

    ColorSwatches* m_accent;
    ColorSwatches* m_color;
    ValueSlider* m_intensity;
    QLineEdit* m_width;
    QLineEdit* m_height;
    PrefRow* m_sizeRow;
    SwitchControl* m_transparency;
    SwitchControl* m_sound;
};
