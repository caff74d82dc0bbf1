#pragma once

#include "cli/CLIMain.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A vault folder of its own, a settings file of its own and a 1440 by 900 main display, for
// running whole command lines without a process.
class CLIVaultTest : public ::testing::Test {
protected:
    static QDateTime utc(const char* iso) {
        return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    }

    QString vaultPath() const { return m_vault.path(); }
    QString pathOf(const QString& name) const { return QDir(vaultPath()).filePath(name); }

    // Writes a note file with the given bytes and modification time.
    void addFile(const QString& name, const QByteArray& bytes,
                 const QDateTime& modified = utc("2026-09-20T12:00:00Z")) {
        const QString path = pathOf(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        ASSERT_TRUE(file.flush()); // a later flush would move the time again
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
    }

    // A note with a header giving only its title, created at a fixed time.
    void addNote(const QString& name, const QString& title, const QString& body = {},
                 const QDateTime& modified = utc("2026-09-20T12:00:00Z"),
                 const QString& moreHeader = {}) {
        addFile(name,
                QStringLiteral("---\ntitle: \"%1\"\ncreated: 2026-09-01T08:00:00Z\n%2---\n\n%3")
                    .arg(title, moreHeader, body)
                    .toUtf8(),
                modified);
    }

    CLIOutput run(QStringList words, bool withVault = true, bool withDisplay = true) {
        if (withVault)
            words << QStringLiteral("--vault") << vaultPath();
        CLIContext context;
        if (withDisplay)
            context.screens = [] {
                return std::vector<ScreenGeometry::Screen>{
                    {QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)}};
            };
        else
            context.screens = [] { return std::vector<ScreenGeometry::Screen>{}; };
        return CLIMain::runWith(words, context);
    }

    // The result document, after checking that it is the only output.
    static QJsonDocument result(const CLIOutput& output) {
        EXPECT_EQ(output.exitCode, 0) << output.standardError.toStdString();
        EXPECT_TRUE(output.standardError.isEmpty());
        EXPECT_TRUE(output.standardOutput.endsWith('\n'));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(output.standardOutput, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << output.standardOutput.toStdString();
        return doc;
    }

    // The error record, after checking the code and that nothing went to standard output.
    static QJsonObject error(const CLIOutput& output, int code) {
        EXPECT_EQ(output.exitCode, code) << output.standardError.toStdString();
        EXPECT_TRUE(output.standardOutput.isEmpty()) << output.standardOutput.toStdString();
        EXPECT_TRUE(output.standardError.endsWith("}\n"));
        const QJsonObject record = QJsonDocument::fromJson(output.standardError).object();
        EXPECT_EQ(record.value(QStringLiteral("code")).toInt(), code);
        return record;
    }

    static QStringList ids(const QJsonArray& records) {
        QStringList list;
        for (const QJsonValue& v : records)
            list << v.toObject().value(QStringLiteral("id")).toString();
        return list;
    }

    ScopedSettingsFile m_settings;
    QTemporaryDir m_vault;
};
