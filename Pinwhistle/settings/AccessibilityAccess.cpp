#include "settings/AccessibilityAccess.h"

#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <QGuiApplication>

AccessibilityAccess AccessibilityAccess::system() {
    AccessibilityAccess access;
    access.isTrusted = [] { return QGuiApplication::platformName() == QLatin1String("xcb"); };
    access.requestAndOpenSettings = [] {
        // The first request only records that it was made; there is no settings pane to
        // open on this desktop, so later ones are logged.
        const QString& shown = AppSettings::OtherKey::accessibilityPromptShown;
        if (!AppSettings::boolean(shown, false)) {
            AppSettings::setValue(shown, true);
            return;
        }
        DiagnosticLog::shared().append(
            QStringLiteral("Global shortcuts need an X11 session; there is no permission to grant"),
            QStringLiteral("hotkey"));
    };
    return access;
}
