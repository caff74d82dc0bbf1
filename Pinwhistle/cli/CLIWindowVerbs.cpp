/*
 * Turns the window verbs into "pinwhistle:" URLs for the running app. focus resolves its note word
 * and arrange checks its layout name before either calls send, so a bad argument fails without the
 * app being contacted. send then needs a running app with a known location.
 */
#include "cli/CLIWindowVerbs.h"

#include "cli/CLICommands.h"

#include <QUrl>
#include <QUrlQuery>

namespace CLICommands {

JSONValue VerbJSON::toJSON() const {
    return JSONValue::Object{{"app", app}, {"sent", sent}};
}

const QStringList& arrangements() {
    static const QStringList names{
        QStringLiteral("tidy"),
        QStringLiteral("sidebar-left"),
        QStringLiteral("sidebar-right"),
        QStringLiteral("stack-color"),
        QStringLiteral("stack-collapsed"),
        QStringLiteral("bottom-strip"),
    };
    return names;
}

CLIResult<VerbJSON> focus(const CLIArguments& arguments, const CLIContext& context) {
    const CLIResult<VaultEntry> entry = resolvedNote(arguments, QStringLiteral("focus <note>"));
    if (!entry)
        return entry.error();
    const QString& filename = entry->note.filename;
    QUrlQuery query;
    // Only the last extension is cut: "v1.2.md" is sent as "v1.2".
    query.addQueryItem(QStringLiteral("note"), filename.left(filename.lastIndexOf(u'.')));
    QUrl url(QStringLiteral("pinwhistle://open"));
    url.setQuery(query);
    return send(url.toString(QUrl::FullyEncoded), context);
}

CLIResult<VerbJSON> arrange(const CLIArguments& arguments, const CLIContext& context) {
    // The emptiness test must come first, as front() needs an element.
    if (arguments.positional.isEmpty() || !arrangements().contains(arguments.positional.front()))
        return CLIError::usage(QLatin1String("arrange <") + arrangements().join(u'|') +
                               QLatin1Char('>'));
    // The word is one of the fixed names here, so it goes into the URL without encoding.
    return send(QLatin1String("pinwhistle://") + arguments.positional.front(), context);
}

CLIResult<VerbJSON> send(const QString& url, const CLIContext& context) {
    const AppLink& app = context.app;
    // Each callback is tested before it is called; an unset one counts as not running.
    const std::optional<QString> location =
        app.isRunning && app.isRunning() && app.location ? app.location() : std::nullopt;
    if (!location)
        return CLIError::appNotRunning(QStringLiteral("Pinwhistle is not running"));
    const AppLink::Sent sent = app.open(url, std::chrono::seconds(5));
    if (!sent.error.isEmpty())
        return CLIError::appNotRunning(QLatin1String("could not reach Pinwhistle: ") + sent.error);
    return VerbJSON{url, *location};
}

} // namespace CLICommands
