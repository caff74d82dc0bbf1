/*
 * Sorts the words in one left-to-right pass into verb, plain words and options, then answers
 * lookups from the resulting map. Nothing is rejected here.
 */
#include "cli/CLIArguments.h"

CLIArguments::CLIArguments(const QStringList& words, const std::set<QString>& booleanFlags) {
    const QLatin1String dashes("--");
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (!word.startsWith(dashes)) {
            if (!command)
                command = word;
            else
                positional.append(word);
            continue;
        }
        const QString body = word.mid(2);
        QString name;
        QString text;
        // The first equals sign splits, so --title=a=b gives the text a=b. This form comes first,
        // even for a boolean flag.
        if (const qsizetype equals = body.indexOf(QLatin1Char('=')); equals >= 0) {
            name = body.left(equals);
            text = body.mid(equals + 1);
        } else if (body.startsWith(QLatin1String("no-"))) {
            // Decided before the boolean test, for every name, known or not.
            name = body.mid(3);
            text = QStringLiteral("false");
        } else if (booleanFlags.count(body)) {
            name = body;
            text = QStringLiteral("true");
        } else if (i + 1 < words.size() && !words[i + 1].startsWith(dashes)) {
            name = body;
            // Taking the next word here keeps it from being read as a plain word. A value that
            // itself starts with two dashes needs the = form.
            text = words[++i];
        } else {
            name = body;
        }
        // A repeated option keeps its last text; one without a value stores an empty text, for
        // which boolean() gives nothing.
        options[name] = text;
    }
}

std::optional<QString> CLIArguments::value(const QString& name) const {
    const auto it = options.find(name);
    if (it == options.end())
        return std::nullopt;
    return it->second;
}

std::optional<bool> CLIArguments::boolean(const QString& name) const {
    const auto it = options.find(name);
    if (it == options.end())
        return std::nullopt;
    if (it->second == QLatin1String("true"))
        return true;
    if (it->second == QLatin1String("false"))
        return false;
    return std::nullopt;
}
