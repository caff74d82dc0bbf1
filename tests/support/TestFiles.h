#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Writing and reading whole files in tests, with a failed write failing the test.
namespace TestFiles {

inline void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The file's bytes, or "<unreadable>" so that a comparison shows what went wrong.
inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Compares `actual` with the reference file `folder`/`name`. PW_REGENERATE_GOLDEN=1 rewrites
// the reference from `actual` instead, for review.
inline void checkGolden(const QString& folder, const QString& name, const QByteArray& actual) {
    const QString path = folder + u'/' + name;
    if (qEnvironmentVariableIntValue("PW_REGENERATE_GOLDEN") == 1) {
        put(path, actual);
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray golden = file.readAll();
    ASSERT_FALSE(golden.isEmpty()) << path.toStdString();
    EXPECT_EQ(actual.toStdString(), golden.toStdString()) << path.toStdString();
}

} // namespace TestFiles
