/*
 * Builds the retro about box with fake services and checks what a user meets: its layout and
 * texts, its buttons, the credits overlay, the music switch and its animations. Every service is
 * optional, so tests add only the update session or music they need and others check that the box
 * copes without them. Time comes from a manual clock, so fades and delays are stepped to the exact
 * millisecond, and its count of pending timers shows whether anything still moves. The desktop
 * settings are installed globally for each test and put back afterwards.
 */
#include "settings/AboutRetroView.h"

#include "UrlRecorder.h"
#include "platform/ManualClock.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/FakeSoundPlayer.h"
#include "platform/gui/RaisedWindows.h"
#include "platform/gui/Updater.h"
#include "settings/AboutMusic.h"
#include "settings/AboutViews.h"
#include "settings/ReferenceTime.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

class AboutRetroViewTest : public ::testing::Test {
protected:
    // Code that asks for the global settings and code that is handed them through services() see
    // the same object, so a test changes reduced motion for both at once.
    void SetUp() override { m_previous = DesktopSettings::install(&m_desktop); }
    // The fixture's settings are about to be destroyed, so the global pointer must not keep
    // pointing at them.
    void TearDown() override { DesktopSettings::install(m_previous); }

    // Music and updates stay unset here. A test that needs one sets it before the view is built,
    // because the view takes its services in the constructor.
    AboutRetroView::Services services() {
        AboutRetroView::Services s;
        s.clock = &m_clock;
        s.desktop = &m_desktop;
        s.sendDiagnostics = [this] { ++m_sent; };
        return s;
    }
    // Tests look for a text anywhere in the view, so labels may move or be nested differently
    // without breaking them.
    QStringList labelTexts(const QWidget& view) const {
        QStringList texts;
        for (const QLabel* label : view.findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    ScopedSettingsFile m_settings;
    // Qt platform plugins that lack a window feature log a warning with these words, which is
    // expected here.
    TestEnvironment::ExpectedWarning m_offscreen{QStringLiteral("This plugin does not support")};
    DesktopSettings m_desktop;
    DesktopSettings* m_previous = nullptr;
    ManualClock m_clock{ReferenceTime::dateTime(1000).toLocalTime()};
    FakeSoundPlayer m_sounds;
    // Counts the presses that reached the diagnostics service.
    int m_sent = 0;
};

TEST_F(AboutRetroViewTest, TheBoxIs420WideAndAtLeast600HighWithItsTexts) {
    AboutRetroView view(services());
    view.show();
    EXPECT_EQ(view.width(), 420);
    EXPECT_GE(view.height(), 600);
    // A taller box must be allowed to grow. QRect::bottom() is the last row inside, so a strip
    // flush with the edge of an 800 high box ends at 799.
    view.resize(420, 800);
    EXPECT_EQ(view.height(), 800);
    // The footer and the strip stay at the bottom.
    EXPECT_EQ(view.marquee()->geometry().bottom(), 799);
    const QStringList texts = labelTexts(view);
    EXPECT_TRUE(texts.contains(QStringLiteral("· MARKDOWN STICKY NOTES ·")));
    EXPECT_TRUE(texts.contains(QStringLiteral("v1.0.0  ·  build 1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Copyright © 2026 Brindlemoss")));
    EXPECT_EQ(view.updateButton()->text(), "CHECK FOR UPDATES");
    EXPECT_EQ(view.updateButton()->width(), 190);
    EXPECT_EQ(view.websiteButton()->text(), "WEBSITE");
    EXPECT_EQ(view.contactButton()->text(), "CONTACT");
    // The three buttons share one width although their texts differ in length.
    for (const RetroButton* b :
         {view.websiteButton(), view.diagnosticsButton(), view.contactButton()})
        EXPECT_EQ(b->width(), 118);
    EXPECT_EQ(view.creditsLink()->text(), "[ credits / acknowledgments ]");
    EXPECT_EQ(view.scene()->size(), QSize(420, 128));
    EXPECT_EQ(view.scene()->y(), 30);
}

TEST_F(AboutRetroViewTest, WithoutVersionValuesTheLineShowsTheDefaults) {
    AboutRetroView::Services s = services();
    // An empty BundleInfo stands for a build without version values. The line then reads v1.0, not
    // v1.0.0, so the fallback is told from the usual value.
    s.info = BundleInfo();
    AboutRetroView view(std::move(s));
    EXPECT_TRUE(labelTexts(view).contains(QStringLiteral("v1.0  ·  build 1")));
    EXPECT_TRUE(labelTexts(view).contains(BundleInfo::fallbackCopyright));
}

TEST_F(AboutRetroViewTest, WithoutTheTitleArtTheNameShowsInNeonAndTheBoxKeepsItsWidth) {
    const AboutAccents accents;
    TitleMark art(AboutArt::titleLogo(), accents.neon);
    EXPECT_TRUE(art.showsArt());
    EXPECT_EQ(art.slotSize(), QSize(400, 78));
    // A null image makes the mark draw the name as text. Its slot must stay under 420 so that it
    // cannot widen the box.
    TitleMark text(QImage(), accents.neon);
    EXPECT_FALSE(text.showsArt());
    EXPECT_LT(text.slotSize().width(), 420);
    EXPECT_GT(text.margin(), 15); // room for the wide glow
    // The widget gets the margin on both sides of its slot, hence twice, so that the glow around
    // the letters is not cut off.
    text.resize(text.slotSize() + QSize(2, 2) * text.margin());
    const QImage drawn = text.grab().toImage();
    // Somewhere in the middle of the name the neon shows.
    bool neon = false;
    // Walks along the middle row only as far as the first match. The exact letter shapes depend on
    // the font, so no fixed pixel can be named.
    for (int x = 0; x < drawn.width() && !neon; ++x) {
        const QColor c = drawn.pixelColor(x, drawn.height() / 2);
        // High alpha picks the letters rather than their fading glow, and comparing the hue alone
        // allows for a change in brightness.
        neon = c.alpha() > 200 && std::abs(c.hsvHueF() - accents.neon.hsvHueF()) < 0.02;
    }
    EXPECT_TRUE(neon);
}

TEST_F(AboutRetroViewTest, DiagnosticsShowsCopiedForTwoAndAHalfSecondsFromTheFirstPress) {
    const AboutAccents accents;
    AboutRetroView view(services());
    RetroButton* button = view.diagnosticsButton();
    EXPECT_EQ(button->text(), "DIAGNOSTICS");
    EXPECT_EQ(button->symbol(), "stethoscope");
    EXPECT_EQ(button->tint(), accents.neonAlt);
    button->click();
    EXPECT_EQ(m_sent, 1);
    EXPECT_TRUE(view.diagnosticsCopied());
    EXPECT_EQ(button->text(), "COPIED ✓");
    EXPECT_EQ(button->symbol(), "checkmark.circle.fill");
    EXPECT_EQ(button->tint(), accents.neon);
    // The second press comes while the button still says it has copied. It sends again but must
    // not extend the message: the text holds at 2.499 s and is back at 2.5 s.
    m_clock.advance(1s);
    button->click();
    EXPECT_EQ(m_sent, 2);
    m_clock.advance(1499ms);
    EXPECT_EQ(button->text(), "COPIED ✓");
    m_clock.advance(1ms); // 2.5 s after the first press
    EXPECT_FALSE(view.diagnosticsCopied());
    EXPECT_EQ(button->text(), "DIAGNOSTICS");
    EXPECT_EQ(button->tint(), accents.neonAlt);
    // A timer started by the second press would have ended at 3.5 s. At 4.5 s nothing has
    // disturbed the text.
    m_clock.advance(2s);
    EXPECT_EQ(button->text(), "DIAGNOSTICS");
}

TEST_F(AboutRetroViewTest, WebsiteAndContactOpenTheirLinks) {
    // Catches the opened addresses, so the test starts no browser or mail program.
    UrlRecorder links;
    AboutRetroView view(services());
    view.websiteButton()->click();
    view.contactButton()->click();
    ASSERT_EQ(links.opened.size(), 2);
    EXPECT_EQ(links.opened[0], QUrl(QStringLiteral("https://example.org/pinwhistle")));
    EXPECT_EQ(links.opened[1], QUrl(QStringLiteral("mailto:support@example.org")));

    AboutRetroView::Services none = services();
    // Without an address the buttons remain but do nothing, and the recorder's count stays at two.
    none.info.website.clear();
    none.info.supportAddress.clear();
    AboutRetroView bare(std::move(none));
    bare.websiteButton()->click();
    bare.contactButton()->click();
    EXPECT_EQ(links.opened.size(), 2);
}

TEST_F(AboutRetroViewTest, CheckForUpdatesLowersTheRaisedWindowsOncePerSession) {
    auto owned = std::make_unique<PackageManagedUpdater>(true);
    std::function<void()> closeBox;
    // Instead of showing a box, the presenter keeps the callback that closes it, so the test
    // decides when the alert ends.
    owned->setAlertPresenter([&](std::function<void()> done) { closeBox = std::move(done); });
    UpdateSession session(std::move(owned));
    AboutRetroView::Services s = services();
    s.updates = &session;
    AboutRetroView view(std::move(s));
    // Lowering can only be seen on a window that was raised, so the view is raised before the
    // click.
    RaisedWindows::setLevel(&view, RaisedWindows::raisedLevel);
    view.show();

    view.updateButton()->click();
    // The second click falls within the running session and must not lower the windows again, or
    // closing the alert would leave one level too many.
    view.updateButton()->click();
    EXPECT_EQ(RaisedWindows::level(&view), RaisedWindows::normalLevel);
    // The alert comes later than the click, once the event loop has run.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return bool(closeBox); }));
    EXPECT_EQ(RaisedWindows::depth(), 2); // the session once, and its alert
    // Empties closeBox before calling it. Otherwise the wait after the next click would be
    // satisfied by the old callback instead of a new alert.
    std::exchange(closeBox, nullptr)();
    EXPECT_EQ(RaisedWindows::level(&view), RaisedWindows::raisedLevel);
    // Every lowering has been matched by a restore. A depth left above zero would keep the windows
    // down.
    EXPECT_EQ(RaisedWindows::depth(), 0);

    view.updateButton()->click(); // a new session lowers again
    EXPECT_EQ(RaisedWindows::level(&view), RaisedWindows::normalLevel);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return bool(closeBox); }));
    closeBox();
    EXPECT_EQ(RaisedWindows::level(&view), RaisedWindows::raisedLevel);
}

