/*
 * Runs whole command lines that change notes, and compares exit code, printed record and file
 * bytes. The fixture plays the app, the display and standard input through callbacks, so a test
 * sets its fields first and then runs a verb. A write goes to a hidden temporary file that then
 * replaces the note; a hook called just before that step lets tests look at the folder, make the
 * step fail or save the file from outside. Other tests cover a held lock, leftovers of killed
 * writers and special files.
 */
#include "CLITestSupport.h"

#include "cli/CLIVault.h"
#include "cli/CLIWindowVerbs.h"
#include "platform/AtomicFile.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <ctime>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Whole command lines against a temporary vault, with the app's side played by the test.
class ChangingVerbs : public CLIVaultTest {
protected:
    // Unlike run of the base class, this also wires up the app, standard input and the lock wait.
    // The callbacks read the fixture's fields when they are called, so the fields have to be set
    // before the run.
    CLIOutput runVerb(QStringList words) {
        words << QStringLiteral("--vault") << vaultPath();
        CLIContext context;
        // Counts the reads, so a test can tell whether a verb asked for the screens at all.
        context.screens = [this] {
            ++screenReads;
            return std::vector<ScreenGeometry::Screen>{
                {QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)}};
        };
        // Kept apart from the screens, so a verb can learn that there is a display without reading
        // its geometry.
        context.displayPresent = [this] { return displayPresent; };
        context.app.isRunning = [this] { return appRunning; };
        context.app.location = [this] {
            return appRunning ? std::optional(QStringLiteral("/usr/bin/Pinwhistle")) : std::nullopt;
        };
        // Records the URL even when sendError makes the send fail; an empty error stands for
        // success.
        context.app.open = [this](const QString& url, std::chrono::milliseconds) {
            sentURLs << url;
            return AppLink::Sent{sendError};
        };
        context.standardInput = [this] {
            inputTaken = true;
            return input;
        };
        context.lockWait = lockWait;
        return CLIMain::runWith(words, context);
    }

    // A file that cannot be opened gives a marker instead of empty bytes, so a missing note never
    // compares equal to an empty one.
    QByteArray bytesOf(const QString& name) const {
        QFile file(pathOf(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Temporary names start with a dot, hence the hidden filter; the pattern also matches the
    // longer form that starts with the note's name.
    QStringList leftovers() const {
        return QDir(vaultPath())
            .entryList({QStringLiteral("*.pinwhistle-*")}, QDir::Files | QDir::Hidden);
    }

    bool appRunning = false;
    bool displayPresent = true;
    int screenReads = 0;
    std::chrono::milliseconds lockWait = FileSystem::FolderLock::defaultBound;
    QString sendError;
    QStringList sentURLs;
    QByteArray input;
    bool inputTaken = false;
};

QString header(const QString& lines) {
    return QStringLiteral("---\n") + lines + QStringLiteral("---\n\n");
}

TEST_F(ChangingVerbs, NewWritesTheNoteFileWithTheHeadingAndNoFrame) {
    const QJsonObject out = result(runVerb({"new", "--title", "Shop"})).object();
    const QJsonObject note = out.value("note").toObject();
    // The creation time is the moment of the run, so the expected header takes it from the output
    // instead of a fixed value.
    const QString created = note.value("created").toString();
    EXPECT_EQ(QString::fromUtf8(bytesOf("Shop.md")),
              header(QStringLiteral("title: \"Shop\"\ncreated: %1\npinned: false\nopen: "
                                    "false\ncollapsed: false\ncolor: yellow\nopacity: "
                                    "0.85\nallSpaces: false\n")
                         .arg(created)) +
                  QStringLiteral("# Shop\n\n"));
    // Just the title was given, and for a new note it is not listed as a change, so the map is
    // empty.
    EXPECT_EQ(out.value("taken").toObject(), QJsonObject());
    EXPECT_EQ(out.value("app").toString(), "not running");
    EXPECT_TRUE(out.value("settled").toBool());
    EXPECT_EQ(note.value("id").toString(), "Shop");
    EXPECT_TRUE(note.value("frame").isNull());
    EXPECT_FALSE(note.contains("body"));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ChangingVerbs, NewAtATopDownPointStoresTheBottomUpCornerAndTheDefaultSize) {
    const QJsonObject out =
        result(runVerb({"new", "--title", "Shop", "--at", "40,60", "--open", "--pin"})).object();
    const QString text = QString::fromUtf8(bytesOf("Shop.md"));
    // The top 60 becomes the bottom edge 900 - 60 - 200 = 640, with the height taken from the
    // default size.
    EXPECT_TRUE(text.contains("position_x: 40.0\nposition_y: 640.0\nsize_width: 300.0\n"
                              "size_height: 200.0\npinned: true\nopen: true\n"))
        << text.toStdString();
    const QJsonObject frame = out.value("note").toObject().value("frame").toObject();
    // Converted back for the record, 900 - 640 - 200 gives the top 60 again.
    EXPECT_EQ(frame, (QJsonObject{{"x", 40}, {"top", 60}, {"width", 300}, {"height", 200}}));
    EXPECT_EQ(out.value("taken").toObject(),
              (QJsonObject{{"frame", true}, {"open", true}, {"pinned", true}}));
}

TEST_F(ChangingVerbs, NewTakesTheNextFreeNameAndReadsItsBodyFromStandardInput) {
    addNote("Plan.md", "Plan");
    // The byte ff is not valid in UTF-8 and arrives in the file as the replacement character, ef
    // bf bd.
    input = "Milk\n\xff\n";
    result(runVerb({"new", "--title", "Plan", "--body", "-"}));
    EXPECT_TRUE(bytesOf("Plan-1.md").endsWith("# Plan\n\nMilk\n\xef\xbf\xbd\n"));
}

TEST_F(ChangingVerbs, NewReadsStandardInputEvenWhenAnOptionThenFails) {
    input = "Milk\n";
    // An opacity of 2 is out of range, yet the input has been taken by the time the verb fails,
    // and no file is created.
    error(runVerb({"new", "--title", "Shop", "--body", "-", "--opacity", "2"}), 1);
    EXPECT_TRUE(inputTaken);
    EXPECT_TRUE(QDir(vaultPath()).isEmpty(QDir::Files | QDir::Hidden));
}

TEST_F(ChangingVerbs, NewWritesATitleWithLineBreaksOnOneLine) {
    const QJsonObject out =
        result(runVerb({"new", "--title", "Shop\n---\nopen: true\r\nnow"})).object();
    // The carriage return and the line feed each become a space, hence the two spaces before the
    // last word.
    const QString expectedTitle = QStringLiteral("Shop --- open: true  now");
    EXPECT_EQ(out.value("note").toObject().value("title").toString(), expectedTitle);
    const QStringList files = QDir(vaultPath()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_FALSE(files.front().contains('\n'));
    const QString text = QString::fromUtf8(bytesOf(files.front()));
    EXPECT_TRUE(text.startsWith(QStringLiteral("---\ntitle: \"%1\"\n").arg(expectedTitle)));
    // The text "open: true" from the title must not become a header line of its own, or it would
    // open the note.
    EXPECT_TRUE(text.contains("\nopen: false\n"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("---\n\n# %1\n\n").arg(expectedTitle)));
}

TEST_F(ChangingVerbs, ACreatingWriteNeverReplacesANameTakenMeanwhile) {
    addFile("Shop.md", "theirs");
    const CLIResult<CLIVault> vault = CLIVault::locate(vaultPath());
    ASSERT_TRUE(vault);
    const CLIResult<CLIVault::Written> refused =
        vault->write(Note::make({.filename = "Shop.md", .title = "Shop"}), {}, true);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->nameTaken);
    EXPECT_EQ(bytesOf("Shop.md"), "theirs");
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ChangingVerbs, AReplacingWriteGoesThroughAShortTemporaryFileAndKeepsThePermissions) {
    // A name long enough that the name with a suffix would not fit in a file name.
    const QString name = QString(247, u'n') + ".md";
    addNote(name, "Long", "Milk");
    ASSERT_EQ(::chmod(QFile::encodeName(pathOf(name)).constData(), 0640), 0);
    QStringList during;
    // The hook runs when the temporary file is there but has not yet replaced the note, so the
    // listing shows both; returning 0 lets the write go on.
    const AtomicFile::ScopedBeforeReplace hook([&](const QString&, const QString&) {
        during = QDir(vaultPath()).entryList(QDir::Files | QDir::Hidden);
        return 0;
    });
    result(runVerb({"set", QString(247, u'n'), "--color", "blue"}));
    during.removeAll(name);
    ASSERT_EQ(during.size(), 1);
    // The name is built from the process id and eight hex digits, not from the note's name, so its
    // length does not depend on the note.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.pinwhistle-%1-[0-9a-f]{8}$").arg(::getpid()))
                    .match(during.front())
                    .hasMatch())
        << during.front().toStdString();
    EXPECT_TRUE(bytesOf(name).contains("\ncolor: blue\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pathOf(name)).constData(), &st), 0);
    // The mask drops the file type bits. A file put in place of the old one brings its own mode,
    // so the write has to carry the old mode over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ChangingVerbs, AFailedReplaceLeavesTheNoteFileAsItWas) {
    addNote("Shop.md", "Shop", "Milk");
    const QByteArray before = bytesOf("Shop.md");
    // A non-zero return stands for the error number of a failed replace, so the verb stops before
    // the note is touched.
    const AtomicFile::ScopedBeforeReplace failing(
        [](const QString&, const QString&) { return EIO; });
    const QJsonObject failed = error(runVerb({"set", "Shop", "--color", "blue"}), 1);
    EXPECT_TRUE(failed.value("error").toString().contains("Shop.md"));
    EXPECT_EQ(bytesOf("Shop.md"), before);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ChangingVerbs, SetChangesOnlyWhatWasAskedAndKeepsUnknownHeaderLines) {
    addNote("Shop.md", "Shop", "# Shop\nMilk", utc("2026-09-20T12:00:00Z"), "mood: calm\n");
    const QJsonObject out = result(runVerb({"set", "Shop", "--color", "blue", "--title", "Market",
                                            "--size", "400,300", "--opacity", "0.5"}))
                                .object();
    // The note has no position, so the new size is reported as size and not as frame.
    EXPECT_EQ(out.value("taken").toObject(),
              (QJsonObject{{"color", true}, {"opacity", true}, {"size", true}, {"title", true}}));
    const QString text = QString::fromUtf8(bytesOf("Shop.md"));
    EXPECT_TRUE(text.startsWith("---\ntitle: \"Market\"\ncreated: 2026-09-01T08:00:00Z\n"
                                "size_width: 400.0\nsize_height: 300.0\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("color: blue\nopacity: 0.50\n"));
    // The title change also rewrites the level-one heading, while the unknown header line comes
    // through unchanged; the file keeps its name Shop.md.
    EXPECT_TRUE(text.endsWith("mood: calm\n---\n\n# Market\nMilk")) << text.toStdString();
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ChangingVerbs, SetWithoutChangesAndCloseOfAClosedNoteStillRewrite) {
    addNote("Shop.md", "Shop", "Milk");
    const QJsonObject same = result(runVerb({"set", "Shop"})).object();
    EXPECT_EQ(same.value("taken").toObject(), QJsonObject());
    EXPECT_NE(same.value("note").toObject().value("modified").toString(), "2026-09-20T12:00:00Z");
    const QJsonObject closed = result(runVerb({"close", "Shop"})).object();
    // The entry says that the final note has the asked value, not that something changed: the note
    // was closed before.
    EXPECT_EQ(closed.value("taken").toObject(), (QJsonObject{{"open", true}}));
    EXPECT_TRUE(closed.value("settled").toBool());
}

TEST_F(ChangingVerbs, RemindSetsRelativeAndUtcTimesAndClears) {
    addNote("Shop.md", "Shop");
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QJsonObject later = result(runVerb({"remind", "Shop", " +1.5h\t"})).object();
    const QDateTime when = QDateTime::fromString(
        later.value("note").toObject().value("reminder").toString(), Qt::ISODate);
    // 1.5 hours are 5400 s; the margin of 2 s covers the run time and the rounding to whole
    // seconds.
    EXPECT_NEAR(double(before.secsTo(when)), 5400, 2);
    EXPECT_EQ(later.value("taken").toObject(), (QJsonObject{{"reminder", true}}));

    result(runVerb({"remind", "Shop", "2026-09-30T16:00Z"}));
    EXPECT_TRUE(bytesOf("Shop.md").contains("\nreminder: 2026-09-30T16:00:00Z\n"));

    // The clear flag wins over a time given beside it.
    const QJsonObject cleared = result(runVerb({"remind", "Shop", "+30m", "--clear"})).object();
    EXPECT_TRUE(cleared.value("note").toObject().value("reminder").isNull());
    EXPECT_FALSE(bytesOf("Shop.md").contains("reminder:"));
}

// A wall-clock time is read in the system's zone, whatever it is when the command runs.
TEST_F(ChangingVerbs, RemindReadsALocalTimeInTheSystemZone) {
    // An empty TZ is not the same as an unset one, so both the value and its presence are kept to
    // restore the environment for later tests.
    const QByteArray saved = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Asia/Tokyo");
    ::tzset();
    addNote("Shop.md", "Shop");
    const QJsonObject out = result(runVerb({"remind", "Shop", "2026-09-30T16:00"})).object();
    if (hadZone)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    ::tzset();
    // Tokyo is nine hours ahead of UTC all year, so 16:00 there is 07:00 UTC.
    EXPECT_EQ(out.value("note").toObject().value("reminder").toString(), "2026-09-30T07:00:00Z");
}

TEST_F(ChangingVerbs, DeleteReportsTheNoteWithItsBodyAndItsPlaceInTheTrash) {
    addNote("Shop.md", "Shop", "Milk");
    const QJsonObject out = result(runVerb({"delete", "Shop"})).object();
    EXPECT_EQ(out.value("deleted").toObject().value("body").toString(), "Milk");
    const QString trashed = out.value("trashed").toString();
    EXPECT_TRUE(trashed.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/"))
        << trashed.toStdString();
    EXPECT_TRUE(QFile::exists(trashed));
    EXPECT_FALSE(QFile::exists(pathOf("Shop.md")));
}

TEST_F(ChangingVerbs, TheGuardPassesTheShownStampAndRefusesItOnceTheFileMovedOn) {
    addNote("Shop.md", "Shop", "Milk");
    const QString stamp = result(run({"show", "Shop"})).object().value("modified").toString();
    EXPECT_EQ(result(runVerb({"set", "Shop", "--if-unchanged", stamp, "--color", "blue"}))
                  .object()
                  .value("taken")
                  .toObject(),
              (QJsonObject{{"color", true}}));

    // The set above rewrote the file, so the first stamp is out of date and a fresh one is needed.
    const QString now = result(run({"show", "Shop"})).object().value("modified").toString();
    QFile file(pathOf("Shop.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Just the time moves, by five seconds, and the bytes stay; that alone must trip the guard.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                 QFileDevice::FileModificationTime));
    file.close();
    const QByteArray before = bytesOf("Shop.md");
    // teal is no known colour, but the guard is checked first, so the exit code is 6 and not 1.
    const QJsonObject conflict =
        error(runVerb({"set", "Shop", "--if-unchanged", now, "--color", "teal"}), 6);
    const QJsonObject current = conflict.value("current").toObject();
    EXPECT_EQ(conflict.value("error").toString(),
              QStringLiteral("note changed since %1 (now %2); nothing was written")
                  .arg(now, current.value("modified").toString()));
    EXPECT_EQ(current.value("color").toString(), "blue");
    EXPECT_FALSE(current.contains("body"));
    EXPECT_EQ(bytesOf("Shop.md"), before);

    // A date without a time is refused as a usage error, while an empty stamp counts as no guard
    // and the close goes through.
    error(runVerb({"close", "Shop", "--if-unchanged", "2026-09-20"}), 1);
    result(runVerb({"close", "Shop", "--if-unchanged", ""}));
}

struct OrderCase {
    const char* name;
    QStringList words;
    // The exit code: 1 for usage errors and other failures, 2 for no match, 3 for several matches,
    // 6 for a failed guard.
    int code;
    const char* message;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangingVerbErrors : public ChangingVerbs, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ChangingVerbErrors, ComeInTheirOrderAndWriteNothing) {
    addNote("Shop.md", "Shop", "Milk");
    // The lower-case word plan matches this note and the next, which the ambiguous row needs.
    addNote("Plan.md", "Plan A");
    addNote("Plan B.md", "Plan B");
    const QByteArray before = bytesOf("Shop.md");
    const OrderCase& c = GetParam();
    EXPECT_EQ(error(runVerb(c.words), c.code).value("error").toString(),
              QString::fromUtf8(c.message));
    EXPECT_EQ(bytesOf("Shop.md"), before);
    EXPECT_EQ(QDir(vaultPath()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

const char* const whenMessage = "<when>: 2026-09-30T16:00Z, 2026-09-30T16:00, +30m, +2h, +1d, +1w";

// Rows with several faults fix the order: an unknown option comes first, then a missing word, then
// the search for the note, then the guard, and the option values last. For instance, set Nothing
// --color teal ends with 2 for the note, not with 1 for the colour.
INSTANTIATE_TEST_SUITE_P(
    CLIMutations, ChangingVerbErrors,
    ::testing::Values(
        OrderCase{"newUnknownOptionFirst",
                  {"new", "--if-unchanged", "x"},
                  1,
                  "new: unknown option --if-unchanged (see pinwhistle --help)"},
        OrderCase{"newWithoutTitle", {"new", "--color", "teal"}, 1, "new --title <title> [...]"},
        OrderCase{"newEmptyTitle", {"new", "--title="}, 1, "new --title <title> [...]"},
        OrderCase{"newBadColour",
                  {"new", "--title", "X", "--color", "Red"},
                  1,
                  "unknown color \"Red\"; one of yellow, pink, blue, green, purple, orange, "
                  "white, black"},
        OrderCase{"newHugeCorner",
                  {"new", "--title", "X", "--at", "1e6,0"},
                  1,
                  "--at expects two numbers, e.g. --at 40,60"},
        OrderCase{"setTakesNoBody",
                  {"set", "Shop", "--body", "x"},
                  1,
                  "set: unknown option --body (see pinwhistle --help)"},
        OrderCase{"remindTakesNoColour",
                  {"remind", "Shop", "+1h", "--color", "blue"},
                  1,
                  "remind: unknown option --color (see pinwhistle --help)"},
        OrderCase{"closeTakesNoOpen",
                  {"close", "Shop", "--open"},
                  1,
                  "close: unknown option --open (see pinwhistle --help)"},
        OrderCase{"deleteTakesNoPin",
                  {"delete", "Shop", "--pin"},
                  1,
                  "delete: unknown option --pin (see pinwhistle --help)"},
        OrderCase{"focusTakesNoOptions",
                  {"focus", "Shop", "--open"},
                  1,
                  "focus: unknown option --open (see pinwhistle --help)"},
        OrderCase{"setWithoutNote", {"set", "--color", "teal"}, 1, "set <note> [...]"},
        OrderCase{"setUnknownNote",
                  {"set", "Nothing", "--color", "teal"},
                  2,
                  "no note matches \"Nothing\""},
        OrderCase{
            "setAmbiguousNote", {"set", "plan", "--color", "teal"}, 3, "\"plan\" matches 2 notes"},
        OrderCase{"conflictBeforeColour",
                  {"set", "Shop", "--if-unchanged", "2026-01-01T00:00:00Z", "--color", "teal"},
                  6,
                  "note changed since 2026-01-01T00:00:00Z (now 2026-09-20T12:00:00Z); "
                  "nothing was written"},
        OrderCase{"badStampBeforeColour",
                  {"set", "Shop", "--if-unchanged", "soon", "--color", "teal"},
                  1,
                  "--if-unchanged expects the `modified` stamp from `show`, e.g. "
                  "2026-09-20T18:40:11Z"},
        OrderCase{
            "remindWithoutNote", {"remind"}, 1, "remind <note> <when> | remind <note> --clear"},
        OrderCase{"remindWithoutWhen", {"remind", "Shop"}, 1, whenMessage},
        OrderCase{"remindInfiniteAmount", {"remind", "Shop", "+infm"}, 1, whenMessage},
        OrderCase{"remindOverflowingAmount", {"remind", "Shop", "+1e300w"}, 1, whenMessage},
        OrderCase{"remindUnreadableTime", {"remind", "Shop", "tomorrow"}, 1, whenMessage},
        OrderCase{"closeWithoutNote", {"close"}, 1, "close <note>"},
        OrderCase{"closeEmptyNoteWord", {"close", ""}, 1, "close <note>"},
        OrderCase{"deleteWithoutNote", {"delete"}, 1, "delete <note>"},
        OrderCase{"deleteUnknownNote", {"delete", "../Shop"}, 2, "no note matches \"../Shop\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangingVerbs, ChangingVerbsNeedTheVaultBeforeTheDisplay) {
    CLIContext context;
    context.screens = [] { return std::vector<ScreenGeometry::Screen>{}; };
    context.app.isRunning = [] { return false; };
    const CLIOutput noVault =
        CLIMain::runWith({"new", "--title", "X", "--vault", pathOf("missing")}, context);
    EXPECT_EQ(noVault.exitCode, 4);
    // No note is called Nothing either, yet the missing display is reported, so the display check
    // comes before the search.
    const CLIOutput noDisplay =
        CLIMain::runWith({"set", "Nothing", "--vault", vaultPath()}, context);
    EXPECT_EQ(error(noDisplay, 1).value("error").toString(),
              "no display: geometry needs a logged-in session");
}

TEST_F(ChangingVerbs, FocusSendsTheNoteIdAsAnEncodedQueryValue) {
    addNote("My Note.md", "Whatever");
    addNote("A&B=#50% +é.md", "Odd");
    appRunning = true;
    const QJsonObject out = result(runVerb({"focus", "My Note"})).object();
    EXPECT_EQ(out, (QJsonObject{{"sent", "pinwhistle://open?note=My%20Note"},
                                {"app", "/usr/bin/Pinwhistle"}}));
    // The word is the title Odd, but the URL carries the id, which is the file name without its
    // ending.
    result(runVerb({"focus", "Odd"}));
    // In the second URL the characters & = # % and the space are escaped, the plus stays as it is
    // and é becomes its two UTF-8 bytes, C3 A9.
    EXPECT_EQ(sentURLs, (QStringList{"pinwhistle://open?note=My%20Note",
                                     "pinwhistle://open?note=A%26B%3D%2350%25%20+%C3%A9"}));
}

TEST_F(ChangingVerbs, WindowVerbsNeedTheRunningApp) {
    addNote("Shop.md", "Shop");
    // The app is not running here either, so code 2 shows that the note is looked up before the
    // app.
    EXPECT_EQ(error(runVerb({"focus", "Nothing"}), 2).value("error").toString(),
              "no note matches \"Nothing\"");
    EXPECT_EQ(error(runVerb({"arrange", "tidy"}), 5).value("error").toString(),
              "Pinwhistle is not running");
    EXPECT_EQ(error(runVerb({"focus", "Shop"}), 5).value("error").toString(),
              "Pinwhistle is not running");
    appRunning = true;
    const QString usage =
        "arrange <tidy|sidebar-left|sidebar-right|stack-color|stack-collapsed|bottom-strip>";
    EXPECT_EQ(error(runVerb({"arrange"}), 1).value("error").toString(), usage);
    EXPECT_EQ(error(runVerb({"arrange", "Tidy"}), 1).value("error").toString(), usage);
    // Driven by the program's own list, so a new layout is run without a change here, but the
    // usage text above has to be extended by hand.
    for (const QString& layout : CLICommands::arrangements())
        EXPECT_EQ(result(runVerb({"arrange", layout})).object().value("sent").toString(),
                  "pinwhistle://" + layout);
    // The app counts as running but the send fails; the reason goes into the message, with the
    // same code 5.
    sendError = "the bus said no";
    EXPECT_EQ(error(runVerb({"arrange", "tidy"}), 5).value("error").toString(),
              "could not reach Pinwhistle: the bus said no");
}

// ---- Reliability of the writers ----

// A named pipe, a socket and a link to a pipe named like notes: every verb that reads the folder
// finishes at once with the good note, and a word naming one of them says what it is.
TEST_F(ChangingVerbs, SpecialFilesNamedLikeNotesNeverMakeAVerbWait) {
    addNote("Good.md", "Good note", "milk");
    // Opening a named pipe for reading normally blocks until a writer comes, so a verb that simply
    // opened the file would hang.
    TestFiles::makeFifo(pathOf("y.md"));
    TestFiles::makeSocket(pathOf("s.md"));
    ASSERT_TRUE(QFile::link(pathOf("y.md"), pathOf("l.md")));
    EXPECT_EQ(ids(result(run({"list"})).array()), QStringList{"Good"});
    const QJsonArray hits = result(run({"search", "milk"})).array();
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].toObject().value("note").toObject().value("id").toString(), "Good");
    EXPECT_EQ(result(run({"show", "good"})).object().value("id").toString(), "Good");
    result(runVerb({"set", "good", "--color", "blue"}));
    EXPECT_TRUE(bytesOf("Good.md").contains("\ncolor: blue\n"));
    // The word y names a file that is there, so the answer is code 1 with the reason and not the
    // code 2 of an unknown note.
    EXPECT_EQ(error(run({"show", "y"}), 1).value("error").toString(),
              "y.md cannot be read as a note: it is a named pipe, not a regular file");
    // The link is followed to name the kind of its target, while the message keeps the link's own
    // name.
    EXPECT_EQ(error(runVerb({"close", "l"}), 1).value("error").toString(),
              "l.md cannot be read as a note: it is a named pipe, not a regular file");
    EXPECT_EQ(error(runVerb({"delete", "s"}), 1).value("error").toString(),
              "s.md cannot be read as a note: it is a socket, not a regular file");
}

// "n18" names n18.md, which is no text: the word never falls through to the title n181.
TEST_F(ChangingVerbs, AWordNamingAnUnreadableFileNeverReachesAnotherNote) {
    addFile("n18.md", "---\ntitle: \"n18\"\n---\n\n\xff\xfe broken\n");
    addNote("n181.md", "n181", "keep me");
    const QByteArray other = bytesOf("n181.md");
    const QString message = "n18.md cannot be read as a note: it is not valid UTF-8 text";
    EXPECT_EQ(error(run({"show", "n18"}), 1).value("error").toString(), message);
    EXPECT_EQ(error(runVerb({"set", "n18", "--color", "green"}), 1).value("error").toString(),
              message);
    EXPECT_EQ(error(runVerb({"delete", "n18.md"}), 1).value("error").toString(), message);
    EXPECT_EQ(bytesOf("n181.md"), other);
    EXPECT_TRUE(QFile::exists(pathOf("n18.md")));
    EXPECT_EQ(result(run({"show", "n181"})).object().value("id").toString(), "n181");
}

TEST_F(ChangingVerbs, AtOnAStoredNegativeSizeMovesTheNoteWithTheSizeItsRecordShows) {
    addNote("Neg.md", "Neg", "", utc("2026-09-20T12:00:00Z"),
            "position_x: 5.0\nposition_y: 5.0\nsize_width: -300.0\nsize_height: 200.0\n");
    const QJsonObject shown = result(run({"show", "Neg"})).object().value("frame").toObject();
    EXPECT_EQ(shown.value("width").toDouble(), 300);
    const QJsonObject out = result(runVerb({"set", "Neg", "--at", "10,10"})).object();
    EXPECT_EQ(out.value("taken").toObject(), (QJsonObject{{"frame", true}}));
    EXPECT_EQ(out.value("note").toObject().value("frame").toObject(),
              (QJsonObject{{"x", 10}, {"top", 10}, {"width", 300}, {"height", 200}}));
    // With the height 200 the bottom edge is 900 - 10 - 200 = 690, and the width is written back
    // as a positive number.
    EXPECT_TRUE(bytesOf("Neg.md").contains("\nposition_x: 10.0\nposition_y: 690.0\n"
                                           "size_width: 300.0\nsize_height: 200.0\n"));
}

// The temporary file's name no longer grows with the note's: a 250-byte name is written by
// every verb.
TEST_F(ChangingVerbs, EveryVerbChangesANoteWithA250ByteName) {
    const QString stem = QString(247, u'l');
    addNote(stem + ".md", "Long", "milk");
    EXPECT_EQ(result(runVerb({"set", stem, "--color", "pink"})).object().value("taken").toObject(),
              (QJsonObject{{"color", true}}));
    // The verbs run one after another on the same file, so the checks below also show that the
    // later rewrites kept what the earlier ones had set.
    result(runVerb({"remind", stem, "2026-09-30T16:00Z"}));
    result(runVerb({"close", stem}));
    const QByteArray text = bytesOf(stem + ".md");
    EXPECT_TRUE(text.contains("\ncolor: pink\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nreminder: 2026-09-30T16:00:00Z\n"));
    EXPECT_TRUE(leftovers().isEmpty());
    result(runVerb({"delete", stem}));
    EXPECT_FALSE(QFile::exists(pathOf(stem + ".md")));
}

// Writes another program's version of Shop.md over it, as an editor saves.
void replaceFromOutside(const QString& path, const QByteArray& bytes) {
    // The temporary file lies in the same folder because a rename cannot cross file systems. Its
    // name does not match the pattern of leftovers.
    const QString temp = QFileInfo(path).path() + "/.~editor";
    TestFiles::put(temp, bytes);
    // A failed assertion here ends just this helper, and the calling test goes on.
    ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()),
              0);
}

const QByteArray outsideVersion =
    "---\ntitle: \"Shop\"\ncreated: 2026-09-01T08:00:00Z\ncolor: pink\n---\n\n# Shop\n"
    "written outside\n";

TEST_F(ChangingVerbs, AnOutsideSaveDuringTheWriteGetsTheChangeAppliedOnTop) {
    addNote("Shop.md", "Shop", "# Shop\nmilk");
    int calls = 0;
    const AtomicFile::ScopedBeforeReplace outside([&](const QString&, const QString&) {
        // Just the first attempt is disturbed; the second finds the file steady and goes through,
        // which makes two calls.
        if (calls++ == 0)
            replaceFromOutside(pathOf("Shop.md"), outsideVersion);
        return 0;
    });
    const QJsonObject out = result(runVerb({"set", "Shop", "--pin"})).object();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(out.value("taken").toObject(), (QJsonObject{{"pinned", true}}));
    const QByteArray text = bytesOf("Shop.md");
    // The body and the colour come from the outside version and the pin from the command: the
    // change is applied to the file as read again, not to the note read at the start.
    EXPECT_TRUE(text.endsWith("\n# Shop\nwritten outside\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\npinned: true\n"));
    EXPECT_TRUE(text.contains("\ncolor: pink\n"));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ChangingVerbs, AGuardedWriteRefusesAnOutsideSaveDuringTheWrite) {
    addNote("Shop.md", "Shop", "# Shop\nmilk");
    const QString stamp = result(run({"show", "Shop"})).object().value("modified").toString();
    // The stamp still fits when the verb starts, so the conflict arises while the write is already
    // under way.
    const AtomicFile::ScopedBeforeReplace outside([&](const QString&, const QString&) {
        replaceFromOutside(pathOf("Shop.md"), outsideVersion);
        return 0;
    });
    const QJsonObject conflict =
        error(runVerb({"set", "Shop", "--if-unchanged", stamp, "--pin"}), 6);
    EXPECT_EQ(conflict.value("current").toObject().value("color").toString(), "pink");
    EXPECT_TRUE(conflict.value("error").toString().startsWith("note changed since " + stamp));
    EXPECT_EQ(bytesOf("Shop.md"), outsideVersion);
}

TEST_F(ChangingVerbs, AFileThatKeepsChangingIsLeftToItsOtherWriter) {
    addNote("Shop.md", "Shop", "# Shop\nmilk");
    int calls = 0;
    const AtomicFile::ScopedBeforeReplace outside([&](const QString&, const QString&) {
        // The counter at the end makes each outside version different, so each attempt meets a
        // changed file and the verb has to give up.
        replaceFromOutside(pathOf("Shop.md"), outsideVersion + QByteArray::number(++calls));
        return 0;
    });
    const QJsonObject failed = error(runVerb({"set", "Shop", "--pin"}), 1);
    EXPECT_TRUE(failed.value("error").toString().contains("kept changing"));
    // The file holds what the last hook call put there, so the verb did not replace it afterwards.
    EXPECT_EQ(bytesOf("Shop.md"), outsideVersion + QByteArray::number(calls));
    EXPECT_TRUE(leftovers().isEmpty());
}

// A writer stopped while it holds the vault's lock never hangs a verb: it fails within its
// bound and writes nothing.
TEST_F(ChangingVerbs, ALockHeldByAStoppedWriterMakesTheVerbFailWithinItsBound) {
    addNote("Shop.md", "Shop", "milk");
    const QByteArray before = bytesOf("Shop.md");
    QProcess holder;
    // With -o the lock stays with the flock process and is not passed on to the shell. Stopping
    // that one process therefore freezes the holder, and killing it releases the lock even if the
    // sleep still runs.
    holder.start("flock", {"-o", vaultPath(), "sh", "-c", "echo held; exec sleep 60"});
    // The word is printed once the lock is taken, so from here on the vault is known to be locked.
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ::kill(pid_t(holder.processId()), SIGSTOP);
    lockWait = std::chrono::milliseconds(300);
    QElapsedTimer timer;
    timer.start();
    const QJsonObject failed = error(runVerb({"set", "Shop", "--color", "blue"}), 1);
    // Far above the 300 ms bound to allow for a slow machine, and far below the 60 s of the
    // holder.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(failed.value("error").toString(),
              "the vault is busy: another Pinwhistle writer has held it for more than 300 ms; "
              "nothing was written");
    EXPECT_EQ(error(runVerb({"new", "--title", "Other"}), 1).value("error").toString(),
              failed.value("error").toString());
    ::kill(pid_t(holder.processId()), SIGKILL);
    holder.waitForFinished(5000);
    EXPECT_EQ(bytesOf("Shop.md"), before);
    EXPECT_FALSE(QFile::exists(pathOf("Other.md")));
    result(runVerb({"set", "Shop", "--color", "blue"}));
}

// What writers killed before their rename left goes with the next write; a live writer's file
// stays.
TEST_F(ChangingVerbs, TheNextWriteRemovesWhatKilledWritersLeft) {
    // A child that has ended and been waited for gives a process id that was real and now belongs
    // to no process, unless the system reuses it.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    QProcess live;
    // Its process id stands for a writer that is still at work, so it must outlive the set below.
    live.start("sleep", {"30"});
    ASSERT_TRUE(live.waitForStarted(5000));
    const QString dead = QStringLiteral(".pinwhistle-%1-0badf00d").arg(child);
    // The second name form, which puts the note's name first, has to be removed as well.
    const QString older = QStringLiteral(".Shop.md.pinwhistle-%1").arg(child);
    const QString running = QStringLiteral(".pinwhistle-%1-12345678").arg(live.processId());
    for (const QString& name : {dead, older, running})
        addFile(name, "partial");
    // The mark a writer killed in the middle of its write leaves on the folder.
    ::setxattr(QFile::encodeName(vaultPath()).constData(), "user.pinwhistle.writing", "1", 1, 0);
    addNote("Shop.md", "Shop", "milk");
    result(runVerb({"set", "Shop", "--pin"}));
    // What goes is decided by the process id in the name and not by age: addFile gave the three
    // files the same modification time.
    EXPECT_EQ(leftovers(), QStringList{running});
    // A negative result is how getxattr reports an absent attribute.
    char value[4];
    EXPECT_LT(::getxattr(QFile::encodeName(vaultPath()).constData(), "user.pinwhistle.writing",
                         value, sizeof value),
              0);
    live.kill();
    live.waitForFinished(5000);
}

// The changing verbs ask only whether there is a display; its screens are read once a frame is
// to be converted, and not at all otherwise.
TEST_F(ChangingVerbs, TheScreensAreReadOnlyWhenAFrameIsConverted) {
    addNote("Shop.md", "Shop", "milk");
    addNote("Framed.md", "Framed", "", utc("2026-09-20T12:00:00Z"),
            "position_x: 10.0\nposition_y: 10.0\nsize_width: 300.0\nsize_height: 200.0\n");
    // The rows share one vault, so their order matters: the last one gives Shop a position and
    // with it a frame, after which the earlier rows on Shop would read the screens too. Framed
    // costs one read although just its colour changes, since the printed record contains its
    // frame; a size without a position makes no frame.
    const struct {
        QStringList words;
        int reads;
    } rows[] = {
        {{"set", "Shop", "--pin"}, 0},
        {{"new", "--title", "Plan"}, 0},
        {{"close", "Shop"}, 0},
        {{"set", "Shop", "--size", "400,300"}, 0},
        {{"set", "Framed", "--color", "blue"}, 1},
        {{"set", "Shop", "--at", "10,10"}, 1},
    };
    for (const auto& row : rows) {
        screenReads = 0;
        result(runVerb(row.words));
        EXPECT_EQ(screenReads, row.reads) << row.words.join(' ').toStdString();
    }
    // The screens callback still returns a display, so the refusal comes from this answer alone.
    displayPresent = false;
    const QByteArray before = bytesOf("Shop.md");
    EXPECT_EQ(error(runVerb({"set", "Shop", "--pin"}), 1).value("error").toString(),
              "no display: geometry needs a logged-in session");
    EXPECT_EQ(bytesOf("Shop.md"), before);
}

} // namespace
