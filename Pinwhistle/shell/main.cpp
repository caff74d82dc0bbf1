#include "platform/UnixSignals.h"
#include "shell/AppDelegate.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Global hotkeys, window levels and placement need X11; on a Wayland desktop the app runs
    // through XWayland unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("brindlemoss"));
    QApplication::setApplicationName(QStringLiteral("Pinwhistle"));
    QApplication::setApplicationVersion(QStringLiteral(PINWHISTLE_VERSION));
    // The app lives in the tray and its floating notes; closing the last window never quits.
    QApplication::setQuitOnLastWindowClosed(false);

    AppDelegate delegate;
    UnixSignals::onTermination([](int) { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
