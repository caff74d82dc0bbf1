/*
 * Gathers the build's compile-time strings into one shared object and substitutes default texts
 * for the missing ones when they are read, leaving website and support address as plain strings
 * that may be empty.
 */
#include "settings/BundleInfo.h"

namespace {

std::optional<QString> given(const char* value) {
    const QString text = QString::fromUtf8(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

const QString BundleInfo::fallbackCopyright = QStringLiteral("© 2026 Brindlemoss");

const BundleInfo& BundleInfo::main() {
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const BundleInfo info{given(PINWHISTLE_VERSION), given(PINWHISTLE_BUILD),
                                 given(PINWHISTLE_COPYRIGHT), QString::fromUtf8(PINWHISTLE_WEBSITE),
                                 QString::fromUtf8(PINWHISTLE_SUPPORT_EMAIL)};
    return info;
}

QString BundleInfo::version() const {
    return shortVersion.value_or(QStringLiteral("1.0"));
}

QString BundleInfo::build() const {
    return buildVersion.value_or(QStringLiteral("1"));
}

QString BundleInfo::copyrightLine() const {
    return copyright.value_or(fallbackCopyright);
}
