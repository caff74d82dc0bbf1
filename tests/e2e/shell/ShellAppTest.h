#pragma once

// The real app on the test's own display, over a vault of the test's own.
#include "support/AppProcess.h"
#include "support/PrivateDisplay.h"
#include "support/TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class ShellAppTest : public testing::Test {
protected:
    void SetUp() override {
        display = PrivateDisplay::current();
        ASSERT_NE(display, nullptr);
    }

    QStringList noteFiles() const {
        return QDir(app.vaultPath()).entryList({QStringLiteral("*.md")}, QDir::Files);
    }
    QByteArray noteFile(const QString& name) const {
        return TestFiles::bytesOf(QDir(app.vaultPath()).filePath(name));
    }
    // A note titled and headed by its name, with the header lines given.
    void putNote(const QString& name, const QByteArray& header = "open: false\n") {
        TestFiles::put(QDir(app.vaultPath()).filePath(name),
                       "---\ntitle: \"" + name.chopped(3).toUtf8() +
                           "\"\ncreated: 2026-01-05T08:00:00Z\n" + header + "---\n\n# " +
                           name.chopped(3).toUtf8() + "\n");
    }

    PrivateDisplay* display = nullptr;
    AppProcess app;
};
