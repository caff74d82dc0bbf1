/*
 * Runs the verb of a parsed command line and holds the verbs that only read. Options are first
 * checked against the verb's own set, then the verb is looked up in a table whose wrappers turn
 * each result type into one JSON value. Listing and searching share a stream that settles display,
 * vault, listing and filter up front, so those errors come before any record; the notes are read
 * later, while the document is generated. A new verb needs an entry in both tables, since without
 * its option set its options go unchecked.
 */
#include "cli/CLICommands.h"

#include "cli/CLIChangingVerbs.h"
#include "cli/CLIWindowVerbs.h"
#include "cli/NoteSearch.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <functional>

namespace CLICommands {

namespace {

using Verb = std::function<CLIResult<JSONValue>(const CLIArguments&, const CLIContext&)>;

// The records become JSON values one by one while the document is written.
template<class Record> JSONValue toJSON(std::vector<Record> records) {
    // The generator below outlives this call, so it shares ownership of the records. Readers see
    // them as const, but the deleter receives the pointer as it was created and can still empty
    // the vector before deleting it.
    const std::shared_ptr<const std::vector<Record>> kept(
        new std::vector<Record>(std::move(records)), [](std::vector<Record>* done) {
            Parallel::release(*done);
            delete done;
        });
    return JSONValue::generated(kept->size(),
                                [kept](std::size_t i) { return (*kept)[i].toJSON(); });
}

// Passes an error on unchanged. The form of a success is chosen at compile time: a JSONValue goes
// through as it is, a type with toJSON() is converted by it, and anything else must be a vector of
// such records.
template<class T> CLIResult<JSONValue> wrapped(CLIResult<T> result) {
    if (!result)
        return result.error();
    if constexpr (std::is_same_v<T, JSONValue>)
        return std::move(*result);
    else if constexpr (requires(const T& t) { t.toJSON(); })
        return result->toJSON();
    else
        return toJSON(std::move(*result));
}

// Deduces the result type from the function pointer and hides it, so that verbs with different
// results fit one table.
template<class T> Verb verb(CLIResult<T> (*run)(const CLIArguments&, const CLIContext&)) {
    return [run](const CLIArguments& arguments, const CLIContext& context) {
        return wrapped(run(arguments, context));
    };
}

CLIResult<std::vector<ScreenJSON>> screens(const CLIArguments&, const CLIContext& context) {
    return CLIScreens::all(context.screens);
}

// The verbs by their exact, case-sensitive word. The changing verbs get the vault and then the
// main display height before they run; the window verbs find what they need themselves.
const std::map<QString, Verb>& verbs() {
    // Built once, on the first call, so the reference handed out stays valid for later ones.
    static const std::map<QString, Verb> table{
        {QStringLiteral("screens"), verb(screens)},
        {QStringLiteral("list"), verb(list)},
        {QStringLiteral("show"), verb(show)},
        {QStringLiteral("search"), verb(search)},
        {QStringLiteral("new"), verb(CLIMutations::located<CLIMutations::newNote>)},
        {QStringLiteral("set"), verb(CLIMutations::located<CLIMutations::set>)},
        {QStringLiteral("remind"), verb(CLIMutations::located<CLIMutations::remind>)},
        {QStringLiteral("close"), verb(CLIMutations::located<CLIMutations::close>)},
        {QStringLiteral("delete"), verb(CLIMutations::located<CLIMutations::deleteNote>)},
        {QStringLiteral("focus"), verb(focus)},
        {QStringLiteral("arrange"), verb(arrange)},
    };
    return table;
}

// Ends inside an open quotation mark, which filterOf closes after the name.
const QString unknownColorPrefix = QStringLiteral("unknown color \"");

} // namespace

// With this set given to CLIArguments, --pin Foo leaves Foo a plain word. An option without a
// value that is missing here would take Foo as its text.
const std::set<QString>& booleanFlags() {
    static const std::set<QString> flags{
        QStringLiteral("help"),       QStringLiteral("pretty"),     QStringLiteral("open"),
        QStringLiteral("pin"),        QStringLiteral("collapse"),   QStringLiteral("expand"),
        QStringLiteral("all-spaces"), QStringLiteral("this-space"), QStringLiteral("clear"),
    };
    return flags;
}

// Accepted beside each verb's own options, so commandFlags() does not repeat them.
const std::set<QString>& globalFlags() {
    static const std::set<QString> flags{QStringLiteral("vault"), QStringLiteral("pretty"),
                                         QStringLiteral("help")};
    return flags;
}

// An empty set still refuses everything but the global options. The conflict guard's if-unchanged
// belongs to the verbs that change or delete an existing note, so `new` does not take it.
const std::map<QString, std::set<QString>>& commandFlags() {
    static const std::map<QString, std::set<QString>> table = [] {
        auto names = [](std::initializer_list<const char*> list) {
            std::set<QString> set;
            for (const char* name : list)
                set.insert(QString::fromLatin1(name));
            return set;
        };
        return std::map<QString, std::set<QString>>{
            {QStringLiteral("screens"), {}},
            {QStringLiteral("list"), names({"open", "color"})},
            {QStringLiteral("show"), {}},
            {QStringLiteral("search"), names({"open", "color"})},
            {QStringLiteral("new"),
             names({"title", "body", "color", "at", "size", "open", "pin", "collapse", "expand",
                    "opacity", "all-spaces", "this-space"})},
            {QStringLiteral("set"),
             names({"title", "color", "at", "size", "open", "pin", "collapse", "expand", "opacity",
                    "all-spaces", "this-space", "if-unchanged"})},
            {QStringLiteral("remind"), names({"clear", "if-unchanged"})},
            {QStringLiteral("close"), names({"if-unchanged"})},
            {QStringLiteral("delete"), names({"if-unchanged"})},
            {QStringLiteral("focus"), {}},
            {QStringLiteral("arrange"), {}},
        };
    }();
    return table;
}

// The command must be set: value() throws on an empty optional.
CLIResult<JSONValue> execute(const CLIArguments& arguments, const CLIContext& context) {
    const QString& verb = arguments.command.value();
    // An unknown verb has no entry and skips this check, so it is reported as an unknown command
    // and not for its options.
    if (const auto own = commandFlags().find(verb); own != commandFlags().end()) {
        // Options are sorted, so the first unknown one is the smallest.
        for (const auto& [name, value] : arguments.options) {
            // For `list --size=1,2 --at=3,4` the error names --at, which sorts before --size
            // whatever the order typed.
            if (!own->second.count(name) && !globalFlags().count(name))
                return CLIError::usage(verb + QLatin1String(": unknown option --") + name +
                                       QLatin1String(" (see pinwhistle --help)"));
        }
    }
    const auto found = verbs().find(verb);
    if (found == verbs().end())
        return CLIError::usage(QLatin1String("unknown command: ") + verb + QLatin1Char('\n') +
                               CLIMain::usage);
    return found->second(arguments, context);
}

CLIResult<CLIVault> vault(const CLIArguments& arguments) {
    return CLIVault::locate(arguments.value(QStringLiteral("vault")));
}

CLIResult<QString> noteWord(const CLIArguments& arguments, const QString& usage) {
    // An empty word (an unset shell variable) would match every title; it names nothing.
    if (arguments.positional.isEmpty() || arguments.positional.front().isEmpty())
        return CLIError::usage(usage);
    return arguments.positional.front();
}

// The word is checked before the vault is located, so a missing word gives the usage error even
// where no vault can be found.
CLIResult<VaultEntry> resolvedNote(const CLIArguments& arguments, const QString& usage) {
    const CLIResult<QString> word = noteWord(arguments, usage);
    if (!word)
        return word.error();
    const CLIResult<CLIVault> found = vault(arguments);
    if (!found)
        return found.error();
    return found->resolve(*word);
}

namespace {

// What "--open" and "--color" keep of the notes.
struct Filter {
    bool openOnly = false;
    std::optional<NoteColor> color;

