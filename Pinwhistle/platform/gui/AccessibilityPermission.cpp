/*
 * Derives the permission from whether the app has a live X11 connection, unless an override is
 * set. Nothing is cached: isTrusted() asks the platform afresh whenever no override stands.
 */
#include "platform/gui/AccessibilityPermission.h"

#include <QGuiApplication>
#include <QSettings>
#include <qguiapplication_platform.h>

namespace {
const QString promptShownKey = QStringLiteral("accessibilityPromptShown");
} // namespace

AccessibilityPermission::AccessibilityPermission(QObject* parent)
    : QObject(parent) {}

bool AccessibilityPermission::canGrabKeys() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection();
}

bool AccessibilityPermission::isTrusted() const {
    return m_override.value_or(canGrabKeys());
}

void AccessibilityPermission::setTrustedOverride(std::optional<bool> trusted) {
    // Effective answers are compared, not overrides: forcing true where the platform already says
    // true emits nothing.
    const bool before = isTrusted();
    m_override = trusted;
    if (isTrusted() != before)
        emit trustChanged();
}

void AccessibilityPermission::requestAndOpenSettings(QSettings& defaults) {
    if (!defaults.value(promptShownKey).toBool())
        defaults.setValue(promptShownKey, true);
}
