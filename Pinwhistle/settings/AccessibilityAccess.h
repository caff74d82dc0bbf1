#pragma once

#include <functional>

// What the onboarding asks of the Accessibility permission: whether the process is trusted
// (global shortcuts work), and the request that asks for it and opens the desktop's settings.
// On X11 key grabs need no permission, so the process is trusted there.
struct AccessibilityAccess {
    std::function<bool()> isTrusted;
    std::function<void()> requestAndOpenSettings;

    static AccessibilityAccess system();
};
