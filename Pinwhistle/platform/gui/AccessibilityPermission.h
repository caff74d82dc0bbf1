#pragma once

#include <QObject>

#include <optional>

class QSettings;

// Whether this process may watch keys system-wide, which the global hotkeys need: trusted
// exactly when it can take passive key grabs on the X11 root window (the app runs on the xcb
// platform); not trusted offscreen or on Wayland without X. Nothing here can grant or revoke it
// while the app runs, so trustChanged fires only when a test replaces the answer.
class AccessibilityPermission : public QObject {
    Q_OBJECT
public:
    explicit AccessibilityPermission(QObject* parent = nullptr);

    bool isTrusted() const;
    // The answer of the platform itself.
    static bool canGrabKeys();

    // A fixed answer for tests (std::nullopt gives the platform's answer back); emits
    // trustChanged when the answer changes.
    void setTrustedOverride(std::optional<bool> trusted);

    // Asking for the permission is answered at once, there is no settings pane to open. Like the
    // first request of an installation, which only prompts, it records "accessibilityPromptShown"
    // in `defaults` the first time; later requests change nothing.
    static void requestAndOpenSettings(QSettings& defaults);

signals:
    void trustChanged();

private:
    std::optional<bool> m_override;
};
