#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>

// Tools for the tests that run on the test process's own display. Commands run while the event
// loop keeps turning: the app under test must answer the X server and other clients meanwhile
// (xclip asks this process for the clipboard, the window manager waits on its replies).
namespace DisplaySupport {

struct Result {
    int exitCode = -1;
    QByteArray out;
};

Result run(const QString& program, const QStringList& arguments,
           std::chrono::milliseconds timeout = std::chrono::seconds(10));
QString windowId(const QWidget* window);
// Waits until the window manager has framed the window and it is viewable.
bool waitUntilMapped(QWidget* window);
// An xprop property of a window, as its text after " = ".
QString property(const QWidget* window, const QString& name);
// The names of the window's _NET_WM_STATE atoms, as the window manager set them.
QStringList netWmState(const QWidget* window);
// A picture of the whole screen in the build tree's screens/ folder; the path written.
QString screenshot(const QString& name);
// Processes events for a while: for pictures that must settle.
void settle(std::chrono::milliseconds time);

} // namespace DisplaySupport
