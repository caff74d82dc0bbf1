#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

// The application's composition root: creates, owns and wires every long-lived component and
// runs the start-up sequence in its fixed order.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    static AppDelegate* shared();

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // Every "pinwhistle:" URL the app receives, from the bus or from its own arguments.
    void handleURL(const QUrl& url);

private:
    static QPointer<AppDelegate> s_shared;
};
