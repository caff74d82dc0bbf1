#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class SearchWindowController;
struct URLRequest;
class VaultManager;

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

    // Every "pinwhistle:" URL the app receives, from the bus or from its own arguments, as
    // it was written. A verb the table lacks, another scheme or a malformed URL does nothing.
    void handleURL(const QString& url);

    // Builds the palette for the current note store and wires it; again after the notes
    // folder moves.
    void setupWindowManagers();

    // The palette hotkey, the status menu and the URL verbs "search" and "palette".
    void toggleSearch();

    VaultManager* vaultManager() const { return m_vaultManager.get(); }
    SearchWindowController* searchWindowController() const {
        return m_searchWindowController.get();
    }

    // The URL verbs, in the order they are compared: each row names its verb and what it does.
    struct URLVerb {
        QString verb;
        std::function<void(AppDelegate&, const URLRequest&)> run;
    };
    static const QList<URLVerb>& urlVerbs();

private:
    static QPointer<AppDelegate> s_shared;

    std::unique_ptr<SearchWindowController> m_searchWindowController;
    std::unique_ptr<VaultManager> m_vaultManager;
};
