#include "shell/AppDelegate.h"

#include "editor/BundledFonts.h"
#include "store/AppResources.h"
#include "store/DiagnosticLog.h"

QPointer<AppDelegate> AppDelegate::s_shared;

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

AppDelegate* AppDelegate::shared() {
    return s_shared.data();
}

void AppDelegate::applicationDidFinishLaunching() {
    s_shared = this;
    DiagnosticLog::shared().append(QStringLiteral("Pinwhistle starting up"), QStringLiteral("app"));
    AppResources::logBundleSnapshot();
    registerBundledFonts();
}

void AppDelegate::applicationWillTerminate() {
    DiagnosticLog::shared().append(QStringLiteral("Pinwhistle shutting down"),
                                   QStringLiteral("app"));
}

void AppDelegate::handleURL(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QLatin1String("pinwhistle"))
        return;
    DiagnosticLog::shared().append(QStringLiteral("URL received: ") +
                                       QString::fromUtf8(url.toEncoded()),
                                   QStringLiteral("app"));
}
