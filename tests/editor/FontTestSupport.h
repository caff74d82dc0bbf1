#pragma once

#include <QFont>
#include <QString>

// The shipped fonts for a test: the build tree's resource bundle as the only bundle, every
// shipped file registered once per process.
namespace FontTestSupport {
QString bundlePath();
void registerShippedFonts();
// Back to the build tree's bundle, where the test main points the lookup, after a test moved it.
void useBuildBundle();
// The PostScript name (name ID 6) of the face a font resolves to; empty when it has none.
QString postScriptName(const QFont& font);
} // namespace FontTestSupport