TEST_F(AboutRetroViewTest, WithoutAnAppDelegateCheckForUpdatesDoesNothing) {
    AboutRetroView view(services());
    RaisedWindows::setLevel(&view, RaisedWindows::raisedLevel);
    view.show();
    // With no update session the click must not lower anything, since no session would later end
    // and raise the windows again.
    view.updateButton()->click();
    EXPECT_EQ(RaisedWindows::level(&view), RaisedWindows::raisedLevel);
    EXPECT_EQ(RaisedWindows::depth(), 0);
}

TEST_F(AboutRetroViewTest, TheCreditsFadeInOverEverythingAndOutAgain) {
    AboutMusic music(m_sounds, m_clock);
    AboutRetroView::Services s = services();
    s.music = &music;
    AboutRetroView view(std::move(s));
    view.show();
    EXPECT_FALSE(view.acknowledgments()->isVisible());
    view.creditsLink()->click();
    EXPECT_TRUE(view.showsAcknowledgments());
    // The overlay is shown first and then fades in, so it is visible while its opacity is still 0.
    EXPECT_TRUE(view.acknowledgments()->isVisible());
    EXPECT_EQ(view.acknowledgments()->geometry(), view.rect());
    EXPECT_DOUBLE_EQ(view.creditsOpacity(), 0);
    // The limits are wide on purpose: they ask only that the fade is under way at 75 ms, whatever
    // its curve. At 175 ms it must be complete.
    m_clock.advance(75ms);
    EXPECT_GT(view.creditsOpacity(), 0.2);
    EXPECT_LT(view.creditsOpacity(), 0.8);
    m_clock.advance(100ms);
    EXPECT_DOUBLE_EQ(view.creditsOpacity(), 1);
    // Over the music button too.
    QWidget* top = view.childAt(view.musicToggle()->geometry().center());
    // childAt may return the overlay or something inside it. Either way the music button below
    // cannot be clicked through it.
    EXPECT_TRUE(top == view.acknowledgments() || view.acknowledgments()->isAncestorOf(top));
    view.acknowledgments()->closeButton()->click();
    // The state flips at once, but the widget stays until it has faded. Hiding it right away would
    // cut the fade short.
    EXPECT_FALSE(view.showsAcknowledgments());
    EXPECT_TRUE(view.acknowledgments()->isVisible());
    m_clock.advance(200ms);
    EXPECT_FALSE(view.acknowledgments()->isVisible());
}

