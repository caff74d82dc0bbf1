// The first start in the real app: the onboarding window, what closing it or its "Let's Go"
// leaves on the desk and in the settings, and the folder picked on its way.
#include "ShellAppTest.h"
#include "TrayDriving.h"

#include "support/QtPrinting.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class OnboardingEndToEndTest : public ShellAppTest {
protected:
    // A user who has never started the app.
    void SetUp() override {
        ShellAppTest::SetUp();
        app.removeSetting(QStringLiteral("onboardingCompleted"));
    }

    // The onboarding window as the server shows it: the app's one window of its size.
    quint32 shownOnboarding() const {
        for (const TrayDriving::ListedWindow& window : TrayDriving::appWindows(*display)) {
            if (window.frame.size() == QSize(600, 460))
                return window.id;
        }
        return 0;
    }
    quint32 waitForOnboarding() const {
        quint32 id = 0;
        TestEnvironment::waitUntil([&] { return (id = shownOnboarding()) != 0; }, 10s);
        return id;
    }

    // Waits until the window looks the same twice in a row.
    bool waitUntilStill(quint32 window) const {
        const auto look = [&] {
            return display
                ->run(QStringLiteral("import"),
                      {QStringLiteral("-window"), QString::number(window), QStringLiteral("rgb:-")})
                .out;
        };
        QByteArray previous = look();
        return TestEnvironment::waitUntil(
            [&] {
                const QByteArray now = look();
                const bool still = !now.isEmpty() && now == previous;
                previous = now;
                return still;
            },
            5s);
    }

    // The tutorial pair in that folder, each with its colour (saved once it is made).
    void expectTutorialNotesIn(const QString& folder) {
        const QDir dir(folder);
        EXPECT_TRUE(TestEnvironment::waitUntil(
            [&] {
                return dir.entryList({QStringLiteral("*.md")}, QDir::Files) ==
                           QStringList({QStringLiteral("Hey!.md"), QStringLiteral("Snap!.md")}) &&
                       TestFiles::bytesOf(dir.filePath(QStringLiteral("Hey!.md")))
                           .contains("\ncolor: yellow\n") &&
                       TestFiles::bytesOf(dir.filePath(QStringLiteral("Snap!.md")))
                           .contains("\ncolor: blue\n");
            },
            10s))
            << dir.entryList(QDir::Files).join(u' ').toStdString() << "\n"
            << TestFiles::bytesOf(dir.filePath(QStringLiteral("Snap!.md"))).toStdString();
        EXPECT_NE(theOneWindow(QStringLiteral("Hey!")), 0u) << "the yellow note's window";
        EXPECT_NE(theOneWindow(QStringLiteral("Snap!")), 0u) << "the blue note's window";
    }
};

TEST_F(OnboardingEndToEndTest, ClosingItLeavesTheTutorialPairAndTheNextStartShowsNoOnboarding) {
    startApp();
    const quint32 onboarding = waitForOnboarding();
    ASSERT_NE(onboarding, 0u) << "the first start shows the onboarding";
    EXPECT_TRUE(display->screenshot(shotPath("e2e-onboarding.png")));
    EXPECT_TRUE(noteFiles().isEmpty()) << "nothing is made before onboarding ends";

    closeByWindowManager(onboarding);
    expectTutorialNotesIn(app.vaultPath());
    EXPECT_EQ(app.setting(QStringLiteral("onboardingCompleted")).toString(), "true");
    EXPECT_EQ(app.stop(), 0);

    // By the time a window asked for after start-up shows, an onboarding would show too.
    startApp();
    send(QStringLiteral("pinwhistle://preferences"));
    ASSERT_NE(theOneWindow(QStringLiteral("Settings")), 0u);
    EXPECT_EQ(shownOnboarding(), 0u);
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(OnboardingEndToEndTest, AFolderPickedOnTheWayHoldsTheTutorialPairAfterLetsGo) {
    const QString picked = QDir(app.homePath()).filePath(QStringLiteral("Picked notes"));
    ASSERT_TRUE(QDir().mkpath(picked));
    startApp();
    const quint32 onboarding = waitForOnboarding();
    ASSERT_NE(onboarding, 0u);
    ASSERT_TRUE(activate(onboarding));
    // "Click!" and "Continue" (the permission is there on X11) by their Return key, then the
    // folder button, the first control of the folder step.
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xdotool({QStringLiteral("key"), QStringLiteral("space")});

    const quint32 chooser =
        display->waitForWindow(QStringLiteral("^Select a folder to store your notes$")).toUInt();
    ASSERT_NE(chooser, 0u) << "the folder chooser";
    ASSERT_TRUE(activate(chooser));
    xdotool({QStringLiteral("type"), picked});
    // The dialog completes what is typed as its folder listing comes in; a Return before it
    // has settled can choose the folder it was opened in.
    ASSERT_TRUE(waitUntilStill(chooser));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return !probe.isViewable(chooser); }, 10s));
    EXPECT_TRUE(TestEnvironment::waitUntil(
        [&] { return app.setting(QStringLiteral("vaultPath")).toString() == picked; }, 5s))
        << "written when picked: "
        << app.setting(QStringLiteral("vaultPath")).toString().toStdString();
    EXPECT_TRUE(probe.isViewable(onboarding)) << "the onboarding stays until Let's Go";

    // Back in the onboarding the folder button keeps the focus; "Let's Go" is the next control.
    ASSERT_TRUE(activate(onboarding));
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xdotool({QStringLiteral("key"), QStringLiteral("space")});
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return !probe.isViewable(onboarding); }, 10s));
    expectTutorialNotesIn(picked);
    EXPECT_TRUE(noteFiles().isEmpty()) << "the old folder gets nothing";
    EXPECT_EQ(app.setting(QStringLiteral("vaultPath")).toString(), picked);
    EXPECT_EQ(app.setting(QStringLiteral("onboardingCompleted")).toString(), "true");
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
