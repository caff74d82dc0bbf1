// URLs as other programs send them: a second start of the app hands its URL to the running one.
#include "ShellAppTest.h"

#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class URLVerbsTest : public ShellAppTest {};

TEST_F(URLVerbsTest, NewMakesANoteInTheColourNamedInLowerCase) {
    startApp();
    send(QStringLiteral("pinwhistle://new?color=blue"));
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return noteFiles().size() == 1; }, 5s));
    EXPECT_TRUE(noteFile(noteFiles().first()).contains("color: blue\n"));

    // Colour names are case-sensitive: "Blue" still makes a note, but not a blue one.
    send(QStringLiteral("pinwhistle://new?color=Blue"));
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return noteFiles().size() == 2; }, 5s));
    // The second note's file name isn't known here, so both files are searched. The first is blue,
    // which makes the one yellow file the second note.
    int yellow = 0;
    for (const QString& name : noteFiles())
        yellow += noteFile(name).contains("color: yellow\n") ? 1 : 0;
    EXPECT_EQ(yellow, 1) << "an unknown colour name: the colour of new notes";

    send(QStringLiteral("pinwhistle://NEW"));
    send(QStringLiteral("pinwhistle://unknown?color=blue"));
    EXPECT_EQ(noteFiles().size(), 2) << "verbs match exactly; others do nothing";
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(URLVerbsTest, ALaunchURLIsHandledAfterTheStartUp) {
    // The URL is an argument of the first start here, so no running app is there to take it over.
    startApp({QStringLiteral("pinwhistle://new?color=pink")});
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return noteFiles().size() == 1; }, 5s));
    EXPECT_TRUE(noteFile(noteFiles().first()).contains("color: pink\n"));
    const QString log = app.log();
    EXPECT_LT(log.indexOf(QStringLiteral("Pinwhistle starting up")),
              log.indexOf(QStringLiteral("URL received: pinwhistle://new?color=pink")));
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(URLVerbsTest, PasteMakesANoteOfTheClipboardsText) {
    startApp();
    // xclip stores its standard input as the clipboard's text, then stays in the background to
    // serve it. Exit code 0 therefore means the text is ready before the URL is sent.
    const PrivateDisplay::Result copied = display->run(
        QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, 5s,
        "Shopping\n\n\n* milk\n");
    ASSERT_EQ(copied.exitCode, 0);
    send(QStringLiteral("pinwhistle://paste?color=green"));
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return noteFiles().size() == 1; }, 5s));
    EXPECT_EQ(noteFiles().first(), "Shopping.md");
    const QByteArray file = noteFile(QStringLiteral("Shopping.md"));
    EXPECT_TRUE(file.contains("color: green\n"));
    // The text is tidied on the way in: the two blank lines after "Shopping" become one, and the
    // bullet "* milk" becomes "- milk".
    EXPECT_TRUE(file.endsWith("\n\nShopping\n\n- milk\n")) << file.toStdString();
    EXPECT_EQ(app.stop(), 0);
}

// Which of the app's note windows are mapped, by name.
bool isShown(const PrivateDisplay& display, const QString& title) {
    // A single search without waiting, which suits checks that a window is absent. xdotool reads
    // the name as a regular expression, so the title is escaped and anchored to match literally
    // and as a whole.
    const PrivateDisplay::Result found =
        display.run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), u'^' + QRegularExpression::escape(title) + u'$'});
    return !found.out.trimmed().isEmpty();
}

TEST_F(URLVerbsTest, OpenShowsANoteByItsNameOrByItsTitle) {
    putNote(QStringLiteral("Groceries.md"));
    putNote(QStringLiteral("Trip plan.md"));
    putNote(QStringLiteral("Secret.md"));
    startApp();
    // Taken before the first URL, so that the Groceries window found below can't have come from
    // the start-up.
    EXPECT_FALSE(isShown(*display, QStringLiteral("Groceries")));

    send(QStringLiteral("pinwhistle://open?note=Groceries"));
    EXPECT_FALSE(display->waitForWindow(QStringLiteral("^Groceries$")).isEmpty());
    // No note is called "Missing", so the title decides. "PLAN" finds "Trip plan": part of a title
    // is enough, in either case.
    send(QStringLiteral("pinwhistle://open?note=Missing&title=PLAN"));
    EXPECT_FALSE(display->waitForWindow(QStringLiteral("^Trip plan$")).isEmpty());

    send(QStringLiteral("pinwhistle://open?note=Secret.md"));
    EXPECT_FALSE(display->waitForWindow(QStringLiteral("^Secret$")).isEmpty())
        << "with the extension too";
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(URLVerbsTest, APathNeverOpensANoteItNames) {
    putNote(QStringLiteral("Secret.md"));
    startApp();
    // With the vault's own folder name the first path leads back to a note that exists. For a
    // vault at /tmp/v the three are "../v/Secret", "/tmp/v/Secret.md" and "./Secret", so none is
    // refused just because its file is missing.
    const QString vault = QDir(app.vaultPath()).dirName();
    for (const QString& path :
         {QStringLiteral("../") + vault + QStringLiteral("/Secret"),
          QDir(app.vaultPath()).filePath(QStringLiteral("Secret.md")), QStringLiteral("./Secret")})
        send(QStringLiteral("pinwhistle://open?note=") +
             QString::fromUtf8(QUrl::toPercentEncoding(path)));
    // A marker URL after them: once it is handled, the paths have been too.
    send(QStringLiteral("pinwhistle://new"));
    // Two files are Secret.md and the marker's new note.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return noteFiles().size() == 2; }, 5s));
    EXPECT_FALSE(isShown(*display, QStringLiteral("Secret")));
    EXPECT_EQ(app.stop(), 0);
}

} // namespace
