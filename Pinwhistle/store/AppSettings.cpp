/*
 * Reads and writes user settings through short-lived QSettings objects, a new one opened for every
 * call. A read turns the enum key into its text, fetches a QVariant, narrows it through boolValue,
 * numberValue or a type check, and falls back to the given default when the stored value does not
 * fit. A write stores, syncs and closes its store, then announces the key text through changes().
 * The state shared between calls is the override path, guarded by a mutex, and the one notifier.
 * The hotkey functions combine two settings into one key combination.
 */
#include "store/AppSettings.h"

#include <QMutex>
#include <QMutexLocker>

#include <charconv>
#include <cmath>

QString rawValue(SettingsKey key) {
    // Indexed by the integer value of SettingsKey, so the order here must match the enum's
    // declaration; two swapped entries would make each setting read the other's value. These texts
    // are the keys in the settings file, so changing one leaves values already saved under the old
    // text unread.
    static const char* const names[settingsKeyCount] = {
        "vaultPath",
        "onboardingCompleted",
        "defaultNoteColor",
        "defaultNoteOpacity",
        "defaultNoteSize",
        "defaultAllSpaces",
        "soundEnabled",
        "showTrigger",
        "showFormatToolbar",
        "snapEnabled",
        "snapDistance",
        "inverseGroupDrag",
        "focusOnHover",
        "windowTransparency",
        "editorFont",
        "codeFont",
        "editorFontSize",
        "editorLineSpacing",
        "appAccentColor",
        "paletteOpensMinimal",
        "paletteScale",
        "triggerAction",
        "triggerDoubleAction",
        "triggerX",
        "triggerY",
        "launchAtLogin",
        "hotkeyKeyCode",
        "hotkeyModifiers",
        "hideHotkeyKeyCode",
        "hideHotkeyModifiers",
        "pasteHotkeyKeyCode",
        "pasteHotkeyModifiers",
        "newNoteHotkeyKeyCode",
        "newNoteHotkeyModifiers",
        "alarmHaloStyle",
        "tutorialStep",
        "tutorialNote1",
        "tutorialNote2",
        "tutorialNotesCreated",
        "aboutMusicMuted",
    };
    return QString::fromLatin1(names[int(key)]);
}

// Built once by casting 0 to settingsKeyCount - 1, which relies on the enumerators being
// contiguous from zero.
const std::array<SettingsKey, settingsKeyCount>& allSettingsKeys() {
    static const std::array<SettingsKey, settingsKeyCount> keys = [] {
        std::array<SettingsKey, settingsKeyCount> all{};
        for (int i = 0; i < settingsKeyCount; ++i)
            all[std::size_t(i)] = SettingsKey(i);
        return all;
    }();
    return keys;
}

namespace AppSettings {
namespace {
// Guards overrideFile, which one thread may replace while another is opening a store.
QMutex fileMutex;
QString overrideFile; // empty: the user's settings file

} // namespace

// The caller owns the returned object. The lock covers choosing and opening the file, not later
// use, so a switch of file affects the next call and leaves stores already open on their old file.
std::unique_ptr<QSettings> store() {
    QMutexLocker lock(&fileMutex);
    if (!overrideFile.isEmpty())
        return std::make_unique<QSettings>(overrideFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("brindlemoss"), QStringLiteral("Pinwhistle"));
}

void useFile(const QString& iniPath) {
    QMutexLocker lock(&fileMutex);
    overrideFile = iniPath;
}

// An empty override is what store() takes as "use the user's settings file".
void useDefaultFile() {
    useFile(QString());
}

QString fileName() {
    return store()->fileName();
}

QVariant value(const QString& key) {
    return store()->value(key);
}
QVariant value(SettingsKey key) {
    return value(rawValue(key));
}
bool contains(SettingsKey key) {
    return store()->contains(rawValue(key));
}

ChangeNotifier& changes() {
    static ChangeNotifier notifier;
    return notifier;
}

// The inner scope closes the store before the signal goes out, so a slot that opens its own store
// reads the new value. The signal is sent even when the value equals the old one, so a directly
// connected slot that writes the same key unconditionally would call itself without end.
void setValue(const QString& key, const QVariant& v) {
    {
        auto s = store();
        s->setValue(key, v);
        s->sync();
    }
    emit changes().valueChanged(key);
}
void setValue(SettingsKey key, const QVariant& v) {
    setValue(rawValue(key), v);
}

// Announced like a write, even if the key was absent; a listener that reads the key again then
// gets its default.
void remove(const QString& key) {
    {
        auto s = store();
        s->remove(key);
        s->sync();
    }
    emit changes().valueChanged(key);
}
void remove(SettingsKey key) {
    remove(rawValue(key));
}

// The INI file keeps every value as text, so a Boolean or a number written earlier comes back
// as a string; these read such text as what it was written as.
std::optional<bool> boolValue(const QVariant& v) {
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Only the exact lower-case words count. "True", "1" or an integer 1 give no value, so the
    // caller's default applies.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<double> numberValue(const QVariant& v) {
    if (!v.isValid())
        return std::nullopt;
    // Bool is not among the accepted types, so a stored true does not read as the number 1.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        // Not-a-number and infinity are no setting's value; the reader's default applies.
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    case QMetaType::QString: {
        const QByteArray text = v.toString().trimmed().toLatin1();
        if (text.isEmpty())
            return std::nullopt;
        double d = 0;
        const char* end = text.constData() + text.size();
        // from_chars ignores the process locale and stops at the first character that does not
        // fit, so the test against end rejects partial numbers: "14px" stops at "p" and "12,5" at
        // the comma, and both give no value.
        auto [ptr, ec] = std::from_chars(text.constData(), end, d);
        if (ec != std::errc() || ptr != end || !std::isfinite(d))
            return std::nullopt;
        return d;
    }
    default:
        return std::nullopt;
    }
}

