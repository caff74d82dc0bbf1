#pragma once

#include "settings/PreferencesView.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class FileRevealer;
class UpdateSession;

// An alert of the notes-folder change, as the dialogs show it.
struct VaultAlert {
    enum class Style { informational, warning };
    Style style = Style::warning;
    QString symbol;
    QString accessibility;
    QString title;
    QString message;
    QStringList buttons; // in order; the first is the default, the last answers Escape
};

// The modal dialogs of the notes-folder change; the defaults are Qt's folder dialog and
// message boxes, tests put their own.
struct VaultFolderDialogs {
    // The chosen folder's path; none when the user cancels.
    std::function<std::optional<QString>(QWidget* parent, const QString& message)> chooseFolder;
    // The index of the chosen button.
    std::function<int(QWidget* parent, const VaultAlert& alert)> alert;

    static VaultFolderDialogs standard();
};

// The General tab: starting at login, automatic update checks, the default Spaces visibility
// of notes, how the command palette opens and its size, magnetic snapping, and the notes
// folder with its change flow (ask for a folder, warn about iCloud Drive, offer to move the
// notes, store it and tell the app shell with "VaultPathChanged").
class GeneralTab : public PreferencesPage {
    Q_OBJECT
public:
    explicit GeneralTab(UpdateSession* updates = nullptr,
                        VaultFolderDialogs dialogs = VaultFolderDialogs::standard(),
                        QWidget* parent = nullptr);
    ~GeneralTab() override;

    void setDialogs(VaultFolderDialogs dialogs) { m_dialogs = std::move(dialogs); }
    void setRevealer(std::unique_ptr<FileRevealer> revealer);

    static QString currentVaultPath();
    void selectVaultPath();
    void reveal();

    // The symbol at 36 px centred on a 64 × 64 picture in `tint`; none without that symbol.
    static std::optional<QPixmap> centeredAlertIcon(const QString& symbol, const QColor& tint);

    // The alert texts of the flow.
    static VaultAlert iCloudAlert();
    static VaultAlert moveAlert(int noteCount);
    // The notes a folder holds: its visible files named "*.md"; 0 when it cannot be listed.
    static int countNotes(const QString& folder);

    bool automaticUpdates() const { return m_automaticUpdatesMirror; }
    void setAutomaticUpdates(bool on);

    SwitchControl* launchAtLoginSwitch() const { return m_launchAtLogin; }
    SwitchControl* automaticUpdatesSwitch() const { return m_automaticUpdates; }
    SegmentedChoice* spacesChoice() const { return m_spaces; }
    SegmentedChoice* paletteOpenChoice() const { return m_paletteOpen; }
    SegmentedChoice* paletteSizeChoice() const { return m_paletteSize; }
    SwitchControl* snapSwitch() const { return m_snap; }
    ValueSlider* snapStrengthSlider() const { return m_snapStrength; }
    SwitchControl* groupDragSwitch() const { return m_groupDrag; }
    PrefRow* notesFolderRow() const { return m_notesFolder; }
    QList<QWidget*> snappingOptions() const { return m_snappingOptions; }

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSnappingOptions(bool shown);

    QPointer<UpdateSession> m_updates;
    VaultFolderDialogs m_dialogs;
    std::unique_ptr<FileRevealer> m_revealer;
    bool m_automaticUpdatesMirror;

    SwitchControl* m_launchAtLogin;
    SwitchControl* m_automaticUpdates;
    SegmentedChoice* m_spaces;
    SegmentedChoice* m_paletteOpen;
    SegmentedChoice* m_paletteSize;
    SwitchControl* m_snap;
    ValueSlider* m_snapStrength;
    SwitchControl* m_groupDrag;
    PrefRow* m_notesFolder;
    QList<QWidget*> m_snappingOptions;
};
