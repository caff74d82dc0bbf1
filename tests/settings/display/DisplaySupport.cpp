#include "display/DisplaySupport.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

namespace DisplaySupport {

Result run(const QString& program, const QStringList& arguments,
           std::chrono::milliseconds timeout) {
    QProcess process;
    process.start(program, arguments);
    Result result;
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
    result.err = process.readAllStandardError();
    return result;
}

QString windowId(const QWidget* window) {
    return QString::number(window->winId());
}

QString property(const QWidget* window, const QString& name) {
    const Result r = run(QStringLiteral("xprop"), {QStringLiteral("-id"), windowId(window), name});
    const QString text = QString::fromUtf8(r.out).trimmed();
    const int at = text.indexOf(QStringLiteral(" = "));
    if (at >= 0)
        return text.mid(at + 3);
    const int colon = text.indexOf(u':');
    return colon >= 0 ? text.mid(colon + 1).trimmed() : text;
}

bool waitUntilMapped(QWidget* window) {
    return TestEnvironment::waitUntil(
        [&] {
            if (!window->isVisible())
                return false;
            return !property(window, QStringLiteral("_NET_FRAME_EXTENTS"))
                        .contains(QStringLiteral("not found")) &&
                   property(window, QStringLiteral("WM_STATE")).contains(QStringLiteral("Normal"));
        },
        std::chrono::seconds(10));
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
    TestEnvironment::waitUntil([&] { return timer.elapsed() >= time.count(); }, time * 2);
}

} // namespace DisplaySupport
