#pragma once

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <QString>

#include <functional>
#include <optional>

class AccessibilityPermission;
class DesktopSettings;
class QWidget;

// What the onboarding works with, given by its owner; tests give their own.
struct OnboardingServices {
    // Runs the desktop's folder chooser over `parent` with `message`, starting at `start`; the
    // folder picked, or nothing when the user cancelled.
    using FolderChooser = std::function<std::optional<QString>(
        QWidget* parent, const QString& message, const QString& start)>;

    Clock* clock = &Clock::system();
    DesktopSettings* desktop = nullptr;               // the current settings when null
    AccessibilityPermission* accessibility = nullptr; // the platform's answer when null
    FolderChooser chooseFolder;                       // the desktop's folder dialog when empty
    NotificationCenter* notifications = &NotificationCenter::defaultCenter();
};
