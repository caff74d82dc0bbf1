#pragma once

#include <QObject>

#include <functional>
#include <memory>

// The app's self-update service, as the app shell drives it and the user-driver callbacks
// report to it. Updates come from the package manager here, so the one implementation,
// PackageManagedUpdater, answers every check with an up-to-date box and ends the session,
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
    // Shows the up-to-date box and calls `done` once it is closed. The default is a
    // non-blocking information box; tests install their own.
    using AlertPresenter = std::function<void(std::function<void()> done)>;

    // The up-to-date box.
    static inline const QString upToDateTitle = QStringLiteral("You're up to date");
    static QString upToDateText();

    // The automatic-check flag ("SUEnableAutomaticChecks") is set to true when it holds no
    // value; a stored false stays. `start` is false while a developer harness runs.
    explicit PackageManagedUpdater(bool start, QObject* parent = nullptr);

    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    void checkForUpdates() override;
    bool isStarted() const override { return m_started; }

    void setAlertPresenter(AlertPresenter presenter) { m_presenter = std::move(presenter); }

private:
    bool m_started;
    bool m_checking = false;
    AlertPresenter m_presenter;
};

// The app delegate's side of the updater: the windows raised above normal ones are lowered
// once per update session (a user-initiated check, or the updater about to show an update)
// and around each of its alerts, and come back when the session finishes.
class UpdateSession : public QObject {
    Q_OBJECT
public:
    explicit UpdateSession(std::unique_ptr<Updater> updater, QObject* parent = nullptr);

    void checkForUpdates();
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);
    // The windows are lowered for the current update session and come back at its end.
    bool windowsLowered() const { return m_windowsLowered; }
    Updater& updater() { return *m_updater; }

private:
    std::unique_ptr<Updater> m_updater;
    bool m_windowsLowered = false;
};
