// Settings on a common laptop screen, 1366 × 768, shorter than its General tab: the real app on
// a display of the test's own, the window read back from the X server as the window manager
// framed it.
#include "support/AppProcess.h"
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QImage>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QRect screen(0, 0, 1366, 768);

class SmallScreenEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<PrivateDisplay>(screen.size());
        ASSERT_TRUE(display->isValid()) << display->error().toStdString();
        probe = std::make_unique<X11Probe>(display->name());
        ASSERT_TRUE(probe->isConnected());
        const QString name = display->name();
        app.setEnvironmentChange(
            [name](QProcessEnvironment& env) { env.insert(QStringLiteral("DISPLAY"), name); });
    }

    static QString shotPath(const char* name) {
        return QDir(QStringLiteral(PW_BUILD_DIR)).filePath(QString::fromUtf8(name));
    }
    void xdotool(const QStringList& arguments) {
        ASSERT_EQ(display->run(QStringLiteral("xdotool"), arguments).exitCode, 0)
            << arguments.join(u' ').toStdString();
    }
    // The client with the window manager's frame around it, once the frame is there.
    std::optional<QRect> framed(quint32 id) const {
        std::optional<QRect> frame;
        TestEnvironment::waitUntil([&] { return bool(frame = probe->framedGeometry(id)); }, 5s);
        return frame;
    }

    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<X11Probe> probe;
    AppProcess app;
};

TEST_F(SmallScreenEndToEndTest, SettingsFitsTheLaptopScreenTitleBarAndAllAndScrolls) {
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(
        app.waitForLogLine(QRegularExpression(QStringLiteral("\\[app\\] Pinwhistle starting up"))));
    const QString url = QStringLiteral("pinwhistle://preferences");
    const AppProcess::Result second = app.runApp({url});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    const quint32 settings = display->waitForWindow(QStringLiteral("^Settings$")).toUInt();
    ASSERT_NE(settings, 0u) << app.log().toStdString();
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return probe->isViewable(settings); }, 10s));

    const std::optional<QRect> frame = framed(settings);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(screen.contains(*frame))
        << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();
    EXPECT_EQ(probe->geometry(probe->topLevelOf(settings)), *frame) << "the frame as drawn";
    const QRect client = probe->geometry(settings);
    EXPECT_GT(client.top(), frame->top()) << "the title bar above the client, on the screen";
    // As tall as fits with room for a title bar of up to 40 px and borders of up to 8.
    EXPECT_EQ(client.top(), 40);
    EXPECT_EQ(client.height(), 768 - 40 - 8);
    EXPECT_TRUE(display->screenshot(shotPath("e2e-settings-768.png")));

    // The wheel over the page reaches its bottom: the Storage row with its Change... button.
    xdotool({QStringLiteral("mousemove"), QString::number(client.center().x()),
             QString::number(client.center().y())});
    for (int i = 0; i < 15; ++i)
        xdotool({QStringLiteral("click"), QStringLiteral("5")});
    const QImage top(shotPath("e2e-settings-768.png"));
    const QString scrolled = shotPath("e2e-settings-768-scrolled.png");
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] {
            return display->screenshot(scrolled) &&
                   QImage(scrolled).copy(client) != top.copy(client);
        },
        5s))
        << "the page moved";
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
