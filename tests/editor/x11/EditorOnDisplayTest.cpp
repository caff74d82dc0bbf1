// The note editor in a window on an X server of the test's own, typed into and clicked with
// xdotool as a user does: what Qt binds by itself on X11 (Ctrl+K, Ctrl+E), what X11 sends for
// Shift+Tab and Ctrl+Shift+=, the clipboard and the primary selection, the sound of a link
// that cannot be opened, and links opened by the desktop's opener.
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

class EditorOnDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isValid()) << "no private X server (Xvfb, openbox)";
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        if (editor.state() != QProcess::NotRunning) {
            editor.write("quit\n");
            if (!editor.waitForFinished(5000)) {
                editor.kill();
                editor.waitForFinished(2000);
            }
        }
    }

    QString textPath() const { return QDir(dir.path()).filePath(QStringLiteral("note.md")); }
    QString settingsPath() const {
        return QDir(dir.path()).filePath(QStringLiteral("Pinwhistle.conf"));
    }

    // Starts the editor with `text` and focuses its window.
    void start(const QString& text, const QStringList& arguments = {},
               QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
        QFile file(textPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        env = display.environment(env);
        env.insert(QStringLiteral("HOME"), dir.path());
        editor.setProcessEnvironment(env);
        editor.start(QStringLiteral(PW_EDITOR_HARNESS),
                     QStringList{QStringLiteral("--text"), textPath(), QStringLiteral("--settings"),
                                 settingsPath()} +
                         arguments);
        ASSERT_TRUE(editor.waitForStarted(5000));
        ASSERT_TRUE(waitForLine("ready"));
        window = display.waitForWindow(QStringLiteral("Pinwhistle editor harness"));
        ASSERT_FALSE(window.isEmpty());
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    }

    void xdotool(const QStringList& arguments) {
        EXPECT_EQ(display.run(QStringLiteral("xdotool"), arguments).exitCode, 0)
            << arguments.join(u' ').toStdString();
    }
    void key(const QString& keys) { xdotool({QStringLiteral("key"), keys}); }

    // Reads the editor's reports until one equals `line`, within a bound.
    bool waitForLine(const QByteArray& line, std::chrono::milliseconds timeout = 10s) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeout.count()) {
            while (editor.canReadLine()) {
                const QByteArray read = editor.readLine().trimmed();
                lines << QString::fromUtf8(read);
                if (read == line)
                    return true;
            }
            if (editor.state() == QProcess::NotRunning)
                return false;
            editor.waitForReadyRead(50);
        }
        return false;
    }

    QString written() const {
        QFile file(textPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Waits (bounded) until a condition outside this process holds, reading the editor's
    // reports meanwhile.
    bool waitFor(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            if (condition())
                return true;
            editor.waitForReadyRead(50);
            while (editor.canReadLine())
                lines << QString::fromUtf8(editor.readLine().trimmed());
        }
        return false;
    }
    // Until the note file holds `expected`.
    bool waitForText(const QString& expected) {
        return waitFor([&] { return written() == expected; });
    }

    PrivateDisplay display;
    QTemporaryDir dir;
    QProcess editor;
    QString window;
    QStringList lines;
};

TEST_F(EditorOnDisplayTest, CtrlKInsertsALinkWithItsTextSelectedOverQtsOwnBinding) {
    start(QStringLiteral("see "), {QStringLiteral("--select"), QStringLiteral("4,0")});
    key(QStringLiteral("ctrl+k"));
    ASSERT_TRUE(waitForText(QStringLiteral("see [link text](url)")));
    ASSERT_TRUE(waitForLine("selection 5 9"));
    // Typing replaces the selected "link text".
    xdotool({QStringLiteral("type"), QStringLiteral("site")});
    EXPECT_TRUE(waitForText(QStringLiteral("see [site](url)")));
}

TEST_F(EditorOnDisplayTest, CtrlEWrapsTheSelectionInBackticks) {
    start(QStringLiteral("run ls now"), {QStringLiteral("--select"), QStringLiteral("4,2")});
    key(QStringLiteral("ctrl+e"));
    EXPECT_TRUE(waitForText(QStringLiteral("run `ls` now")));
}

TEST_F(EditorOnDisplayTest, ShiftTabOutdentsAListLine) {
    start(QStringLiteral("    - item"), {QStringLiteral("--select"), QStringLiteral("10,0")});
    key(QStringLiteral("shift+Tab"));
    EXPECT_TRUE(waitForText(QStringLiteral("- item")));
    key(QStringLiteral("Tab"));
    EXPECT_TRUE(waitForText(QStringLiteral("    - item")));
}

