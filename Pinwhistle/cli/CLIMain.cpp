/*
 * Carries one command-line run from the process's words to its exit code. The words are parsed,
 * help is answered at once, and any other verb is executed and its result encoded as one JSON
 * document, either streamed through the context's sink or collected in the returned output. Errors
 * become a compact record for standard error instead. The real run differs from a run against a
 * given context only in where the context comes from and in writing out what is returned.
 */
#include "cli/CLIMain.h"

#include "cli/CLIArguments.h"
#include "cli/CLICommands.h"
#include "platform/PosixFile.h"
#include "platform/X11ScreensModule.h"
#include "store/DiagnosticLog.h"

#include <cerrno>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace CLIMain {

// clang-format off
const QString usage = QStringLiteral(
    "pinwhistle: sticky notes from the command line (Pinwhistle)\n"
    "\n"
    "READING\n"
    "  screens                     displays; `visible` leaves out the menu bar and Dock\n"
    "  list [--open] [--color C]   every note, without its text\n"
    "  show <note>                 one note, with its text\n"
    "  search <query> [--open] [--color C]\n"
    "                              notes containing the words, with matching lines\n"
    "\n"
    "CHANGING\n"
    "  new --title T               a new note, closed unless --open\n"
    "      [--body B|-] [--color C] [--at X,TOP] [--size W,H] [--open] [--pin] [--opacity O]\n"
    "  set <note>                  change any of:\n"
    "      [--title T] [--color C] [--at X,TOP] [--size W,H] [--pin|--no-pin]\n"
    "      [--open|--no-open] [--collapse|--expand] [--opacity O] [--all-spaces|--this-space]\n"
    "  remind <note> <when>        set a reminder; remind <note> --clear removes it\n"
    "  close <note>                take the note off the screen, keep the file\n"
    "  delete <note>               move the note to the Trash\n"
    "\n"
    "WINDOWS (the app must be running)\n"
    "  focus <note>                bring the note to the front\n"
    "  arrange <layout>            tidy, sidebar-left, sidebar-right, stack-color,\n"
    "                              stack-collapsed, bottom-strip\n"
    "\n"
    "VALUES\n"
    "  <note>    file name without .md, or a unique part of the title\n"
    "  <when>    +30m, +2h, +1d, +1w, 2026-09-30T16:00 (local), 2026-09-30T16:00Z (UTC)\n"
    "  X,TOP     points from the top-left corner of the main display, y grows down\n"
    "  C         yellow, pink, blue, green, purple, orange, white, black\n"
    "  O         opacity, 0.15 to 1.0\n"
    "  B|-       the text, or - to read it from stdin\n"
    "\n"
    "SAFETY\n"
    "  set, remind, close and delete take --if-unchanged <modified>, the stamp from show.\n"
    "  The write is refused if the note changed since; the error carries its current state.\n"
    "\n"
    "OUTPUT\n"
    "  One JSON document on stdout (--pretty indents it); errors as JSON on stderr.\n"
    "  Exit codes: 1 usage, 2 not found, 3 ambiguous, 4 no vault, 5 app not running,\n"
    "  6 conflict.\n"
    "\n"
    "GLOBAL\n"
    "  --vault <dir>   --pretty   --help");
// clang-format on

const std::set<QString>& helpCommands() {
    // Serves the styling of the help only: a verb missing here still appears in the help text,
    // just not in bold. The words must match the start of their usage lines exactly.
    static const std::set<QString> verbs{
        QStringLiteral("screens"), QStringLiteral("list"),    QStringLiteral("show"),
        QStringLiteral("search"),  QStringLiteral("new"),     QStringLiteral("set"),
        QStringLiteral("remind"),  QStringLiteral("close"),   QStringLiteral("delete"),
        QStringLiteral("focus"),   QStringLiteral("arrange"),
    };
    return verbs;
}

bool shouldRun(const QStringList& arguments, const QProcessEnvironment& environment) {
    // Asked before the words are looked at, so the variable selects the command line even under
    // another program name or with no words. Only the exact value 1 counts.
    if (environment.value(QStringLiteral("PINWHISTLE_CLI")) == QLatin1String("1"))
        return true;
    if (arguments.isEmpty())
        return false;
    const QString& program = arguments.front();
    // Compares the last path component: "/usr/bin/pinwhistle" gives "pinwhistle". Without a slash
    // lastIndexOf returns -1, so the cut starts at 0 and the whole word is compared.
    return program.mid(program.lastIndexOf(QLatin1Char('/')) + 1) == QLatin1String("pinwhistle");
}

bool shouldStyleHelp(bool isTerminal, const QProcessEnvironment& environment) {
    if (!isTerminal)
        return false;
    // A NO_COLOR that is set but empty does not switch styling off.
    if (!environment.value(QStringLiteral("NO_COLOR")).isEmpty())
        return false;
    if (environment.value(QStringLiteral("TERM")) == QLatin1String("dumb"))
        return false;
    return true;
}

