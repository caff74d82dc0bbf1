#pragma once

#include "settings/BundleInfo.h"

#include <QString>
#include <QUrl>

#include <functional>

// The diagnostics report: version, build, operating system and the in-memory diagnostic log.
// send() puts it on the clipboard and opens a new mail to the support address that asks the
// user to paste it; the log itself never goes into the mail link.
namespace Diagnostics {

QString version(const BundleInfo& info = BundleInfo::main());
QString build(const BundleInfo& info = BundleInfo::main());

// The report with the given parts; report() takes this system's name and the log's snapshot.
QString report(const BundleInfo& info, const QString& operatingSystem, const QString& log);
QString report();

// The "mailto:" link of the new mail; invalid when the support address makes no valid link.
QUrl mailURL(const BundleInfo& info = BundleInfo::main());

// Copies report() to the clipboard, then opens mailURL() with the desktop's mail program.
void send();

} // namespace Diagnostics
