/*
 * Shows the About box on a real X server and checks what leaves the process: the clipboard text,
 * the mail link given to the desktop, the window state and the sound. AboutWindow hosts the view,
 * and the fixture installs desktop settings whose dark mode a test can switch. The sound tests add
 * an audio server and measure the recorded peak. Environment variables are set ahead of the action
 * that depends on them: PATH before the click, PULSE_SERVER before the first sound.
 */
#include "display/DisplaySupport.h"

#include "platform/gui/DesktopSettings.h"
#include "platform/gui/RaisedWindows.h"
#include "platform/gui/SoundPlayer.h"
#include "settings/AboutMusic.h"
#include "settings/AboutRetroView.h"
#include "settings/AboutViews.h"
#include "settings/Diagnostics.h"
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"
#include "support/X11Probe.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace DisplaySupport;
using namespace std::chrono_literals;

// The About box in a window of its own, as its owner will host it.
struct AboutWindow {
    // The order matters: setWindowFlags hides a widget that is already shown, so show() comes
    // last, and the size has to be final before the position is worked out from it.
    explicit AboutWindow(AboutRetroView::Services services) {
        view = std::make_unique<AboutRetroView>(std::move(services));
        view->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint);
        view->setWindowTitle(QStringLiteral("About"));
        RaisedWindows::setLevel(view.get(), RaisedWindows::raisedLevel);
        view->resize(view->sizeHint());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Centre minus centre gives the top left corner: a free area of 1000 by 800 at the origin
        // has its centre at (499, 399), a view of 420 by 600 at (209, 299), so the view goes to
        // (290, 100).
        view->move(area.center() - view->rect().center());
        view->show();
    }
    std::unique_ptr<AboutRetroView> view;
};

class AboutDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // install() hands back the settings in force before; TearDown puts them back before
        // m_desktop is destroyed with the fixture.
        m_previous = DesktopSettings::install(&m_desktop);
    }
    void TearDown() override { DesktopSettings::install(m_previous); }

    ScopedSettingsFile m_settings;
    DesktopSettings m_desktop;
    DesktopSettings* m_previous = nullptr;
};

TEST_F(AboutDisplayTest, DiagnosticsFillsTheClipboardAndHandsTheMailToTheDesktop) {
    // A recording stand-in for the desktop's opener, found first on the path.
    QTemporaryDir bin;
    const QString record = QDir(bin.path()).filePath(QStringLiteral("opened.txt"));
    const QString opener = QDir(bin.path()).filePath(QStringLiteral("xdg-open"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script appends each of its arguments on a line of its own. arg() fills in only %1, so
    // '%s' reaches the shell as it stands.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(record).toUtf8());
    script.close();
    // A newly written file is not executable, and the search along PATH would pass over it.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));

    AboutWindow about({});
    ASSERT_TRUE(waitUntilMapped(about.view.get()));
    about.view->diagnosticsButton()->click();
    // The opener is a process of its own and may still be starting when click() returns.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return QFile::exists(record); }, 5s));
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    // trimmed() drops the newline that printf adds; a second argument would show as another line
    // and fail here.
    EXPECT_EQ(opened.readAll().trimmed(), Diagnostics::mailURL().toEncoded());

    const Result clipboard =
        run(QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    const QString text = QString::fromUtf8(clipboard.out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Pinwhistle Diagnostics\nVersion: 1.0.0 (1)\nOS: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n\n--- Log ---\n")));
    EXPECT_EQ(about.view->diagnosticsButton()->text(), "COPIED ✓");
    screenshot(QStringLiteral("about-copied"));
}

TEST_F(AboutDisplayTest, TheBoxAndItsCredits) {
    for (const bool dark : {false, true}) {
        m_desktop.setDark(dark);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Declared before the window, so that it is destroyed after the view that holds a pointer
        // to it.
        AboutMusic music;
        AboutRetroView::Services services;
        services.music = &music;
        AboutWindow about(std::move(services));
        ASSERT_TRUE(waitUntilMapped(about.view.get()));
        EXPECT_EQ(X11Probe().geometry(quint32(about.view->winId())).width(), 420);
        EXPECT_GE(about.view->height(), 600);
        EXPECT_TRUE(netWmState(about.view.get()).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        settle(1200ms);
        screenshot(QStringLiteral("about-") + look);
        about.view->creditsLink()->click();
        settle(500ms);
        screenshot(QStringLiteral("about-credits-") + look);
    }
}

// The real sound on a PulseAudio server of the test's own, with a null sink whose monitor is
// recorded; the process plays to it from its first sound on.
class AboutSoundTest : public AboutDisplayTest {
protected:
    void SetUp() override {
        AboutDisplayTest::SetUp();
        ASSERT_TRUE(m_audio.isValid());
        // Has to be set before the first sound connects, or the test would play to the user's own
        // server.
        qputenv("PULSE_SERVER", m_audio.server().toLocal8Bit());
        ASSERT_TRUE(m_audio.startRecording());
    }

    // The loudest sample played over `time`, 0 … 1 (0 when the sink played nothing).
    double peakOver(std::chrono::milliseconds time) {
        // The mark is taken before the wait, so sound recorded earlier does not count towards the
        // peak.
        const qint64 from = m_audio.recordedBytes();
        settle(time);
        // Scales 16-bit samples: a peak of 16384 gives 0.5.
        return m_audio.peak(from) / 32768.0;
    }

    PrivateAudio m_audio;
};

TEST_F(AboutSoundTest, TheMusicSoundsAfterPlayAndIsSilentAfterFadeOutAndStop) {
    AboutMusic music;
    music.play();
    ASSERT_TRUE(music.isPlaying());
    // player() may still be null after play(), so it is tested before its status is read.
    ASSERT_TRUE(TestEnvironment::waitUntil(
        [&] { return music.player() && music.player()->status() == Sound::Status::Ready; }, 5s));
    settle(800ms); // past the fade-in
    const double playing = peakOver(1500ms);
    EXPECT_GT(playing, 0.1) << "the null sink heard " << playing;

    music.fadeOut();
    // Leaves the fade time to end before the measuring starts; 0.01 is a sample of about 328.
    settle(800ms);
    EXPECT_LT(peakOver(800ms), 0.01);

    // Playing again after a fade must bring back the full volume, not the faded one.
    music.play();
    settle(800ms);
    EXPECT_GT(peakOver(1500ms), 0.1);
    music.stop();
    settle(800ms);
    EXPECT_LT(peakOver(800ms), 0.01);
}

} // namespace
