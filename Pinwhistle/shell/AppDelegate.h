#pragma once

#include <QObject>
#include <QPointer>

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

private:
    static QPointer<AppDelegate> s_shared;
};
