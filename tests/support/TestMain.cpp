#include "support/TestEnvironment.h"

#include "store/AppResources.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#ifdef PW_TEST_GUI
#include <QApplication>
#endif
#ifdef PW_TEST_X11
#include "support/PrivateDisplay.h"

#include <cstdio>
#include <cstring>
#include <memory>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#ifdef PW_TEST_X11
namespace {
bool listsTests(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    }
    return false;
}
} // namespace
#endif

int main(int argc, char** argv) {
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    // A child started by a test to stand for a second process shares its parent's home.
    if (qEnvironmentVariableIsEmpty("PW_TEST_KEEP_HOME"))
        TestEnvironment::isolateHome(root.path());
#ifdef PW_TEST_X11
    // Every test process (ctest runs each test on its own) gets an X server and a window manager
    // of its own, up before the application connects; listing the tests needs none.
    std::unique_ptr<PrivateDisplay> display;
    if (listsTests(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        display = std::make_unique<PrivateDisplay>(QSize(1280, 800));
        if (!display->isValid()) {
            std::fprintf(stderr, "no private X display: %s\n", qPrintable(display->error()));
            return 2;
        }
        PrivateDisplay::setCurrent(display.get());
        qputenv("DISPLAY", display->name().toLocal8Bit());
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
#else
    if (qEnvironmentVariableIsEmpty("PW_TEST_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif

#ifdef PW_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("brindlemoss"));
    QCoreApplication::setApplicationName(QStringLiteral("Pinwhistle"));
    TestEnvironment::installMessageHandler();
    // Shipped files (symbols, sounds, fonts) come from the build tree's bundle, which does not
    // sit beside the test executables.
    AppResources::setBundlePathsForTesting(QString(), QStringLiteral(PW_BUILD_DIR "/") +
                                                          AppResources::moduleBundleName);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
