#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>

// The parsed command line: one verb, its later plain words and its options. Every input parses;
// malformed options surface later as unknown options or invalid values.
struct CLIArguments {
    CLIArguments() = default;
    // `words` excludes the program path; `booleanFlags` are the options that never take a value.
    CLIArguments(const QStringList& words, const std::set<QString>& booleanFlags);

    std::optional<QString> command;
    QStringList positional;
    // Option name (without "--") to its text; the boolean and "--no-" forms store "true" and
    // "false". Sorted, so the smallest unknown name is the first one met.
    std::map<QString, QString> options;

    bool has(const QString& name) const { return options.count(name) != 0; }
    std::optional<QString> value(const QString& name) const;
    // True for the text "true", false for "false", nothing for any other text or no option.
    std::optional<bool> boolean(const QString& name) const;
};