    bool keeps(const Note& note) const {
        // A condition that was not given lets every note pass; two given conditions must both
        // hold.
        return (!openOnly || note.isOpen) && (!color || note.color == *color);
    }
};

CLIResult<Filter> filterOf(const CLIArguments& arguments) {
    Filter filter;
    // --no-open and --open=false merely leave the filter off; they do not select the closed notes.
    filter.openOnly = arguments.boolean(QStringLiteral("open")) == true;
    if (const std::optional<QString> name = arguments.value(QStringLiteral("color"))) {
        filter.color = NoteColor::fromRawValue(*name);
        // An unknown color is an error, so a misspelt name is not mistaken for a search without
        // results.
        if (!filter.color) {
            QStringList names;
            for (const NoteColor c : NoteColor::allCases())
                names.append(c.rawValue());
            return CLIError::usage(unknownColorPrefix + *name + QLatin1String("\"; one of ") +
                                   names.join(QLatin1String(", ")));
        }
    }
    return filter;
}

// The notes `list` and `search` go through, one at a time: each one is read on a helper thread
// when its turn comes and let go as soon as its record is written.
struct NoteStream {
    CLIVault vault;
    // The generators count by the index into this list, so it must not change once the stream is
    // in use.
    std::vector<CLIVault::Listed> listed;
    Filter filter;
    double height = 0;
    // One folder object serves all the reads. note() dereferences it untested, so it has to be set
    // when the stream is made.
    std::unique_ptr<FileSystem::Folder> folder;

