#pragma once

#include "store/AppSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;

// The tray icon's menu: the main commands in a fixed order of 23 rows, the four commands that
// have global hotkeys showing the combination the user chose. Key equivalents are shown as Qt
// writes them and act only inside the open menu. The menu reports which row was chosen; its
// owner runs the command. Main thread only.
class StatusMenu : public QObject {
    Q_OBJECT
public:
    enum class Item {
        accessibilityWarning,
        accessibilityWarningSeparator,
        newNote,
        pasteAsNote,
        commandPalette,
        separator1,
        hideAllNotes,
        floatOnTop,
        separator2,
        tidyUp,
        sidebarRight,
        sidebarLeft,
        stackByColor,
        stackCollapsed,
        bottomStrip,
        previousArrangement,
        separator3,
        about,
        checkForUpdates,
        keyboardShortcuts,
        preferences,
        separator4,
        quit,
    };
    Q_ENUM(Item)
    static constexpr int rowCount = 23;

    explicit StatusMenu(QObject* parent = nullptr);
    ~StatusMenu() override;

    QMenu* menu() const { return m_menu.get(); }
    // The row's action; every row has one, separators included.
    QAction* action(Item item) const;
    // The rows in menu order.
    QList<QAction*> actions() const;

    // The combination of a hotkey row, read again from the settings.
    void refreshHotkeyShortcut(AppSettings::Hotkey which);
    void refreshHotkeyShortcuts();
    // "Show All Notes" with an open eye while the notes are hidden, else "Hide All Notes".
    void setNotesHidden(bool hidden);
    void setFloatingOnTop(bool floating);
    void setPreviousArrangementVisible(bool visible);

signals:
    // A command row was chosen.
    void triggered(StatusMenu::Item item);

private:
    void setSymbol(QAction* action, const QString& symbol);

    std::unique_ptr<QMenu> m_menu;
    std::map<Item, QPointer<QAction>> m_actions;
};
