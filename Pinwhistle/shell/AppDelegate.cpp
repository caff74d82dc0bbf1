#include "shell/AppDelegate.h"

#include "editor/BundledFonts.h"
#include "palette/PaletteStress.h"
#include "palette/SearchWindowController.h"
#include "platform/gui/DesktopSettings.h"
#include "shell/URLScheme.h"
#include "store/AppResources.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"

QPointer<AppDelegate> AppDelegate::s_shared;

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    // The palette holds the store; it goes first.
    m_searchWindowController.reset();
}

AppDelegate* AppDelegate::shared() {
    return s_shared.data();
}

void AppDelegate::applicationDidFinishLaunching() {
    s_shared = this;
    DiagnosticLog::shared().append(QStringLiteral("Pinwhistle starting up"), QStringLiteral("app"));
    AppResources::logBundleSnapshot();
    registerBundledFonts();
    DesktopSettings::current();
    m_vaultManager = std::make_unique<VaultManager>(true);
    setupWindowManagers();
}

void AppDelegate::applicationWillTerminate() {
    DiagnosticLog::shared().append(QStringLiteral("Pinwhistle shutting down"),
                                   QStringLiteral("app"));
}

void AppDelegate::setupWindowManagers() {
    if (!m_vaultManager) {
        DiagnosticLog::shared().append(
            QStringLiteral("VaultManager not initialized — cannot create windows"),
            QStringLiteral("app"));
        return;
    }
    m_searchWindowController = std::make_unique<SearchWindowController>(*m_vaultManager);

    // A developer harness runs instead of the session: the first switch that is on.
    SearchWindowController& palette = *m_searchWindowController;
    if (PaletteStress::isEnabled()) {
        PaletteStress::run(palette);
        return;
    }
    if (PaletteStress::isBrowseProbe()) {
        PaletteStress::runBrowseProbe(palette);
        return;
    }
    if (PaletteStress::isScrollProbe()) {
        PaletteStress::runScrollProbe(palette);
        return;
    }
}

void AppDelegate::toggleSearch() {
    if (m_searchWindowController)
        m_searchWindowController->toggle();
}

const QList<AppDelegate::URLVerb>& AppDelegate::urlVerbs() {
    static const QList<URLVerb> verbs{
        {QStringLiteral("search"), [](AppDelegate& app, const URLRequest&) { app.toggleSearch(); }},
        {QStringLiteral("palette"),
         [](AppDelegate& app, const URLRequest&) { app.toggleSearch(); }},
        {QStringLiteral("browse"),
         [](AppDelegate& app, const URLRequest&) {
             if (app.m_searchWindowController)
                 app.m_searchWindowController->showBrowse();
         }},
    };
    return verbs;
}

void AppDelegate::handleURL(const QString& url) {
    const std::optional<URLRequest> request = URLRequest::parse(url);
    if (!request)
        return;
    DiagnosticLog::shared().append(QStringLiteral("URL received: ") + url, QStringLiteral("app"));
    for (const URLVerb& verb : urlVerbs()) {
        if (verb.verb == request->verb) {
            verb.run(*this, *request);
            return;
        }
    }
}