// Styles the plain text line by line rather than keeping a second copy, so the layout of the usage
// text decides what turns bold.
QString styledUsage() {
    const QString boldOn = QStringLiteral("\x1b[1m");
    const QString boldOff = QStringLiteral("\x1b[0m");
    QStringList lines = usage.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Section headings start at the margin and are all capitals. The WINDOWS heading has a
        // lower-case remark behind it, which fails the capitals test, so it is matched by its
        // start.
        if (!line.isEmpty() && line.front().isUpper() &&
            (line == line.toUpper() || line.startsWith(QLatin1String("WINDOWS")))) {
            line = boldOn + line + boldOff;
            continue;
        }
        // Verb lines are indented by exactly two spaces; deeper lines continue the entry above.
        // Other sections use two spaces as well, so the first word must also be a known verb: "
        // set, remind, close" yields "set," with its comma and stays plain.
        if (line.startsWith(QLatin1String("  ")) && !line.startsWith(QLatin1String("   "))) {
            // For "  list [--open]" the next space is at 6, so the word is the 4 characters from
            // 2. With no further space the length -1 takes the rest of the line.
            const qsizetype space = line.indexOf(QLatin1Char(' '), 2);
            const QString word = line.mid(2, space < 0 ? -1 : space - 2);
            if (helpCommands().count(word))
                line = QLatin1String("  ") + boldOn + word + boldOff + line.mid(2 + word.size());
        }
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Adds the one line feed that ends each document; neither the usage text nor the encoded JSON is
// expected to bring its own.
QByteArray document(QByteArray bytes) {
    bytes += '\n';
    return bytes;
}

// An error record is always compact. When it cannot be encoded (its `current` record holds a
// number that is not finite) only the line feed is written; the exit code still tells the case.
CLIOutput errorOutput(const CLIError& error) {
    CLIOutput output;
    output.exitCode = error.exitCode();
    output.standardError = document(error.toJSON().encoded().value_or(QByteArray()));
    return output;
}

} // namespace

CLIOutput runWith(const QStringList& words, const CLIContext& context) {
    const CLIArguments arguments(words, CLICommands::booleanFlags());
    // This also ensures that execute gets a command, as it requires. A run without a verb prints
    // the help and exits with 0, and "list --help" prints it without listing anything.
    if (!arguments.command || *arguments.command == QLatin1String("help") ||
        arguments.boolean(QStringLiteral("help")) == true) {
        const QString text =
            shouldStyleHelp(context.stdoutIsTerminal, context.environment) ? styledUsage() : usage;
        // Help is returned as output even when the context has a sink; the caller has to write it.
        return {0, document(text.toUtf8()), {}};
    }

    const CLIResult<JSONValue> result = CLICommands::execute(arguments, context);
    if (!result)
        return errorOutput(result.error());

    const bool pretty = arguments.boolean(QStringLiteral("pretty")) == true;
    const JSONValue::Style style = pretty ? JSONValue::Style::indented : JSONValue::Style::compact;
    if (context.resultSink) {
        // Written as it is made; a number that is not finite can only come from a record no note
        // file gives, and then ends the document where it stands.
        bool refused = false;
        // Keeps the outcome of the latest write, so that the message below can tell a sink that
        // took no more from a number that could not be encoded.
        const JSONValue::Sink sink = [&](const char* data, std::size_t size) {
            refused = !context.resultSink(data, size);
            return !refused;
        };
        // The closing line feed goes through the same sink, so failing to write it is an error
        // too. Success returns empty output because the document has already gone out; returning
        // it as well would print it twice. After a failure, part of the document may already be
        // written, and the exit code is 1.
        if (result->encodeTo(style, sink) && sink("\n", 1))
            return {0, {}, {}};
        return errorOutput(CLIError::failure(
            refused ? QStringLiteral("the result could not be written to standard output")
                    : QStringLiteral("the result holds a number that is not finite and cannot be "
                                     "written as JSON")));
    }
    // Here the document is complete before it is returned, so an encoding failure leaves standard
    // output empty.
    std::optional<QByteArray> bytes = result->encoded(style);
    if (!bytes)
        return errorOutput(CLIError::failure(
            QStringLiteral("the result holds a number that is not finite and cannot be "
                           "written as JSON")));
    return {0, document(std::move(*bytes)), {}};
}

int run(const QStringList& words) {
    // Standard output and standard error carry exactly one JSON document each.
    DiagnosticLog::shared().setEchoEnabled(false);
    // One short run that reads a whole folder on several threads: heaps that grow in large
    // steps and are never trimmed spare the threads most of their contention in the kernel.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    // The sizes are in bytes: 16 << 20 asks for 16 MiB of extra room whenever the heap grows, and
    // 1 << 20 puts the limit for separately mapped blocks at 1 MiB. They are set before the run
    // starts its work.
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    CLIContext context;
    context.stdoutIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    context.environment = QProcessEnvironment::systemEnvironment();
    context.screens = X11ScreensModule::screens;
    context.displayPresent = X11ScreensModule::displayAnswers;
    // Writes straight to the descriptor, past stdio's buffer. A false return is what turns into
    // the "could not be written" error.
    context.resultSink = [](const char* data, std::size_t size) {
        return PosixFile::writeAll(STDOUT_FILENO, data, qint64(size));
    };
    const CLIOutput output = runWith(words, context);
    // Text still held by stdio goes out before the direct writes below, which do not pass through
    // its buffer.
    std::fflush(stdout);
    // With the sink set above, this holds only the help text; it is empty after a streamed result
    // or an error.
    PosixFile::writeAll(STDOUT_FILENO, output.standardOutput);
    PosixFile::writeAll(STDERR_FILENO, output.standardError);
    return output.exitCode;
}

// The program path stays at the front, where shouldRun looks for it; run expects the words without
// it.
QStringList arguments(int argc, char** argv) {
    QStringList words;
    words.reserve(argc);
    for (int i = 0; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    return words;
}

} // namespace CLIMain
