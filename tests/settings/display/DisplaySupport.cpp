/*
 * Runs command line tools and X11 queries for the display tests. The waits go through
 * TestEnvironment::waitUntil instead of blocking calls once a program has started, so this process
 * can serve the very tools it waits for. property, screenshot and the tests' own commands all go
 * through run, which reports failure in its result and does not fail a test.
 */
#include "display/DisplaySupport.h"

#include "support/TestEnvironment.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

namespace DisplaySupport {

Result run(const QString& program, const QStringList& arguments,
           std::chrono::milliseconds timeout) {
    QProcess process;
    process.start(program, arguments);
    Result result;
    // A program that does not start, or is killed after the timeout, gives the default result:
    // exit code -1 and no output.
    if (!process.waitForStarted(5000))
        return result;
    TestEnvironment::waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeout);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    return result;
}

QString windowId(const QWidget* window) {
    return QString::number(window->winId());
}

QString property(const QWidget* window, const QString& name) {
    const Result r = run(QStringLiteral("xprop"), {QStringLiteral("-id"), windowId(window), name});
    const QString text = QString::fromUtf8(r.out).trimmed();
    // For WM_NAME(STRING) = "Settings" the result is "Settings" with its quotes; a property that
    // is not set gives an empty string.
    const qsizetype at = text.indexOf(QStringLiteral(" = "));
    return at >= 0 ? text.mid(at + 3) : QString();
}

bool waitUntilMapped(QWidget* window) {
    // Viewable inside a frame of the window manager's.
    const X11Probe probe;
    const auto id = quint32(window->winId());
    // Once the window manager has put the window in a frame, its top level is the frame and no
    // longer the window itself.
    return TestEnvironment::waitUntil(
        [&] { return window->isVisible() && probe.isViewable(id) && probe.topLevelOf(id) != id; },
        std::chrono::seconds(10));
}

QStringList netWmState(const QWidget* window) {
    return X11Probe().netWmState(quint32(window->winId()));
}

QString screenshot(const QString& name) {
    const QDir screens(QStringLiteral(PW_BUILD_DIR "/screens"));
    QDir().mkpath(screens.path());
    const QString path = screens.filePath(name + QStringLiteral(".png"));
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path},
        std::chrono::seconds(15));
    return path;
}

void settle(std::chrono::milliseconds time) {
    QElapsedTimer timer;
    timer.start();
    // The condition ends the wait; the timeout is twice as long so that it does not cut the time
    // short.
    TestEnvironment::waitUntil([&] { return timer.elapsed() >= time.count(); }, time * 2);
}

} // namespace DisplaySupport
