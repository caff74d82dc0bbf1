#pragma once

#include <QObject>

// The app's self-update service, as the app shell drives it and the user-driver callbacks
// report to it. Updates come from the package manager here, so the one implementation,
// PackageManagedUpdater, answers every check at once with "no updates" and ends the session,
// which lets the shell raise the windows it lowered for the check.
class Updater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    // A check the user asked for; its session ends with willFinishUpdateSession().
    virtual void checkForUpdates() = 0;
    virtual bool isStarted() const = 0;

signals:
    // The user-driver callbacks, in the order a session may give them.
    void willShowModalAlert();
    void didFinishShowingModalAlert();
    void willHandleShowingUpdate(bool updaterShowsTheUpdate);
    void willFinishUpdateSession();
};

class PackageManagedUpdater final : public Updater {
    Q_OBJECT
public:
    // The automatic-check flag ("SUEnableAutomaticChecks") is set to true when it holds no
    // value; a stored false stays. `start` is false while a developer harness runs.
    explicit PackageManagedUpdater(bool start, QObject* parent = nullptr);

    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    void checkForUpdates() override;
    bool isStarted() const override { return m_started; }

private:
    bool m_started;
};
