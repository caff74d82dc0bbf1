/*
 * Finds resource files in two places: the main bundle first, then a module bundle near the
 * executable. url tries them in that order and logs a fallback or a miss. Both locations can be
 * replaced by an override, which is shared state behind a mutex and is consulted at each lookup.
 * Without an override, the module bundle is searched for once per process and the result is kept.
 */
#include "store/AppResources.h"

#include "store/DiagnosticLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace AppResources {
namespace {

// The flag is separate from the paths so that an override with an empty module path means "no
// module bundle" and not "use the default".
struct Paths {
    bool overridden = false;
    QString main;
    QString module;
};

// Guards overridePaths, which is read and written only while this is held.
QMutex pathsMutex;
Paths overridePaths;

// Qt knows the application directory only once an application object exists. The command line runs
// before that, so the path is then taken from the running process's own link.
QString executableDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .absolutePath();
}

// The module bundle is searched beside the executable and beside its canonical location, so
// that the `pinwhistle` symlink finds the same bundle as the app.
const std::optional<QString>& defaultModuleBundle() {
    // The search runs at the first call only, and a miss is kept as well: a bundle that appears
    // later is not noticed until the next start.
    static const std::optional<QString> found = []() -> std::optional<QString> {
        QStringList candidates;
        const QString dir = executableDir();
        candidates << dir;
        const QString canonical = QFileInfo(dir).canonicalFilePath();
        if (!canonical.isEmpty() && canonical != dir)
            candidates << canonical;
        for (const QString& candidate : candidates) {
            const QString bundle = QDir(candidate).filePath(moduleBundleName);
            if (QFileInfo(bundle).isDir())
                return bundle;
        }
        return std::nullopt;
    }();
    return found;
}

// An empty extension means the name is used as it stands, without a dot. A directory of that name
// does not count as found.
std::optional<QString> fileIn(const QString& bundle, const QString& name, const QString& ext) {
    if (bundle.isEmpty())
        return std::nullopt;
    const QString file =
        QDir(bundle).filePath(ext.isEmpty() ? name : name + QLatin1Char('.') + ext);
    if (QFileInfo(file).isFile())
        return QFileInfo(file).absoluteFilePath();
    return std::nullopt;
}

} // namespace

// The default is worked out from the executable's folder and not tested for existence: "/opt/bin"
// gives "/opt/share/pinwhistle/Resources". A missing folder shows only when fileIn finds no file
// there.
QString mainBundlePath() {
    {
        // The inner block releases the lock before the default path is worked out; the override is
        // copied out while the lock is still held.
        QMutexLocker lock(&pathsMutex);
        if (overridePaths.overridden)
            return overridePaths.main;
    }
    return QDir::cleanPath(executableDir() + QStringLiteral("/../share/pinwhistle/Resources"));
}

std::optional<QString> moduleBundlePath() {
    {
        QMutexLocker lock(&pathsMutex);
        if (overridePaths.overridden) {
            // An override that names no existing folder gives none. It does not fall through to
            // the default, so an overridden lookup stays within the given paths.
            if (overridePaths.module.isEmpty() || !QFileInfo(overridePaths.module).isDir())
                return std::nullopt;
            return overridePaths.module;
        }
    }
    return defaultModuleBundle();
}

void setBundlePathsForTesting(const QString& mainBundle, const QString& moduleBundle) {
    QMutexLocker lock(&pathsMutex);
    // Flag and paths are replaced in one assignment under the lock, so a reader on another thread
    // cannot see one new path beside an old one.
    overridePaths = Paths{true, mainBundle, moduleBundle};
}

void resetBundlePaths() {
    QMutexLocker lock(&pathsMutex);
    overridePaths = Paths{};
}

// A file found in the main bundle is returned without a log entry; only the fallback and the miss
// are logged.
std::optional<QString> url(const QString& name, const QString& extension) {
    if (auto found = fileIn(mainBundlePath(), name, extension))
        return found;
    const QString label = name + QLatin1Char('.') + extension;
    if (auto module = moduleBundlePath()) {
        if (auto found = fileIn(*module, name, extension)) {
            DiagnosticLog::shared().append(
                label + QStringLiteral(" fell back to the module resource bundle: ") + *found,
                QStringLiteral("resource"));
            return found;
        }
    }
    DiagnosticLog::shared().append(
        label + QStringLiteral(" not found in the main bundle or the module resource bundle"),
        QStringLiteral("resource"));
    return std::nullopt;
}

// Looking up the two sounds goes through url, so a missing or fallen-back sound writes its own
// entry before the summary line.
void logBundleSnapshot() {
    DiagnosticLog& log = DiagnosticLog::shared();
    log.append(QStringLiteral("Bundle.main.bundleURL = ") + mainBundlePath(),
               QStringLiteral("bundle"));
    // Sounds ship as WAV here; the base names are the same.
    const bool alarm = url(QStringLiteral("alarm"), QStringLiteral("wav")).has_value();
    const bool click = url(QStringLiteral("click"), QStringLiteral("wav")).has_value();
    log.append(QStringLiteral("sound files: alarm=%1 click=%2")
                   .arg(alarm ? QStringLiteral("true") : QStringLiteral("false"),
                        click ? QStringLiteral("true") : QStringLiteral("false")),
               QStringLiteral("resource"));
}

} // namespace AppResources
