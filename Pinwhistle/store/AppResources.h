#pragma once

#include <QString>

#include <optional>

// Lookup of every shipped file. The main bundle is the installed resource folder
// (<exe dir>/../share/pinwhistle/Resources); the module bundle is the build tree's
// "Pinwhistle_Pinwhistle.bundle" beside the executable. Fallbacks and misses are logged.
namespace AppResources {

inline const QString moduleBundleName = QStringLiteral("Pinwhistle_Pinwhistle.bundle");

// `name` may carry a sub-folder ("Symbols/xmark"); `extension` has no dot.
std::optional<QString> url(const QString& name, const QString& extension);

// Logged once at launch: where the app runs from and whether the two key sounds are found.
void logBundleSnapshot();

QString mainBundlePath();
std::optional<QString> moduleBundlePath();

// Tests place the two bundles where they like; an empty module path means none.
void setBundlePathsForTesting(const QString& mainBundle, const QString& moduleBundle);
void resetBundlePaths();

} // namespace AppResources
