/*
 * Calls openLink() on the text view and checks which way a link goes: straight to the opener, to a
 * question first, or to a pop sound with an alert. The fixture replaces both outside ends, with a
 * linkOpener that records the address and returns a chosen result, and a fake player that logs its
 * sounds. openWithOpener() comes first in each test, because it opens the note whose view the
 * other helpers read. The scheme picks the path, and hiding the host takes the dialogs away.
 */
#include "EditorTestSupport.h"

#include "platform/gui/FakeSoundPlayer.h"
#include "store/AppSettings.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

class OpenLinkTest : public EditorFixture {
protected:
    // The player is set on the class and not on one view, so it would outlast this test if
    // TearDown() did not unset it.
    void SetUp() override { MarkdownTextView::setSoundPlayer(&sounds); }
    void TearDown() override {
        // The host goes while the player is still in place, and the player is unset before sounds,
        // a member of this fixture, is destroyed.
        host.reset();
        MarkdownTextView::setSoundPlayer(nullptr);
    }

    // The address is recorded before the result is returned, so an entry in opened means that an
    // attempt was made, not that it succeeded. The flag is captured by value because the lambda
    // outlives this call.
    void openWithOpener(bool succeeds) {
        open(QStringLiteral("[site](example)"));
        view()->linkOpener = [this, succeeds](const QUrl& url) {
            opened << url.toString();
            return succeeds;
        };
    }
    QMessageBox* alert() const { return view()->linkAlert(); }
    // Dereferences the alert, so a test must first have made sure that there is one.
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
    // "example" parses as a relative address with an empty scheme. The opener would report
    // success, so an empty list proves it was not called.
    view()->openLink(QUrl(QStringLiteral("example")));
    EXPECT_TRUE(opened.isEmpty()); // nothing to hand to the opener
    EXPECT_EQ(sounds.log, QStringList{u"play pop.wav"_qs});
    ASSERT_NE(alert(), nullptr);
    EXPECT_TRUE(alert()->isVisible());
    // The alert is checked right after openLink() returns: it is shown without blocking the
    // caller, and holds up only its own window.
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
    view()->openLink(QUrl(QStringLiteral("https://host/a b")));
    // One entry: the opener was tried once and not again after its failure.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(sounds.playCount(u"pop.wav"_qs), 1);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->text(), u"Can't open this link");
    EXPECT_EQ(alert()->informativeText(), u"The link couldn't be opened:\nhttps://host/a%20b");
}

// Links come from note text that other programs write: only web and mail addresses open on a
// click; anything else asks first.
class DirectSchemeTest : public OpenLinkTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DirectSchemeTest, WebAndMailAddressesOpenWithoutAQuestion) {
    openWithOpener(true);
    view()->openLink(QUrl(QString::fromLatin1(GetParam())));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(view()->linkQuestion(), nullptr);
}

// QUrl lowercases the scheme while parsing, so "MailTo:" arrives as "mailto" and takes the same
// path.
INSTANTIATE_TEST_SUITE_P(Schemes, DirectSchemeTest,
                         ::testing::Values("http://example.com/", "https://example.com/a",
                                           "HTTPS://EXAMPLE.COM/", "mailto:someone@example.com",
                                           "MailTo:someone@example.com"));

