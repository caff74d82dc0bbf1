#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>

// Tools for the tests that run on a display of their own: external commands run while the
// event loop keeps turning (the app under test must answer the X server and its clients).
namespace DisplaySupport {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Result run(const QString& program, const QStringList& arguments,
           std::chrono::milliseconds timeout = std::chrono::seconds(10));
QString windowId(const QWidget* window);
// Waits until the window is mapped and the window manager has framed it.
bool waitUntilMapped(QWidget* window);
// An xprop property of a window, as its text after " = ".
QString property(const QWidget* window, const QString& name);
// "import -window root" into the build tree's screens/ folder; the path written.
QString screenshot(const QString& name);
// Processes events for a while without a condition: for pictures that must settle.
void settle(std::chrono::milliseconds time);

} // namespace DisplaySupport
