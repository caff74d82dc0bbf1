/*
 * Checks the diagnostics report, the mail link and the action that joins them. Most tests feed
 * Diagnostics a hand-made BundleInfo, so that the expected text doesn't depend on the current
 * build; one test pins the values of the build itself. The last test runs the whole path: log
 * entries go into the shared log, send() puts a report on the clipboard, and a recorder catches
 * the link that would open the mail program.
 */
#include "settings/Diagnostics.h"
#include "UrlRecorder.h"
#include "settings/BundleInfo.h"
#include "store/DiagnosticLog.h"
#include "support/TestEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

// An absent version or number stays unset, which is how the tests reach the defaults. The address
// differs from that of the real build, so a link that ignored the given info would be noticed.
BundleInfo build(std::optional<QString> version, std::optional<QString> number) {
    BundleInfo info;
    info.shortVersion = std::move(version);
    info.buildVersion = std::move(number);
    info.supportAddress = QStringLiteral("help@example.org");
    return info;
}

TEST(DiagnosticsTest, TheReportLaysOutVersionSystemAndLog) {
    EXPECT_EQ(
        Diagnostics::report(build(QStringLiteral("1.0.0"), QStringLiteral("7")),
                            QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                            QStringLiteral("[10:00:00.000] [app] one\n[10:00:01.000] [app] two")),
        QStringLiteral("Pinwhistle Diagnostics\nVersion: 1.0.0 (7)\n"
                       "OS: Debian GNU/Linux 12 (bookworm)\n\n--- Log ---\n"
                       "[10:00:00.000] [app] one\n[10:00:01.000] [app] two"));
    // An empty log ends the report with the heading and one line feed.
    EXPECT_TRUE(Diagnostics::report(build({}, {}), QStringLiteral("X"), QString())
                    .endsWith(QStringLiteral("--- Log ---\n")));
}

TEST(DiagnosticsTest, WithoutVersionValuesTheDefaultsShow) {
    const BundleInfo bare = build({}, {});
    EXPECT_EQ(Diagnostics::version(bare), "1.0");
    EXPECT_EQ(Diagnostics::build(bare), "1");
    EXPECT_TRUE(Diagnostics::report(bare, QStringLiteral("X"), QString())
                    .contains(QStringLiteral("\nVersion: 1.0 (1)\n")));
    // The link takes the default version too. The "&" in the pattern shows that the subject ends
    // right after it.
    EXPECT_TRUE(Diagnostics::mailURL(bare).toEncoded().contains("Diagnostics%20v1.0&"));
}

TEST(DiagnosticsTest, TheBuildSaysWhatItIs) {
    // These are the values of the build itself, so a new version number has to be changed here as
    // well.
    EXPECT_EQ(BundleInfo::main().version(), "1.0.0");
    EXPECT_EQ(BundleInfo::main().build(), "1");
    EXPECT_EQ(BundleInfo::main().copyrightLine(), "Copyright © 2026 Brindlemoss");
    EXPECT_EQ(BundleInfo::main().supportAddress, "support@example.org");
    EXPECT_EQ(BundleInfo::main().website, "https://example.org/pinwhistle");
}

TEST(DiagnosticsTest, TheMailLinkIsEscapedByteForByteAndNeverCarriesTheLog) {
    const QUrl url = Diagnostics::mailURL(build(QStringLiteral("1.0.0"), QStringLiteral("1")));
    // Compared in encoded form, as decoding would hide mistakes: spaces must be %20 and not "+",
    // line feeds %0A, and the one character beyond ASCII is escaped as its three UTF-8 bytes,
    // %E2%8C%98.
    EXPECT_EQ(url.toEncoded(),
              QByteArray("mailto:help@example.org?subject=Pinwhistle%20Diagnostics%20v1.0.0"
                         "&body=Describe%20what%20happened%20here.%0A%0A%28Your%20diagnostic%20log"
                         "%20has%20been%20copied%20to%20the%20clipboard.%20Paste%20it%20below"
                         "%20with%20%E2%8C%98V.%29"));
    EXPECT_FALSE(Diagnostics::mailURL(build({}, {})).toEncoded().contains("Log"));
    // Without an address there is no usable link, so an invalid URL is expected rather than a
    // mailto without a recipient.
    BundleInfo noAddress = build({}, {});
    noAddress.supportAddress.clear();
    EXPECT_FALSE(Diagnostics::mailURL(noAddress).isValid());
}

TEST(DiagnosticsTest, SendingCopiesAFreshReportAndOpensTheMail) {
    // Must exist before the first send(), so that it receives the link.
    UrlRecorder links;
    DiagnosticLog::shared().append(QStringLiteral("before the first send"), QStringLiteral("test"));
    Diagnostics::send();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString first = clipboard->text();
    EXPECT_TRUE(
        first.startsWith(QStringLiteral("Pinwhistle Diagnostics\nVersion: 1.0.0 (1)\nOS: ") +
                         QSysInfo::prettyProductName() + QStringLiteral("\n\n--- Log ---\n")));
    // The log is shared by the whole process and may hold entries of other tests, so the entry is
    // searched for and the full text isn't compared.
    EXPECT_TRUE(first.contains(QStringLiteral("before the first send")));
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened[0], Diagnostics::mailURL());

    DiagnosticLog::shared().append(QStringLiteral("between the sends"), QStringLiteral("test"));
    Diagnostics::send();
    // The second report must be built anew at the time of sending; the copy kept in "first" shows
    // that the entry wasn't there before.
    EXPECT_TRUE(clipboard->text().contains(QStringLiteral("between the sends")));
    EXPECT_FALSE(first.contains(QStringLiteral("between the sends")));
    EXPECT_EQ(links.opened.size(), 2);
}

} // namespace