class AskedSchemeTest : public OpenLinkTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Needs an open question, and gives null when no button has exactly this text.
    QAbstractButton* button(const QString& text) const {
        for (QAbstractButton* b : view()->linkQuestion()->buttons()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
};

TEST_P(AskedSchemeTest, OtherSchemesAskFirstAndOnlyOpenOpens) {
    openWithOpener(true);
    const QUrl url(QString::fromLatin1(GetParam()));
    view()->openLink(url);
    EXPECT_TRUE(opened.isEmpty());
    QMessageBox* question = view()->linkQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    EXPECT_EQ(question->text(), u"Open this link?");
    // The question shows the percent-encoded form, so spaces and other special characters in the
    // address stay visible as codes.
    EXPECT_EQ(question->informativeText(),
              QStringLiteral("This link is not a web or mail address:\n") +
                  url.toString(QUrl::FullyEncoded));
    ASSERT_NE(button(u"Open"_qs), nullptr);
    ASSERT_NE(button(u"Cancel"_qs), nullptr);
    // defaultButton() returns a QPushButton, so it is cast to the base class for the comparison.
    // With Cancel as both default and escape button, neither Enter nor Escape opens the link by
    // accident.
    EXPECT_EQ(static_cast<QAbstractButton*>(question->defaultButton()), button(u"Cancel"_qs));
    EXPECT_EQ(question->escapeButton(), button(u"Cancel"_qs));
    EXPECT_TRUE(sounds.log.isEmpty());

    button(u"Cancel"_qs)->click();
    EXPECT_TRUE(opened.isEmpty());
    // The first question has been answered, so a second one is needed; button() fetches it afresh
    // from the view.
    view()->openLink(url);
    button(u"Open"_qs)->click();
    // Exactly one entry, so the cancelled attempt left none behind.
    EXPECT_EQ(opened, QStringList{url.toString()});
}

INSTANTIATE_TEST_SUITE_P(Schemes, AskedSchemeTest,
                         ::testing::Values("file:///home/someone/run.sh", "FILE:///tmp/x",
                                           "ftp://example.com/file", "vscode://open?x=1",
                                           "javascript:alert(1)"));

TEST_F(OpenLinkTest, EscapeAnswersTheQuestionWithCancel) {
    openWithOpener(true);
    view()->openLink(QUrl(QStringLiteral("file:///tmp/x")));
    ASSERT_NE(view()->linkQuestion(), nullptr);
    // Goes through the key handling of the message box, where the test above only looks at which
    // button is set for Escape.
    QTest::keyClick(view()->linkQuestion(), Qt::Key_Escape);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OpenLinkTest, AnOpenThatFailsAfterTheQuestionPopsAndSaysSo) {
    openWithOpener(false);
    view()->openLink(QUrl(QStringLiteral("file:///tmp/x")));
    // Answering Open leads to the same ending as a direct link that fails: one attempt, one pop
    // and the alert.
    for (QAbstractButton* b : view()->linkQuestion()->buttons()) {
        if (b->text() == u"Open")
            b->click();
    }
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(sounds.playCount(u"pop.wav"_qs), 1);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->informativeText(), u"The link couldn't be opened:\nfile:///tmp/x");
}

TEST_F(OpenLinkTest, AHiddenViewOpensNothingItWouldHaveToAskAbout) {
    openWithOpener(true);
    // The opener would succeed, so the empty list means that the link was turned down because
    // nobody could be asked.
    host->hide();
    view()->openLink(QUrl(QStringLiteral("file:///tmp/x")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(view()->linkQuestion(), nullptr);
}

TEST_F(OpenLinkTest, WithSoundsOffTheAlertComesWithoutThePop) {
    // The setting silences the pop alone; the alert does not depend on it.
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
    // The first alert is dismissed so that the second call starts anew. The stop in the log shows
    // that the sound restarts from its beginning instead of being left to run on.
    alert()->close();
    view()->openLink(QUrl(QStringLiteral("example")));
    EXPECT_EQ(sounds.log,
              (QStringList{u"play pop.wav"_qs, u"stop pop.wav"_qs, u"play pop.wav"_qs}));
}

TEST_F(OpenLinkTest, WithoutTheSoundFileOnlyTheAlertShows) {
    sounds.missing.insert(u"pop.wav"_qs);
    // Handed over again because SetUp() did so before the file was marked as missing.
    MarkdownTextView::setSoundPlayer(&sounds);
    openWithOpener(false);
    view()->openLink(QUrl(QStringLiteral("example")));
    EXPECT_TRUE(sounds.log.isEmpty());
    EXPECT_NE(alert(), nullptr);
}

TEST_F(OpenLinkTest, AHiddenViewOnlyPops) {
    openWithOpener(false);
    // The sound needs no visible window and still plays; only the alert is left out.
    host->hide();
    view()->openLink(QUrl(QStringLiteral("example")));
    EXPECT_EQ(sounds.playCount(u"pop.wav"_qs), 1);
    EXPECT_EQ(alert(), nullptr);
}

} // namespace
