#pragma once

// The real app on the test's own display, over a vault of the test's own.
#include "support/AppProcess.h"
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/X11Probe.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>

class ShellAppTest : public testing::Test {
protected:
    void SetUp() override {
        display = PrivateDisplay::current();
        ASSERT_NE(display, nullptr);
    }

    // A screenshot's path in the build tree.
    static QString shotPath(const char* name) {
        return QDir(QStringLiteral(PW_BUILD_DIR)).filePath(QString::fromUtf8(name));
    }

    void startApp(const QStringList& arguments = {}) {
        ASSERT_TRUE(app.start(arguments));
        ASSERT_TRUE(app.waitForLogLine(
            QRegularExpression(QStringLiteral("\\[app\\] Pinwhistle starting up"))));
    }
    // Sends the URL from a second start and waits until the running app has received it.
    void send(const QString& url) {
        const AppProcess::Result second = app.runApp({url});
        ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
        ASSERT_TRUE(app.waitForLogLine(QRegularExpression(
            QStringLiteral("\\[app\\] URL received: ") + QRegularExpression::escape(url) + u'$')))
            << app.log().toStdString();
    }
    void xdotool(const QStringList& arguments) {
        ASSERT_EQ(display->run(QStringLiteral("xdotool"), arguments).exitCode, 0)
            << arguments.join(u' ').toStdString();
    }
    // A left click in the middle of that part of the screen.
    void click(const QRect& at) {
        xdotool({QStringLiteral("mousemove"), QString::number(at.center().x()),
                 QString::number(at.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    // The visible windows of that exact name.
    QList<quint32> windowsNamed(const QString& name) const {
        const PrivateDisplay::Result found = display->run(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             u'^' + QRegularExpression::escape(name) + u'$'});
        QList<quint32> ids;
        for (const QByteArray& line : found.out.split('\n')) {
            if (!line.trimmed().isEmpty())
                ids << line.trimmed().toUInt();
        }
        return ids;
    }
    // Waits until exactly one visible window has the name, and gives it (0 when none does).
    quint32 theOneWindow(const QString& name,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        quint32 id = 0;
        TestEnvironment::waitUntil(
            [&] {
                const QList<quint32> ids = windowsNamed(name);
                id = ids.size() == 1 ? ids.first() : 0;
                return id != 0 && probe.isViewable(id);
            },
            timeout);
        return id;
    }
    // Gives the keyboard to a window as another client would and waits until it has it.
    bool activate(quint32 id) {
        return TestEnvironment::waitUntil(
            [&] {
                display->run(QStringLiteral("xdotool"),
                             {QStringLiteral("windowactivate"), QString::number(id)});
                return TestEnvironment::waitUntil([&] { return probe.activeWindow() == id; },
                                                  std::chrono::seconds(2));
            },
            std::chrono::seconds(10));
    }

    // The window manager's close, as the title bar's close button asks for it.
    void closeByWindowManager(quint32 id) {
        display->run(QStringLiteral("wmctrl"),
                     {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(id)});
        ASSERT_TRUE(TestEnvironment::waitUntil([&] { return !probe.isViewable(id); },
                                               std::chrono::seconds(10)));
    }

    QStringList noteFiles() const {
        return QDir(app.vaultPath()).entryList({QStringLiteral("*.md")}, QDir::Files);
    }
    QByteArray noteFile(const QString& name) const {
        return TestFiles::bytesOf(QDir(app.vaultPath()).filePath(name));
    }
    // A note titled and headed by its name, with the header lines given.
    void putNote(const QString& name, const QByteArray& header = "open: false\n") {
        TestFiles::put(QDir(app.vaultPath()).filePath(name),
                       "---\ntitle: \"" + name.chopped(3).toUtf8() +
                           "\"\ncreated: 2026-01-05T08:00:00Z\n" + header + "---\n\n# " +
                           name.chopped(3).toUtf8() + "\n");
    }

    PrivateDisplay* display = nullptr;
    AppProcess app;
    X11Probe probe{PrivateDisplay::current() ? PrivateDisplay::current()->name() : QString()};
};
