#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

// A named pipe at `path`: opening it for reading would wait until a writer appears.
inline void makeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0) << path.toStdString();
}

// A socket file at `path`, as a program listening on it leaves behind.
inline void makeSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(std::size_t(name.size()), sizeof address.sun_path) << path.toStdString();
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    ASSERT_EQ(bound, 0) << path.toStdString();
}

} // namespace TestFiles