    // The note at `i` of the list, when it is a readable note the filter keeps.
    std::optional<VaultEntry> note(std::size_t i) const {
        std::optional<VaultEntry> entry = vault.entry(*folder, listed[i].name);
        // A rejected note becomes the same empty result as an unreadable one, so callers need a
        // single test to leave either out.
        if (entry && !filter.keeps(entry->note))
            entry.reset();
        return entry;
    }
};

// The display's height, the vault, its listing and the filter, each failure in that order.
CLIResult<std::shared_ptr<const NoteStream>> noteStream(const CLIArguments& arguments,
                                                        const CLIContext& context) {
    const CLIResult<double> height = CLIScreens::mainHeight(context.screens);
    if (!height)
        return height.error();
    const CLIResult<CLIVault> found = vault(arguments);
    if (!found)
        return found.error();
    CLIResult<std::vector<CLIVault::Listed>> listed = found->newestFirst();
    if (!listed)
        return listed.error();
    const CLIResult<Filter> filter = filterOf(arguments);
    if (!filter)
        return filter.error();
    // The vault is copied and the listing moved in, so the stream refers to nothing local to this
    // call and can outlive it.
    auto stream = std::make_shared<NoteStream>(
        NoteStream{*found, std::move(*listed), *filter, *height,
                   std::make_unique<FileSystem::Folder>(found->directory())});
    // Shared as const from here on, because the generators read it after this function has
    // returned.
    return std::shared_ptr<const NoteStream>(std::move(stream));
}

} // namespace

CLIResult<JSONValue> list(const CLIArguments& arguments, const CLIContext& context) {
    const CLIResult<std::shared_ptr<const NoteStream>> notes = noteStream(arguments, context);
    if (!notes)
        return notes.error();
    const std::shared_ptr<const NoteStream> stream = *notes;
    // The lambda holds its own share of the stream, which keeps the folder and the listing alive
    // until the document is written. An index without a record is passed over.
    return JSONValue::generatedSome(
        stream->listed.size(), [stream](std::size_t i) -> std::optional<JSONValue> {
            const std::optional<VaultEntry> entry = stream->note(i);
            if (!entry)
                return std::nullopt;
            return NoteJSON(entry->note, entry->path, stream->height, false).toJSON();
        });
}

CLIResult<NoteJSON> show(const CLIArguments& arguments, const CLIContext& context) {
    const CLIResult<VaultEntry> entry = resolvedNote(arguments, QStringLiteral("show <note>"));
    if (!entry)
        return entry.error();
    // Read after the note is resolved, so a word that names no note is reported ahead of a display
    // problem.
    const CLIResult<double> height = CLIScreens::mainHeight(context.screens);
    if (!height)
        return height.error();
    // The last argument puts the body into the record; the records of list and search go without
    // it.
    return NoteJSON(entry->note, entry->path, *height, true);
}

CLIResult<JSONValue> search(const CLIArguments& arguments, const CLIContext& context) {
    if (arguments.positional.isEmpty() || arguments.positional.front().isEmpty())
        return CLIError::usage(QStringLiteral("search <query>"));
    // Only the first plain word is searched for, so a query of several words must arrive as one
    // argument.
    const QString query = arguments.positional.front();
    const CLIResult<std::shared_ptr<const NoteStream>> notes = noteStream(arguments, context);
    if (!notes)
        return notes.error();
    const std::shared_ptr<const NoteStream> stream = *notes;
    // The query is captured by copy, since the lambda runs after this function's own variables are
    // gone.
    return JSONValue::generatedSome(
        stream->listed.size(), [stream, query](std::size_t i) -> std::optional<JSONValue> {
            constexpr int bodyLineLimit = 5;
            const std::optional<VaultEntry> entry = stream->note(i);
            if (!entry)
                return std::nullopt;
            std::vector<NoteMatch> lines = NoteSearch::matches(entry->note, query, bodyLineLimit);
            // A note without a match is dropped here, so each hit carries at least one matching
            // line.
            if (lines.empty())
                return std::nullopt;
            return SearchHitJSON{NoteJSON(entry->note, entry->path, stream->height, false),
                                 std::move(lines)}
                .toJSON();
        });
}

} // namespace CLICommands
