#pragma once

#include <functional>

// Whether the application is drawn in its dark appearance. The answer comes from a provider
// that the GUI installs once it can read the desktop's colour scheme; until then, and in
// processes without a GUI, the appearance is light. Main thread only.
namespace Appearance {

using Provider = std::function<bool()>;

bool isDark();

// Installs the provider asked by isDark(); an empty provider means light. Returns the
// provider it replaces, so that a test can put it back.
Provider setProvider(Provider provider);

} // namespace Appearance
