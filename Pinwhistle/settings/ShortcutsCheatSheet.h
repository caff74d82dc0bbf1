#pragma once

#include "settings/ShortcutCatalog.h"

#include <QWidget>

class QVBoxLayout;

// Every keyboard shortcut and mouse gesture of the app on two columns of cards. The four
// changeable global hotkeys are read once, when the sheet is built: a sheet built again shows
// bindings recorded meanwhile, an open one keeps its texts. It has no controls.
class ShortcutsCheatSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 300;
    static constexpr int minimumSheetWidth = 680;

    explicit ShortcutsCheatSheet(QWidget* parent = nullptr);

    // The cards as built, left column first.
    QList<QWidget*> cards() const { return m_cards; }

private:
    QWidget* column(const std::vector<ShortcutCard>& cards);
    QWidget* shortcutCard(const ShortcutCard& card);
    QWidget* rowView(const ShortcutRow& row);

    QList<QWidget*> m_cards;
};
