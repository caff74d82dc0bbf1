#pragma once

#include <QString>

// The shared libraries the executable opens on demand (the app, the X11 screens), looked for
// beside the executable (the build tree) and in <libdir>/pinwhistle (installed).
namespace Module {

// The handle of `fileName` opened with dlopen, or null with the loader's reasons in `errors`.
void* open(const QString& fileName, QString* errors = nullptr);

} // namespace Module