bool boolean(const QString& key, bool defaultValue) {
    return boolValue(value(key)).value_or(defaultValue);
}
bool boolean(SettingsKey key, bool defaultValue) {
    return boolean(rawValue(key), defaultValue);
}

std::optional<double> number(SettingsKey key) {
    return numberValue(value(key));
}
double number(SettingsKey key, double defaultValue) {
    return number(key).value_or(defaultValue);
}

int integer(SettingsKey key, int defaultValue) {
    const std::optional<double> d = number(key);
    // Fractions are refused, not rounded: 12.0 gives 12, while 12.5 gives the default. The range
    // test must precede the cast, because converting a double outside int's range is undefined. It
    // is symmetric, so -2147483648 also gives the default.
    if (!d || *d != std::floor(*d) || std::fabs(*d) > 2147483647.0)
        return defaultValue;
    return int(*d);
}

QString string(SettingsKey key, const QString& defaultValue) {
    const QVariant v = value(key);
    // Only text is accepted. An empty stored string is still a string and is returned as it is,
    // not replaced by the default.
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return defaultValue;
    return v.toString();
}

bool boolDefaultingTrue(SettingsKey key) {
    return boolean(key, true);
}
double defaultNoteOpacity() {
    return number(SettingsKey::defaultNoteOpacity, 0.85);
}
double editorLineSpacing() {
    return number(SettingsKey::editorLineSpacing, 4);
}

QString vaultPath() {
    return string(SettingsKey::vaultPath);
}
QString defaultNoteColorName() {
    return string(SettingsKey::defaultNoteColor, QStringLiteral("yellow"));
}
QString defaultNoteSize() {
    return string(SettingsKey::defaultNoteSize, QStringLiteral("280x200"));
}

double snapDistance() {
    const double d = number(SettingsKey::snapDistance, 14);
    // A stored 0 counts as unset; other numbers are returned unchanged.
    return d == 0 ? 14 : d;
}
double editorFontSize() {
    return number(SettingsKey::editorFontSize, 12);
}
QString editorFont() {
    return string(SettingsKey::editorFont, QStringLiteral("System"));
}
QString codeFont() {
    return string(SettingsKey::codeFont, QStringLiteral("System"));
}
double paletteScale() {
    return number(SettingsKey::paletteScale, 1.0);
}
QString triggerAction() {
    return string(SettingsKey::triggerAction, QStringLiteral("toggle"));
}
QString triggerDoubleAction() {
    return string(SettingsKey::triggerDoubleAction, QStringLiteral("none"));
}
int tutorialStep() {
    return integer(SettingsKey::tutorialStep, 0);
}

// The return after the switch serves values outside the enum. With no default label, compilers can
// warn when a new Hotkey is left out.
SettingsKey keyCodeKey(Hotkey which) {
    switch (which) {
    case Hotkey::palette:
        return SettingsKey::hotkeyKeyCode;
    case Hotkey::newNote:
        return SettingsKey::newNoteHotkeyKeyCode;
    case Hotkey::paste:
        return SettingsKey::pasteHotkeyKeyCode;
    case Hotkey::hide:
        return SettingsKey::hideHotkeyKeyCode;
    }
    return SettingsKey::hotkeyKeyCode;
}

// Must stay paired with keyCodeKey, since hotkey() reads one setting from each to build a
// combination.
SettingsKey modifiersKey(Hotkey which) {
    switch (which) {
    case Hotkey::palette:
        return SettingsKey::hotkeyModifiers;
    case Hotkey::newNote:
        return SettingsKey::newNoteHotkeyModifiers;
    case Hotkey::paste:
        return SettingsKey::pasteHotkeyModifiers;
    case Hotkey::hide:
        return SettingsKey::hideHotkeyModifiers;
    }
    return SettingsKey::hotkeyModifiers;
}

// Each pair is key code, then modifier mask. Both must be at least 1, because hotkey() takes
// smaller numbers as unset, and the four pairs must differ to keep the defaults from colliding.
HotkeyCombo defaultHotkey(Hotkey which) {
    switch (which) {
    case Hotkey::palette:
        return {49, 0x80000};
    case Hotkey::newNote:
        return {45, 0xC0000};
    case Hotkey::paste:
        return {9, 0xC0000};
    case Hotkey::hide:
        return {4, 0xC0000};
    }
    return {};
}

HotkeyCombo hotkey(Hotkey which) {
    const HotkeyCombo fallback = defaultHotkey(which);
    // The default of 0 makes an absent or unreadable setting fall below 1. The halves then fall
    // back separately: a stored key code 7 without a mask for newNote gives {7, 0xC0000}.
    HotkeyCombo combo{integer(keyCodeKey(which), 0), integer(modifiersKey(which), 0)};
    if (combo.keyCode < 1)
        combo.keyCode = fallback.keyCode;
    if (combo.modifiers < 1)
        combo.modifiers = fallback.modifiers;
    return combo;
}

} // namespace AppSettings
