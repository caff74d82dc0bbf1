/*
 * Assembles the report text and hands it over in two halves: the report goes to the clipboard,
 * while the mail link carries only a subject with the version and a request to paste. Both take
 * their version from the same BundleInfo.
 */
#include "settings/Diagnostics.h"

#include "store/DiagnosticLog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSysInfo>

namespace Diagnostics {

QString version(const BundleInfo& info) {
    return info.version();
}

QString build(const BundleInfo& info) {
    return info.build();
}

QString report(const BundleInfo& info, const QString& operatingSystem, const QString& log) {
    return QStringLiteral("Pinwhistle Diagnostics\nVersion: ") + version(info) +
           QStringLiteral(" (") + build(info) + QStringLiteral(")\nOS: ") + operatingSystem +
           QStringLiteral("\n\n--- Log ---\n") + log;
}

QString report() {
    return report(BundleInfo::main(), QSysInfo::prettyProductName(),
                  DiagnosticLog::shared().snapshot());
}

QUrl mailURL(const BundleInfo& info) {
    const QString subject = QStringLiteral("Pinwhistle Diagnostics v") + version(info);
    const QString body =
        QStringLiteral("Describe what happened here.\n\n(Your diagnostic log has been copied to "
                       "the clipboard. Paste it below with ⌘V.)");
    // Every value byte but the unreserved ones is escaped: spaces, line feeds and "⌘" too.
    const QByteArray encoded = QByteArrayLiteral("mailto:") +
                               QUrl::toPercentEncoding(info.supportAddress, "@") +
                               QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(subject) +
                               QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body);
    // Strict parsing rejects a malformed link instead of repairing it.
    QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    // The empty address needs its own test, because a mailto link without a recipient can still
    // count as valid.
    if (info.supportAddress.isEmpty() || !url.isValid())
        return QUrl();
    return url;
}

void send() {
    // Copying comes first so the report is ready to paste when the mail opens; it also happens
    // when there is no valid link.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(report());
    const QUrl url = mailURL();
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

} // namespace Diagnostics
