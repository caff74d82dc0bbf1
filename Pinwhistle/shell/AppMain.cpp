// The menu-bar application. It lives in a shared library of its own that the executable opens
// only in app mode, so that a command-line run never loads the GUI libraries.
#include "platform/AppBus.h"
#include "platform/UnixSignals.h"
#include "shell/AppDelegate.h"
#include "store/DiagnosticLog.h"

#include <QApplication>
#include <QSessionManager>

#define PINWHISTLE_APP_EXPORT __attribute__((visibility("default")))

namespace {
// "pinwhistle:" URLs among the arguments, as a handler registered for the scheme is started.
QStringList urlArguments(const QStringList& arguments) {
    QStringList urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1String("pinwhistle:"), Qt::CaseInsensitive))
            urls << arguments[i];
    }
    return urls;
}
} // namespace

extern "C" PINWHISTLE_APP_EXPORT int pinwhistle_app_main(int argc, char* argv[]) {
    // Global hotkeys, window levels and placement need X11; on a Wayland desktop the app runs
    // through XWayland unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // No start of the app ever starts a session bus; without one it runs without its bus.
    AppBus::NoBusLaunch noBusLaunch;
    QApplication app(argc, argv);
    noBusLaunch.settle();
    if (!noBusLaunch.hasBus())
        DiagnosticLog::shared().append(
            QStringLiteral("No session bus: URLs from other programs and the command line's "
                           "window verbs cannot reach this app"),
            QStringLiteral("app"));
    QApplication::setOrganizationName(QStringLiteral("brindlemoss"));
    QApplication::setApplicationName(QStringLiteral("Pinwhistle"));
    QApplication::setApplicationVersion(QStringLiteral(PINWHISTLE_VERSION));
    // The app lives in the tray and its floating notes; closing the last window never quits.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList urls = urlArguments(QCoreApplication::arguments());

    // One app per session: a second start hands its URLs to the running one and ends.
    AppBus::Service bus;
    if (!bus.registerOnBus() && AppBus::isRunning()) {
        const AppBus::SendResult sent =
            urls.isEmpty() ? AppBus::activate() : AppBus::openURLs(urls);
        if (!sent.delivered) {
            fprintf(stderr, "Pinwhistle is already running but could not be reached: %s\n",
                    qPrintable(sent.error));
            return 1;
        }
        return 0;
    }

    AppDelegate delegate;
    // The shutdown runs once, whichever of these comes first: Quit and the termination
    // signals end the loop (aboutToQuit), a session ending asks the app to save first.
    UnixSignals::onTermination([](int) { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate](QSessionManager&) { delegate.applicationWillTerminate(); });
    delegate.applicationDidFinishLaunching();
    bus.onOpenURL = [&delegate](const QString& url) { delegate.handleURL(url); };
    for (const QString& url : urls)
        delegate.handleURL(url);
    return app.exec();
}
