/*
 * Builds a settings page for fonts, spacing and editing switches. Font pickers and number sliders
 * come from two helpers that tie each control to one key: a user's choice is stored, then
 * announced with EditorFontChanged. The switches are bound to their keys by SwitchControl and post
 * nothing from here. refresh() loads the stored values into the controls at the end of
 * construction and on every show.
 */
#include "settings/EditorTab.h"

#include "editor/NoteFont.h"
#include "platform/NotificationCenter.h"
#include "store/AppSettings.h"

#include <QComboBox>

namespace {

void postFontChanged() {
    NotificationCenter::defaultCenter().post(NotificationName::EditorFontChanged);
}

// One item per entry, each named in its own regular face (the system font for "System").
QComboBox* fontPicker(const std::vector<NoteFont>& fonts, SettingsKey key) {
    auto* picker = new QComboBox;
    picker->setFixedWidth(160);
    for (const NoteFont& entry : fonts) {
        // The name is both the label and the item's data; the data is what gets stored and what
        // refresh() searches for.
        picker->addItem(entry.name, entry.name);
        QFont face = entry.regular ? NoteFont::nsFont(entry.name, 12, QFont::Normal) : QFont();
        // Set on every face, the system font included, so that all items are listed at the same
        // size.
        face.setPixelSize(12);
        picker->setItemData(picker->count() - 1, face, Qt::FontRole);
    }
    // activated comes from the user's choice and not from setCurrentIndex(), so refresh() does not
    // write settings. It also fires when the current item is picked again, which the comparison
    // below catches.
    QObject::connect(picker, &QComboBox::activated, picker, [picker, key](int index) {
        const QString name = picker->itemData(index).toString();
        // With nothing stored the font in use counts as "System", so picking that item stores and
        // posts nothing.
        if (AppSettings::string(key, QStringLiteral("System")) == name)
            return; // the font in use already
        // Stored before posting, so that listeners reading the setting find the new font.
        AppSettings::setValue(key, name);
        postFontChanged();
    });
    return picker;
}

// Steps by 1 and shows the unit after the number, as in "12pt". The lambdas capture unit and key
// by value because they outlive this call.
ValueSlider* numberSlider(double minimum, double maximum, const QString& unit, SettingsKey key) {
    auto* slider = new ValueSlider(
        minimum, maximum, 1, [unit](double v) { return PreferencesStyle::wholeNumber(v) + unit; });
    QObject::connect(slider, &ValueSlider::valueChosen, slider, [key](double value) {
        AppSettings::setValue(key, value);
        postFontChanged();
    });
    return slider;
}

} // namespace

EditorTab::EditorTab(QWidget* parent)
    : PreferencesPage(parent)
    , m_family(fontPicker(NoteFont::available(), SettingsKey::editorFont))
    , m_code(fontPicker(NoteFont::codeAvailable(), SettingsKey::codeFont))
    , m_size(numberSlider(10, 18, QStringLiteral("pt"), SettingsKey::editorFontSize))
    , m_lineSpacing(numberSlider(0, 12, QStringLiteral("px"), SettingsKey::editorLineSpacing))
    , m_focusOnHover(SwitchControl::bound(SettingsKey::focusOnHover))
    , m_formatToolbar(SwitchControl::bound(SettingsKey::showFormatToolbar)) {
    PrefGroup* font = addSection(QStringLiteral("Font"));
    font->add(new PrefRow(QStringLiteral("Family"), std::nullopt, m_family));
    font->add(new GroupDivider);
    font->add(new PrefRow(QStringLiteral("Size"), std::nullopt, m_size));
    font->add(new GroupDivider);
    font->add(new PrefRow(QStringLiteral("Line spacing"), std::nullopt, m_lineSpacing));

    PrefGroup* code = addSection(QStringLiteral("Code"));
    code->add(new PrefRow(QStringLiteral("Font"),
                          QStringLiteral("For inline code and fenced blocks"), m_code));

    PrefGroup* editor = addSection(QStringLiteral("Editor"));
    editor->add(new PrefRow(QStringLiteral("Focus on hover"),
                            QStringLiteral("Activate note editing when cursor enters"),
                            m_focusOnHover));
    editor->add(new GroupDivider);
    editor->add(new PrefRow(QStringLiteral("Format toolbar"),
                            QStringLiteral("Show formatting options on text selection"),
                            m_formatToolbar));
    refresh();
}

void EditorTab::refresh() {
    // A stored name the pickers do not offer selects nothing and stays stored.
    m_family->setCurrentIndex(m_family->findData(AppSettings::editorFont()));
    // findData() gives -1 for an unknown name, and index -1 clears the picker.
    m_code->setCurrentIndex(m_code->findData(AppSettings::codeFont()));
    m_size->setValue(AppSettings::editorFontSize());
    m_lineSpacing->setValue(AppSettings::editorLineSpacing());
    // The two switches differ when nothing is stored: focus on hover starts off, the format
    // toolbar on.
    m_focusOnHover->setChecked(AppSettings::boolean(SettingsKey::focusOnHover, false));
    m_formatToolbar->setChecked(AppSettings::boolDefaultingTrue(SettingsKey::showFormatToolbar));
}

void EditorTab::showEvent(QShowEvent* event) {
    // Picks up settings changed elsewhere since the page was last shown.
    refresh();
    PreferencesPage::showEvent(event);
}