TEST_F(AboutRetroViewTest, WithoutMusicTheCornerStaysEmpty) {
    AboutRetroView view(services());
    EXPECT_EQ(view.musicToggle(), nullptr);
    view.show();
    // (405, 16) is the middle of the place the music button would take, 3 from the right edge and
    // 5 from the top.
    EXPECT_EQ(view.childAt(QPoint(420 - 3 - 12, 5 + 11)), nullptr);
}

TEST_F(AboutRetroViewTest, TheMusicButtonSwitchesTheMusicAndStoresTheChoice) {
    const AboutAccents accents;
    AboutMusic music(m_sounds, m_clock);
    AboutRetroView::Services s = services();
    s.music = &music;
    AboutRetroView view(std::move(s));
    view.show();
    MusicToggle* toggle = view.musicToggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->geometry(), QRect(420 - 3 - 25, 5, 25, 22));
    EXPECT_EQ(toggle->toolTip(), "Turn music on");
    EXPECT_EQ(toggle->accessibleName(), "Music");
    EXPECT_EQ(toggle->accessibleDescription(), "Off");
    // One fixed time for all bar checks, so a difference between them comes from the state and not
    // from the clock.
    const double t = ReferenceTime::seconds(m_clock);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(toggle->barHeight(i, t), 2);
    EXPECT_FALSE(toggle->isAnimating());

    toggle->click();
    // The setting stores muted, the opposite of playing, so switching on writes false. It is
    // compared as text.
    EXPECT_EQ(AppSettings::value(SettingsKey::aboutMusicMuted).toString(), "false");
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(toggle->toolTip(), "Turn music off");
    EXPECT_EQ(toggle->accessibleDescription(), "On");
    EXPECT_TRUE(toggle->isAnimating());

    toggle->click();
    EXPECT_EQ(AppSettings::value(SettingsKey::aboutMusicMuted).toString(), "true");
    // The button follows the flag, which falls as the fade starts, so the bars drop while the
    // sound is still dying away.
    EXPECT_FALSE(music.isPlaying()); // at once, while the music fades
    EXPECT_FALSE(toggle->isAnimating());
    EXPECT_DOUBLE_EQ(toggle->barHeight(1, t), 2);

    m_desktop.setReduceMotion(true);
    // The music is on again but the bars stand still, at the uneven heights that mark playing
    // under reduced motion.
    toggle->click();
    EXPECT_FALSE(toggle->isAnimating());
    EXPECT_DOUBLE_EQ(toggle->barHeight(0, t), 6);
    EXPECT_DOUBLE_EQ(toggle->barHeight(1, t), 10);
    EXPECT_DOUBLE_EQ(toggle->barHeight(2, t), 4);
}

