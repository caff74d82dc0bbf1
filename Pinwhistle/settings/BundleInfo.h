#pragma once

#include <QString>

#include <optional>

// What the build says about itself (set by CMake): version, build number, copyright line,
// product website and support address. A value the build left empty is absent.
struct BundleInfo {
    std::optional<QString> shortVersion; // "1.0.0"
    std::optional<QString> buildVersion; // "1"
    std::optional<QString> copyright;
    QString website;
    QString supportAddress;

    static const BundleInfo& main();

    // The texts as the About box and the report show them: "1.0" and "1" without values, and
    // the copyright built into the app without one.
    QString version() const;
    QString build() const;
    QString copyrightLine() const;

    static const QString fallbackCopyright;
};
