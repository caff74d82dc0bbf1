#include "cli/CLIMain.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <cstdio>
#include <dlfcn.h>

namespace {

// The app library sits beside the executable in the build tree and in <prefix>/<libdir>/pinwhistle
// when installed.
int runApp(int argc, char* argv[]) {
    const QString exeDir =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    const QString candidates[] = {
        exeDir + QStringLiteral("/libpinwhistle-app.so"),
        exeDir + QStringLiteral("/" PINWHISTLE_APP_LIBRARY_DIR "/libpinwhistle-app.so"),
    };
    QByteArray errors;
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            errors += QByteArray(::dlerror()) + '\n';
            continue;
        }
        using AppMain = int (*)(int, char**);
        auto appMain = reinterpret_cast<AppMain>(::dlsym(library, "pinwhistle_app_main"));
        if (!appMain) {
            errors += QByteArray(::dlerror()) + '\n';
            continue;
        }
        return appMain(argc, argv);
    }
    std::fprintf(stderr, "Pinwhistle: the application library could not be loaded\n%s",
                 errors.constData());
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // A command line runs before any application object exists and never starts the app.
    if (const QStringList words = CLIMain::arguments(argc, argv);
        CLIMain::shouldRun(words, QProcessEnvironment::systemEnvironment()))
        return CLIMain::run(words.mid(1));
    return runApp(argc, argv);
}
