/*
 * Decides at start-up between the command line and the graphical app. The command line is tried
 * first and returns its own exit code; otherwise the app library is loaded and control passes to
 * its entry function.
 */
#include "cli/CLIMain.h"
#include "platform/Module.h"

#include <QProcessEnvironment>

#include <cstdio>
#include <dlfcn.h>

namespace {

int runApp(int argc, char* argv[]) {
    QString errors;
    // The library is not closed again, since the entry function runs from it.
    if (void* library = Module::open(QStringLiteral("libpinwhistle-app.so"), &errors)) {
        using AppMain = int (*)(int, char**);
        if (auto appMain = reinterpret_cast<AppMain>(::dlsym(library, "pinwhistle_app_main")))
            return appMain(argc, argv);
        errors += QString::fromLocal8Bit(::dlerror()) + QLatin1Char('\n');
    }
    // Both a library that did not open and a missing entry function end here, with the collected
    // messages and exit code 1.
    std::fprintf(stderr, "Pinwhistle: the application library could not be loaded\n%s",
                 qPrintable(errors));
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
