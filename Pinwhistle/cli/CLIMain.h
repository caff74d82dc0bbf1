#pragma once

#include "cli/CLIAppLink.h"
#include "cli/CLIScreens.h"
#include "cli/JSONValue.h"
#include "platform/FileSystem.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <set>

// What one run reads of its process besides its words; a real run takes them from the process,
// tests give their own.
struct CLIContext {
    bool stdoutIsTerminal = false;
    QProcessEnvironment environment;
    ScreenSource screens;
    // Whether there is a display at all, without reading its screens; when empty, the screens
    // are asked.
    std::function<bool()> displayPresent;
    AppLink app = AppLink::system();
    std::function<QByteArray()> standardInput = readStandardInput;
    // Where a result document goes while it is made (a real run: standard output); when
    // empty, it is collected into the run's output.
    JSONValue::Sink resultSink;
    // How long a changing verb waits for another writer to let go of the vault.
    std::chrono::milliseconds lockWait = FileSystem::FolderLock::defaultBound;
};

// Everything one run writes: at most one document on each stream, each followed by one line feed.
struct CLIOutput {
    int exitCode = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};

// The executable as a command-line program: the mode test asked first thing by the process
// entry, and one run from argument words to exit code.
namespace CLIMain {

// The help text: 43 lines, ASCII, no line feed after the last one.
extern const QString usage;
// The verb words that the terminal styling of the help makes bold.
const std::set<QString>& helpCommands();

// `arguments` starts with the program path.
bool shouldRun(const QStringList& arguments, const QProcessEnvironment& environment);

// Runs the words after the program path in this process and returns the exit code (0 to 6).
int run(const QStringList& words);
// The same run against a given context, with the output returned instead of written.
CLIOutput runWith(const QStringList& words, const CLIContext& context);

bool shouldStyleHelp(bool isTerminal, const QProcessEnvironment& environment);
QString styledUsage();

// The process's argument words as the command line reads them: every word, untouched by any
// Qt application object.
QStringList arguments(int argc, char** argv);

} // namespace CLIMain
