/*
 * Names the shipped font files and registers them with Qt. The list is built by crossing families
 * with faces, and registration walks it in that order.
 */
#include "editor/BundledFonts.h"

#include "store/AppResources.h"

#include <QFontDatabase>

const std::vector<BundledFontResource>& bundledFontResources() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const std::vector<BundledFontResource> resources = [] {
        const QString families[] = {
            QStringLiteral("Inter"),         QStringLiteral("Lato"),
            QStringLiteral("Nunito"),        QStringLiteral("Lora"),
            QStringLiteral("Bitter"),        QStringLiteral("ComicNeue"),
            QStringLiteral("ShantellSans"),  QStringLiteral("Hack"),
            QStringLiteral("JetBrainsMono"),
        };
        const QString faces[] = {QStringLiteral("-Regular"), QStringLiteral("-Bold"),
                                 QStringLiteral("-Italic"), QStringLiteral("-BoldItalic")};
        std::vector<BundledFontResource> list;
        for (const QString& family : families) {
            // The extension belongs to the family, so all four faces of a family must ship in the
            // same format.
            const QString extension =
                family == u"Nunito" ? QStringLiteral("otf") : QStringLiteral("ttf");
            for (const QString& face : faces)
                list.push_back({family + face, extension});
        }
        return list;
    }();
    return resources;
}

void registerBundledFonts() {
    for (const BundledFontResource& resource : bundledFontResources()) {
        if (const auto path = AppResources::url(resource.name, resource.extension))
            QFontDatabase::addApplicationFont(*path);
    }
}
