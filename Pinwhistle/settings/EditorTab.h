#pragma once

#include "settings/PreferencesView.h"

class QComboBox;

// The Editor tab: the note editor's font, size and line spacing, the font of code, focusing a
// note on hover and the format toolbar. The four typographic controls post
// "EditorFontChanged" after every value they store; the two switches post nothing.
class EditorTab : public PreferencesPage {
    Q_OBJECT
public:
    explicit EditorTab(QWidget* parent = nullptr);

    QComboBox* familyPicker() const { return m_family; }
    QComboBox* codePicker() const { return m_code; }
    ValueSlider* sizeSlider() const { return m_size; }
    ValueSlider* lineSpacingSlider() const { return m_lineSpacing; }
    SwitchControl* focusOnHoverSwitch() const { return m_focusOnHover; }
    SwitchControl* formatToolbarSwitch() const { return m_formatToolbar; }

    // Shows the stored values.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* m_family;
    QComboBox* m_code;
    ValueSlider* m_size;
    ValueSlider* m_lineSpacing;
    SwitchControl* m_focusOnHover;
    SwitchControl* m_formatToolbar;
};
