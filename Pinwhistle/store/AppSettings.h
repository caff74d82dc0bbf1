#pragma once

#include "store/SettingsKey.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// The user settings store (QSettings, organisation "brindlemoss", application "Pinwhistle") and
// the typed readers that apply each key's default. Nothing is cached: every reader reads the
// store when it is called, so a change made elsewhere counts at the next read.
namespace AppSettings {

// Keys of single owners, kept outside SettingsKey.
namespace OtherKey {
inline const QString paletteOrigin = QStringLiteral("paletteOrigin");
inline const QString paletteIdleHeight = QStringLiteral("paletteIdleHeight");
inline const QString welcomeNotesSeeded = QStringLiteral("welcomeNotesSeeded");
inline const QString triggerHintShown = QStringLiteral("triggerHintShown");
inline const QString accessibilityPromptShown = QStringLiteral("accessibilityPromptShown");
inline const QString preferencesSelectedTab = QStringLiteral("preferencesSelectedTab");
inline const QString automaticallyChecksForUpdates = QStringLiteral("SUEnableAutomaticChecks");
} // namespace OtherKey

// The store every reader uses. By default the user's settings file; tests and tools point it
// at another file with useFile().
std::unique_ptr<QSettings> store();
void useFile(const QString& iniPath);
void useDefaultFile();
QString fileName();

// Announces every write of this process (setValue, remove) by its key text, after the store
// holds the new value, so that views can follow a setting live. Writes by other processes are
// not seen.
class ChangeNotifier : public QObject {
    Q_OBJECT
signals:
    void valueChanged(const QString& key);
};
ChangeNotifier& changes();

QVariant value(const QString& key);
QVariant value(SettingsKey key);
bool contains(SettingsKey key);
void setValue(SettingsKey key, const QVariant& value);
void setValue(const QString& key, const QVariant& value);
void remove(SettingsKey key);
void remove(const QString& key);

// Typed reads: the stored value when it reads as that type, otherwise the given default.
std::optional<bool> boolValue(const QVariant& v);
std::optional<double> numberValue(const QVariant& v);
bool boolean(SettingsKey key, bool defaultValue);
bool boolean(const QString& key, bool defaultValue);
double number(SettingsKey key, double defaultValue);
std::optional<double> number(SettingsKey key);
int integer(SettingsKey key, int defaultValue);
QString string(SettingsKey key, const QString& defaultValue = QString());

// True when the key is absent or holds something other than a Boolean.
bool boolDefaultingTrue(SettingsKey key);
double defaultNoteOpacity();
double editorLineSpacing();

QString vaultPath();
QString defaultNoteColorName(); // the stored name; the note model maps unknown names to yellow
QString defaultNoteSize();
double snapDistance();         // 14 when absent or stored as 0
double editorFontSize();       // 12
QString editorFont();          // "System"
QString codeFont();            // "System"
double paletteScale();         // 1.0
QString triggerAction();       // "toggle"
QString triggerDoubleAction(); // "none"
int tutorialStep();

// The four global hotkeys; a stored key code or modifier mask below 1 reads as the default.
enum class Hotkey { palette, newNote, paste, hide };
struct HotkeyCombo {
    int keyCode = 0;
    int modifiers = 0;
};
HotkeyCombo hotkey(Hotkey which);
HotkeyCombo defaultHotkey(Hotkey which);
SettingsKey keyCodeKey(Hotkey which);
SettingsKey modifiersKey(Hotkey which);

} // namespace AppSettings
