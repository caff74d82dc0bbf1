#include "support/TestEnvironment.h"

#include "store/AppResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#ifdef PW_TEST_GUI
#include <QApplication>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {
// Points every per-user location at a folder of this process, before Qt reads any of them.
void isolateHome(const QString& root) {
    const QDir dir(root);
    const struct {
        const char* var;
        const char* sub;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& f : folders) {
        const QString path = dir.filePath(QString::fromLatin1(f.sub));
        QDir().mkpath(path);
        qputenv(f.var, QFile::encodeName(path));
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(dir.filePath(QStringLiteral("home/Documents")));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(dir.filePath(QStringLiteral("home/Documents"))));
}
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    // A child started by a test to stand for a second process shares its parent's home.
    if (qEnvironmentVariableIsEmpty("PW_TEST_KEEP_HOME"))
        isolateHome(root.path());
    if (qEnvironmentVariableIsEmpty("PW_TEST_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

#ifdef PW_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("brindlemoss"));
    QCoreApplication::setApplicationName(QStringLiteral("Pinwhistle"));
    TestEnvironment::installMessageHandler();
    // Shipped files (symbols, sounds, fonts) come from the build tree's bundle, which does not
    // sit beside the test executables.
    AppResources::setBundlePathsForTesting(QString(), QStringLiteral(PW_BUILD_DIR "/") +
                                                          AppResources::moduleBundleName);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
