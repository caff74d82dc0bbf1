#pragma once

#include <QString>

#include <vector>

// The font files the app ships, registered for this process at launch.
struct BundledFontResource {
    QString name;      // "ShantellSans-BoldItalic"
    QString extension; // "otf" for Nunito, "ttf" for every other family
};

// The 36 resources in registration order: each family with its Regular, Bold, Italic and
// BoldItalic faces.
const std::vector<BundledFontResource>& bundledFontResources();

// Looks every shipped font up in the resource bundles and adds it to the process's font
// database; a missing file is skipped and a file the database refuses is ignored. Call once,
// before any editor exists: the catalogue's shipped faces resolve only afterwards.
void registerBundledFonts();
