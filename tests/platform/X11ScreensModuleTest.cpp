/*
 * Tries displayAnswers with the machine's own DISPLAY, if it has one, then with values that no
 * server answers to.
 */
#include "platform/X11ScreensModule.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Whether $DISPLAY answers is told by a socket connect, without xcb.
TEST(X11ScreensModuleTest, ADisplayAnswersOnlyWhereAServerListens) {
    // qgetenv gives an empty array for unset and for empty alike, so this flag decides whether the
    // variable is put back.
    const bool hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    const QByteArray display = qgetenv("DISPLAY");
    if (hadDisplay && !display.isEmpty()) {
        EXPECT_TRUE(X11ScreensModule::displayAnswers()) << display.constData();
    }
    for (const char* none : {":999", "unix:999.0", "", "nonsense", ":x"}) {
        qputenv("DISPLAY", none);
        EXPECT_FALSE(X11ScreensModule::displayAnswers()) << none;
    }
    qunsetenv("DISPLAY");
    EXPECT_FALSE(X11ScreensModule::displayAnswers());
    if (hadDisplay)
        qputenv("DISPLAY", display);
}

} // namespace