TEST_F(EditorOnDisplayTest, CtrlShiftEqualRaisesTheFontSizeAndTellsEveryEditor) {
    start(QStringLiteral("text"));
    key(QStringLiteral("ctrl+shift+equal"));
    ASSERT_TRUE(waitForLine("font-changed"));
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("editorFontSize")).toDouble(), 13);
    EXPECT_EQ(written(), u"text"); // the key typed nothing
}

TEST_F(EditorOnDisplayTest, ACopyIsTheNoteTextWithTheOwnMark) {
    start(QStringLiteral("a\u00a0b **c**"));
    key(QStringLiteral("ctrl+a"));
    key(QStringLiteral("ctrl+c"));
    // The editor takes the clipboard when it gets to the key, which may be after xdotool ends.
    PrivateDisplay::Result targets;
    EXPECT_TRUE(waitFor([&] {
        targets = display.run(QStringLiteral("xclip"),
                              {QStringLiteral("-o"), QStringLiteral("-selection"),
                               QStringLiteral("clipboard"), QStringLiteral("-t"),
                               QStringLiteral("TARGETS")});
        return targets.out.contains("com.brindlemoss.Pinwhistle.markdown");
    })) << targets.out.data();
    EXPECT_FALSE(targets.out.contains("text/html"));
    const auto text =
        display.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-t"),
                                              QStringLiteral("UTF8_STRING")});
    EXPECT_EQ(QString::fromUtf8(text.out), u"a\u00a0b **c**");
}

TEST_F(EditorOnDisplayTest, AMiddleClickPastesThePrimarySelectionAsPlainText) {
    start(QStringLiteral("start\n"), {QStringLiteral("--size"), QStringLiteral("320x240")});
    // xclip serves the selection until the server goes.
    ASSERT_EQ(
        display
            .run(QStringLiteral("xclip"),
                 {QStringLiteral("-selection"), QStringLiteral("primary"), QStringLiteral("-i")},
                 10s, QByteArrayLiteral("| one\n| two"))
            .exitCode,
        0);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("150"),
             QStringLiteral("200"), QStringLiteral("click"), QStringLiteral("2")});
    EXPECT_TRUE(waitForText(QStringLiteral("start\none\ntwo")));
}

TEST_F(EditorOnDisplayTest, ALinkThatCannotOpenPopsOnTheSoundServerAndShowsTheAlert) {
    PrivateAudio audio;
    ASSERT_TRUE(audio.isValid()) << "no private sound server (pulseaudio)";
    ASSERT_TRUE(audio.startRecording());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), audio.server());
    start(QStringLiteral("[site](example)"), {}, env);
    ASSERT_TRUE(waitForLine("sound-ready"));
    // Qt's sound effects lose what they play while their audio stream still starts (about the
    // first two seconds of the process here), so the link is opened again until the pop is
    // heard, within a bound.
    QElapsedTimer timer;
    timer.start();
    qint64 lastOpen = -1000;
    while (audio.peak() < 1000 && timer.elapsed() < 10000) {
        if (timer.elapsed() - lastOpen >= 500) {
            editor.write("open example\n");
            lastOpen = timer.elapsed();
        }
        editor.waitForReadyRead(50);
    }
    EXPECT_GE(audio.peak(), 1000) << "the pop never reached the sound server";
    EXPECT_TRUE(display.screenshot(QStringLiteral(PW_BUILD_DIR "/editor-link-alert.png")));
}

