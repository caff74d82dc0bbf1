#pragma once

#include "platform/NotificationCenter.h"
#include "settings/FocusRingButton.h"
#include "settings/PreferencesView.h"
#include "store/SettingsKey.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>
#include <vector>

class AccessibilityPermission;
class QComboBox;
class ShortcutBadgeRecorder;
class ShortcutBadgesView;

// One hotkey row's control: the shortcut's badges, a button that starts recording (click,
// Space, or a screen reader's press).
class HotkeyRowButton : public FocusRingButton {
    Q_OBJECT
public:
    HotkeyRowButton(const QString& label, QWidget* parent = nullptr);
    void setShortcut(const QString& shortcut);
    QString shortcut() const;
    QString label() const { return m_label; }
    ShortcutBadgesView* badges() const { return m_badges; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    ShortcutBadgesView* m_badges;
};

// The floating box below a hotkey row while its new shortcut is recorded.
class RecordingPopover : public QWidget {
    Q_OBJECT
public:
    RecordingPopover(QWidget* anchor, ShortcutBadgeRecorder* recorder);
    ShortcutBadgeRecorder* recorder() const { return m_recorder; }
    // Below the anchor, its arrow on the anchor's bottom edge.
    void present();

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
    ShortcutBadgeRecorder* m_recorder;
};

// The Hotkeys tab: the four changeable global hotkeys and their recorder, whether they can
// work (the Accessibility permission), the floating trigger's options and the way to the
// shortcut cheat sheet. It posts a plain notification after each change; the app shell
// re-reads the settings.
class HotkeysTab : public PreferencesPage {
    Q_OBJECT
public:
    struct HotkeyRowSpec {
        QString id;
        QString label;
        SettingsKey keyKey;
        SettingsKey modKey;
        QString fallback;
        QString notification;
    };
    static const std::vector<HotkeyRowSpec>& hotkeyRows();

    // `permission` answers whether the hotkeys can work; none: the platform's own answer.
    explicit HotkeysTab(AccessibilityPermission* permission = nullptr, QWidget* parent = nullptr);
    ~HotkeysTab() override;

    std::optional<QString> recordingField() const { return m_recordingField; }
    void setRecordingField(const std::optional<QString>& id);
    RecordingPopover* popover() const { return m_popover; }

    HotkeyRowButton* hotkeyButton(const QString& id) const;
    QString display(const QString& id) const;
    bool accessibilityTrusted() const { return m_accessibilityTrusted; }

    SwitchControl* showTriggerSwitch() const { return m_showTrigger; }
    QComboBox* clickActionPicker() const { return m_clickAction; }
    QComboBox* doubleActionPicker() const { return m_doubleAction; }
    QList<QWidget*> triggerOptions() const { return m_triggerOptions; }
    QWidget* accessibilityStatusRow() const { return m_statusRow; }
    QAbstractButton* cheatSheetButton() const { return m_cheatSheet; }

    // What the tab does each time it comes on screen.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onRecord(const HotkeyRowSpec& row, quint16 keyCode, quint64 modifiers);
    void setAccessibilityTrusted(bool trusted);
    void buildStatusRow();
    void showTriggerOptions(bool shown);
    bool currentTrust() const;

    QPointer<AccessibilityPermission> m_permission;
    std::optional<QString> m_recordingField;
    QPointer<RecordingPopover> m_popover;
    std::vector<HotkeyRowButton*> m_buttons;
    bool m_accessibilityTrusted;

    SwitchControl* m_showTrigger;
    QComboBox* m_clickAction;
    QComboBox* m_doubleAction;
    QList<QWidget*> m_triggerOptions;
    QWidget* m_statusRow;
    QAbstractButton* m_cheatSheet;
    NotificationCenter::Token m_permissionObserver;
};
