#include "cli/CLICommands.h"

#include "cli/CLIScreens.h"

#include <functional>

namespace CLICommands {

namespace {

using Verb = std::function<CLIResult<JSONValue>(const CLIArguments&, const CLIContext&)>;

template<class Record> JSONValue toJSON(const std::vector<Record>& records) {
    JSONValue::Array array;
    array.reserve(records.size());
    for (const Record& record : records)
        array.push_back(record.toJSON());
    return array;
}

template<class T> CLIResult<JSONValue> wrapped(const CLIResult<T>& result) {
    if (!result)
        return result.error();
    if constexpr (requires(const T& t) { t.toJSON(); })
        return result->toJSON();
    else
        return toJSON(*result);
}

CLIResult<JSONValue> screens(const CLIArguments&, const CLIContext& context) {
    return wrapped(CLIScreens::all(context.screens));
}

// The verbs by their exact, case-sensitive word.
const std::map<QString, Verb>& verbs() {
    static const std::map<QString, Verb> table{
        {QStringLiteral("screens"), screens},
    };
    return table;
}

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

} // namespace CLICommands
