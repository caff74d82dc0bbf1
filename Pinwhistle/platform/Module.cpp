/*
 * Resolves the running executable's real folder and opens the library there or, failing that, in
 * the module folder relative to it.
 */
#include "platform/Module.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace Module {

void* open(const QString& fileName, QString* errors) {
    const QString exeDir =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    const QString candidates[] = {
        exeDir + QLatin1Char('/') + fileName,
        exeDir + QStringLiteral("/" PINWHISTLE_MODULE_DIR "/") + fileName,
    };
    for (const QString& path : candidates) {
        // Skipped without a message, so null can come back with `errors` unchanged.
        if (!QFileInfo::exists(path))
            continue;
        if (void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
            return module;
        // Reading dlerror() also clears it, so it is read once.
        if (errors)
            *errors += QString::fromLocal8Bit(::dlerror()) + QLatin1Char('\n');
    }
    return nullptr;
}

} // namespace Module
