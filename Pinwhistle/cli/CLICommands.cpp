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
    const std::shared_ptr<const std::vector<Record>> kept(
        new std::vector<Record>(std::move(records)), [](std::vector<Record>* done) {
            Parallel::release(*done);
            delete done;
        });
    return JSONValue::generated(kept->size(),
                                [kept](std::size_t i) { return (*kept)[i].toJSON(); });
}

template<class T> CLIResult<JSONValue> wrapped(CLIResult<T> result) {
    if (!result)
        return result.error();
    if constexpr (requires(const T& t) { t.toJSON(); })
        return result->toJSON();
    else
        return toJSON(std::move(*result));
}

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

const QString unknownColorPrefix = QStringLiteral("unknown color \"");

} // namespace

const std::set<QString>& booleanFlags() {
    static const std::set<QString> flags{
        QStringLiteral("help"),       QStringLiteral("pretty"),     QStringLiteral("open"),
        QStringLiteral("pin"),        QStringLiteral("collapse"),   QStringLiteral("expand"),
        QStringLiteral("all-spaces"), QStringLiteral("this-space"), QStringLiteral("clear"),
    };
    return flags;
}

const std::set<QString>& globalFlags() {
    static const std::set<QString> flags{QStringLiteral("vault"), QStringLiteral("pretty"),
                                         QStringLiteral("help")};
    return flags;
}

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

CLIResult<JSONValue> execute(const CLIArguments& arguments, const CLIContext& context) {
    const QString& verb = arguments.command.value();
    if (const auto own = commandFlags().find(verb); own != commandFlags().end()) {
        // Options are sorted, so the first unknown one is the smallest.
        for (const auto& [name, value] : arguments.options) {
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

CLIResult<std::vector<VaultEntry>> filtered(std::vector<VaultEntry> entries,
                                            const CLIArguments& arguments) {
    if (arguments.boolean(QStringLiteral("open")) == true)
        std::erase_if(entries, [](const VaultEntry& e) { return !e.note.isOpen; });
    if (const std::optional<QString> name = arguments.value(QStringLiteral("color"))) {
        const std::optional<NoteColor> color = NoteColor::fromRawValue(*name);
        if (!color) {
            QStringList names;
            for (const NoteColor c : NoteColor::allCases())
                names.append(c.rawValue());
            return CLIError::usage(unknownColorPrefix + *name + QLatin1String("\"; one of ") +
                                   names.join(QLatin1String(", ")));
        }
        std::erase_if(entries, [&](const VaultEntry& e) { return e.note.color != *color; });
    }
    // Newest first, ties in file-name order. The sort moves keys; each entry moves once.
    struct Key {
        qint64 modified;
        std::size_t index;
    };
    std::vector<Key> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        order.push_back({entries[i].note.modifiedAt.toMSecsSinceEpoch(), i});
    std::stable_sort(order.begin(), order.end(),
                     [](const Key& a, const Key& b) { return a.modified > b.modified; });
    std::vector<VaultEntry> sorted;
    sorted.reserve(order.size());
    for (const Key& key : order)
        sorted.push_back(std::move(entries[key.index]));
    return sorted;
}

CLIResult<VaultEntry> resolvedNote(const CLIArguments& arguments, const QString& usage) {
    const CLIResult<QString> word = noteWord(arguments, usage);
    if (!word)
        return word.error();
    const CLIResult<CLIVault> found = vault(arguments);
    if (!found)
        return found.error();
    return found->resolve(*word);
}

CLIResult<std::vector<VaultEntry>> filteredEntries(const CLIArguments& arguments) {
    const CLIResult<CLIVault> found = vault(arguments);
    if (!found)
        return found.error();
    CLIResult<std::vector<VaultEntry>> entries = found->entries();
    if (!entries)
        return entries.error();
    return filtered(std::move(*entries), arguments);
}

CLIResult<std::vector<NoteJSON>> list(const CLIArguments& arguments, const CLIContext& context) {
    const CLIResult<double> height = CLIScreens::mainHeight(context.screens);
    if (!height)
        return height.error();
    CLIResult<std::vector<VaultEntry>> kept = filteredEntries(arguments);
    if (!kept)
        return kept.error();
    std::vector<NoteJSON> records(kept->size());
    Parallel::forEachIndex(kept->size(), [&](std::size_t i) {
        // Each entry is let go where its record is made (see Parallel::release).
        const VaultEntry entry = std::move((*kept)[i]);
        records[i] = NoteJSON(entry.note, entry.path, *height, false);
    });
    return records;
}

CLIResult<NoteJSON> show(const CLIArguments& arguments, const CLIContext& context) {
    const CLIResult<VaultEntry> entry = resolvedNote(arguments, QStringLiteral("show <note>"));
    if (!entry)
        return entry.error();
    const CLIResult<double> height = CLIScreens::mainHeight(context.screens);
    if (!height)
        return height.error();
    return NoteJSON(entry->note, entry->path, *height, true);
}

CLIResult<std::vector<SearchHitJSON>> search(const CLIArguments& arguments,
                                             const CLIContext& context) {
    if (arguments.positional.isEmpty() || arguments.positional.front().isEmpty())
        return CLIError::usage(QStringLiteral("search <query>"));
    const QString& query = arguments.positional.front();
    const CLIResult<double> height = CLIScreens::mainHeight(context.screens);
    if (!height)
        return height.error();
    CLIResult<std::vector<VaultEntry>> kept = filteredEntries(arguments);
    if (!kept)
        return kept.error();
    constexpr int bodyLineLimit = 5;
    std::vector<std::vector<NoteMatch>> lines(kept->size());
    Parallel::forEachIndex(kept->size(), [&](std::size_t i) {
        lines[i] = NoteSearch::matches((*kept)[i].note, query, bodyLineLimit);
    });
    std::vector<SearchHitJSON> hits;
    for (std::size_t i = 0; i < kept->size(); ++i) {
        if (!lines[i].empty())
            hits.push_back(
                {NoteJSON((*kept)[i].note, (*kept)[i].path, *height, false), std::move(lines[i])});
    }
    Parallel::release(*kept);
    return hits;
}

} // namespace CLICommands
