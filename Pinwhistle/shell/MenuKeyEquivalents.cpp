/*
 * Picks the key pair of a global hotkey and turns it into the sequence a menu shows.
 * hotkeyShortcut() runs the whole chain: menuHotkey() chooses between the stored and the default
 * pair, menuKeyEquivalent() decides whether the key can be shown, and shortcut() builds the
 * sequence.
 */
#include "shell/MenuKeyEquivalents.h"

#include "platform/KeyCodes.h"

#include <array>
#include <utility>

namespace MenuKeyEquivalents {
namespace {

// clang-format off
constexpr std::array<std::pair<quint16, char16_t>, 38> keyEquivalents{{
    {0, u'a'}, {1, u's'}, {2, u'd'}, {3, u'f'}, {4, u'h'}, {5, u'g'}, {6, u'z'}, {7, u'x'},
    {8, u'c'}, {9, u'v'},
    {11, u'b'}, {12, u'q'}, {13, u'w'}, {14, u'e'}, {15, u'r'}, {16, u'y'}, {17, u't'},
    {18, u'1'}, {19, u'2'}, {20, u'3'}, {21, u'4'}, {22, u'6'}, {23, u'5'},
    {25, u'9'}, {26, u'7'}, {28, u'8'}, {29, u'0'},
    {31, u'o'}, {32, u'u'}, {34, u'i'}, {35, u'p'}, {37, u'l'}, {38, u'j'}, {40, u'k'},
    {45, u'n'}, {46, u'm'},
    {49, u' '}, {50, u'`'},
}};
// clang-format on

} // namespace

// The code is compared at full width, so 65536 finds no row instead of being cut down to 0, the
// row of "a".
QString menuKeyEquivalent(qint64 keyCode) {
    for (const auto& [code, character] : keyEquivalents) {
        if (code == keyCode)
            return QString(QChar(character));
    }
    return QString();
}

QKeySequence shortcut(quint16 keyCode, quint64 modifiers) {
    const std::optional<QKeyCombination> combination =
        KeyCodes::toQtCombination(keyCode, modifiers & KeyCodes::Mask::combination);
    return combination ? QKeySequence(*combination) : QKeySequence();
}

AppSettings::HotkeyCombo menuHotkey(AppSettings::Hotkey which) {
    const int keyCode = AppSettings::integer(AppSettings::keyCodeKey(which), 0);
    const int modifiers = AppSettings::integer(AppSettings::modifiersKey(which), 0);
    // The pair is replaced as a whole: a good key code with modifiers 0 gives both default values,
    // never a mix.
    if (keyCode < 1 || modifiers < 1 || keyCode > 0xFFFF)
        return AppSettings::defaultHotkey(which);
    return {keyCode, modifiers};
}

QKeySequence hotkeyShortcut(AppSettings::Hotkey which) {
    const AppSettings::HotkeyCombo combo = menuHotkey(which);
    // Code 36, for example, has no row in the table, so its menu item shows no shortcut although
    // menuHotkey() still returns the pair.
    if (menuKeyEquivalent(combo.keyCode).isEmpty())
        return QKeySequence();
    return shortcut(quint16(combo.keyCode), quint64(combo.modifiers));
}

} // namespace MenuKeyEquivalents
