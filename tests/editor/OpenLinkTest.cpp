#include "EditorTestSupport.h"

#include "platform/gui/FakeSoundPlayer.h"
#include "store/AppSettings.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

class OpenLinkTest : public EditorFixture {
protected:
    void SetUp() override { MarkdownTextView::setSoundPlayer(&sounds); }
    void TearDown() override {
        host.reset();
        MarkdownTextView::setSoundPlayer(nullptr);
    }

    void openWithOpener(bool succeeds) {
        open(QStringLiteral("[site](example)"));
        view()->linkOpener = [this, succeeds](const QUrl& url) {
            opened << url.toString();
            return succeeds;
        };
    }
    QMessageBox* alert() const { return view()->linkAlert(); }
    QStringList buttons() const {
        QStringList texts;
        for (QAbstractButton* button : alert()->buttons())
            texts << button->text();
        return texts;
    }

    FakeSoundPlayer sounds;
    QStringList opened;
};

TEST_F(OpenLinkTest, ALinkWithASchemeOpensWithoutSoundOrAlert) {
    openWithOpener(true);
    view()->openLink(QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_EQ(opened, QStringList{u"https://example.com/a"_qs});
    EXPECT_TRUE(sounds.log.isEmpty());
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(OpenLinkTest, ALinkWithoutSchemePopsAndExplainsInAWindowModalAlert) {
    openWithOpener(true);
    view()->openLink(QUrl(QStringLiteral("example")));
    EXPECT_TRUE(opened.isEmpty()); // nothing to hand to the opener
    EXPECT_EQ(sounds.log, QStringList{u"play pop.wav"_qs});
    ASSERT_NE(alert(), nullptr);
    EXPECT_TRUE(alert()->isVisible());
    EXPECT_EQ(alert()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert()->icon(), QMessageBox::Information);
    EXPECT_EQ(alert()->text(), u"Can't open this link");
    EXPECT_EQ(alert()->informativeText(),
              u"This link has no URL scheme. Try something like https://example.com between the "
              u"parentheses.");
    EXPECT_EQ(buttons(), QStringList{u"OK"_qs});
}

TEST_F(OpenLinkTest, AFailedOpenPopsAndNamesTheLink) {
    openWithOpener(false);
    view()->openLink(QUrl(QStringLiteral("foo://host/a b")));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(sounds.playCount(u"pop.wav"_qs), 1);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->text(), u"Can't open this link");
    EXPECT_EQ(alert()->informativeText(), u"The link couldn't be opened:\nfoo://host/a%20b");
}

TEST_F(OpenLinkTest, WithSoundsOffTheAlertComesWithoutThePop) {
    AppSettings::setValue(SettingsKey::soundEnabled, false);
    openWithOpener(false);
    view()->openLink(QUrl(QStringLiteral("example")));
    EXPECT_TRUE(sounds.log.isEmpty());
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->text(), u"Can't open this link");
}

TEST_F(OpenLinkTest, APopStillPlayingStartsAgain) {
    openWithOpener(false);
    view()->openLink(QUrl(QStringLiteral("example")));
    alert()->close();
    view()->openLink(QUrl(QStringLiteral("example")));
    EXPECT_EQ(sounds.log,
              (QStringList{u"play pop.wav"_qs, u"stop pop.wav"_qs, u"play pop.wav"_qs}));
}

TEST_F(OpenLinkTest, WithoutTheSoundFileOnlyTheAlertShows) {
    sounds.missing.insert(u"pop.wav"_qs);
    MarkdownTextView::setSoundPlayer(&sounds);
    openWithOpener(false);
    view()->openLink(QUrl(QStringLiteral("example")));
    EXPECT_TRUE(sounds.log.isEmpty());
    EXPECT_NE(alert(), nullptr);
}

TEST_F(OpenLinkTest, AHiddenViewOnlyPops) {
    openWithOpener(false);
    host->hide();
    view()->openLink(QUrl(QStringLiteral("example")));
    EXPECT_EQ(sounds.playCount(u"pop.wav"_qs), 1);
    EXPECT_EQ(alert(), nullptr);
}

} // namespace