// Links open through the desktop's opener: a stand-in first on PATH writes down what it got.
class LinkOnDisplayTest : public EditorOnDisplayTest {
protected:
    void startWithOpener(const QString& text) {
        const QDir root(dir.path());
        root.mkpath(QStringLiteral("bin"));
        const QString opener = root.filePath(QStringLiteral("bin/xdg-open"));
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$PW_OPENED\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   root.filePath(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("PW_OPENED"), openedPath());
        env.remove(QStringLiteral("BROWSER"));
        env.remove(QStringLiteral("DEFAULT_BROWSER"));
        start(text, {QStringLiteral("--select"), QStringLiteral("0,0")}, env);
    }
    QString openedPath() const { return QDir(dir.path()).filePath(QStringLiteral("opened.txt")); }
    QString opened() const {
        QFile file(openedPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }
    bool waitForOpened(const QString& expected) {
        return waitFor([&] { return opened() == expected; });
    }

    // The reports of one kind ("badge", "button") a command gives before its end line; the
    // log's lines go to the same output.
    QStringList ask(const QByteArray& command, const QString& kind) {
        const auto before = lines.size();
        editor.write(command + '\n');
        if (!waitForLine(command + "-end"))
            return {};
        QStringList reports;
        for (const QString& line : lines.mid(before)) {
            if (line.startsWith(kind + u' '))
                reports << line.mid(kind.size() + 1);
        }
        return reports;
    }
    void clickAt(const QString& place) {
        const QStringList xy = place.split(u' ');
        ASSERT_EQ(xy.size(), 2);
        xdotool({QStringLiteral("mousemove"), xy[0], xy[1], QStringLiteral("click"),
                 QStringLiteral("1")});
    }
    // The screen point of the first badge.
    QString firstBadge() {
        const QStringList badges = ask("badges", QStringLiteral("badge"));
        return badges.isEmpty() ? QString() : badges[0];
    }
};

TEST_F(LinkOnDisplayTest, APlainClickOnAWebLinkRunsTheOpener) {
    startWithOpener(QStringLiteral("first line\nsee [the page](https://example.com/page) here"));
    const QString badge = firstBadge();
    ASSERT_FALSE(badge.isEmpty());
    clickAt(badge);
    EXPECT_TRUE(waitForOpened(QStringLiteral("https://example.com/page")))
        << opened().toStdString();
}

TEST_F(LinkOnDisplayTest, AFileLinkAsksFirstAndOpensOnlyAfterOpen) {
    startWithOpener(QStringLiteral("first line\nsee [the script](file:///tmp/run.sh) here"));
    const QString badge = firstBadge();
    ASSERT_FALSE(badge.isEmpty());
    clickAt(badge);
    ASSERT_TRUE(waitForLine("dialog Open this link?"));
    EXPECT_TRUE(display.screenshot(QStringLiteral(PW_BUILD_DIR "/editor-link-question.png")));
    EXPECT_EQ(opened(), QString()); // nothing ran while the question is up
    QString openButton;
    for (const QString& button : ask("buttons", QStringLiteral("button"))) {
        if (button.startsWith(u"Open "))
            openButton = button.mid(5);
    }
    ASSERT_FALSE(openButton.isEmpty());
    clickAt(openButton);
    EXPECT_TRUE(waitForOpened(QStringLiteral("file:///tmp/run.sh"))) << opened().toStdString();
}

TEST_F(LinkOnDisplayTest, AFileLinkAnsweredWithEscapeNeverOpens) {
    startWithOpener(QStringLiteral("first line\nsee [the script](file:///tmp/run.sh) here"));
    clickAt(firstBadge());
    ASSERT_TRUE(waitForLine("dialog Open this link?"));
    ASSERT_TRUE(waitForLine("dialog-active Open this link?"));
    key(QStringLiteral("Escape"));
    // The question is gone when the editor lists no buttons any more.
    EXPECT_TRUE(waitFor([&] { return ask("buttons", QStringLiteral("button")).isEmpty(); }));
    EXPECT_EQ(opened(), QString());
}

TEST_F(LinkOnDisplayTest, ALinkWithoutSchemeSaysItCannotBeOpened) {
    startWithOpener(QStringLiteral("first line\nsee [the site](example) here"));
    clickAt(firstBadge());
    EXPECT_TRUE(waitForLine("dialog Can't open this link"));
    EXPECT_EQ(opened(), QString());
}

class DecorationsOnDisplayTest : public LinkOnDisplayTest,
                                 public ::testing::WithParamInterface<const char*> {};

// A note with every decoration as it shows on the screen, the pointer over its first link.
TEST_P(DecorationsOnDisplayTest, ANoteWithEveryDecorationOnTheScreen) {
    QFile fixture(QStringLiteral(PW_TEST_DATA_DIR "/decorated-note.md"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    start(QString::fromUtf8(fixture.readAll()),
          {QStringLiteral("--color"), QString::fromLatin1(GetParam()), QStringLiteral("--size"),
           QStringLiteral("420x330"), QStringLiteral("--select"), QStringLiteral("0,0")});
    const QString badge = firstBadge();
    ASSERT_FALSE(badge.isEmpty());
    const QStringList xy = badge.split(u' ');
    xdotool({QStringLiteral("mousemove"), xy[0], xy[1]});
    ask("badges", QStringLiteral("badge")); // a round trip: the hover is painted by then
    EXPECT_TRUE(display.screenshot(QStringLiteral(PW_BUILD_DIR "/editor-decorations-screen-") +
                                   QString::fromLatin1(GetParam()) + QStringLiteral(".png")));
}

INSTANTIATE_TEST_SUITE_P(Colours, DecorationsOnDisplayTest, ::testing::Values("yellow", "black"));

} // namespace