TEST_F(AboutRetroViewTest, UnderReduceMotionNothingMovesAndNoTimerRuns) {
    // Set before the view exists, so this covers starting without motion; the later change covers
    // switching it on while shown.
    m_desktop.setReduceMotion(true);
    AboutRetroView view(services());
    view.show();
    EXPECT_FALSE(view.isAnimating());
    // At 1.9 the notes would be touching, 30 from the middle. They stay 88 apart.
    EXPECT_DOUBLE_EQ(view.scene()->frameAt(1.9).distance, 88);
    EXPECT_DOUBLE_EQ(view.marquee()->shiftAt(12.3), 0);
    // A still picture needs no timer, so none may wake the process.
    EXPECT_EQ(m_clock.pendingCount(), 0);

    // The view has to hear of the change and start by itself, without being shown again.
    m_desktop.setReduceMotion(false);
    EXPECT_TRUE(view.isAnimating());
    EXPECT_DOUBLE_EQ(view.scene()->frameAt(1.9).distance, 30);
    EXPECT_GT(m_clock.pendingCount(), 0);
    view.hide(); // hidden: every timer stops
    EXPECT_EQ(m_clock.pendingCount(), 0);
}

TEST_F(AboutRetroViewTest, TheMarqueeMeasuresItsTextWhenShownThenScrolls) {
    AboutRetroView view(services());
    // The unit is 0 until the text is measured, and three copies are the fallback for that.
    EXPECT_DOUBLE_EQ(view.marquee()->unit(), 0);
    EXPECT_EQ(view.marquee()->copyCount(), 3);
    view.show();
    const double unit = view.marquee()->unit();
    // The text is wider than the box, so the count is still three after measuring, now worked out
    // from a real width.
    EXPECT_GT(unit, 420);
    EXPECT_EQ(view.marquee()->copyCount(), 3);
    // Two seconds at 46 points each make 92. As the unit is above 420, the remainder is 92 itself.
    EXPECT_DOUBLE_EQ(view.marquee()->shiftAt(2), std::fmod(92.0, unit));
    // The text ends with its own separator and spaces, so that repeated copies join without a
    // visible seam.
    EXPECT_TRUE(AboutRetroView::marqueeText.endsWith(QStringLiteral("A MAC   ●   ")));
}

} // namespace
