/*
 * Turns an error into what the caller of the program sees: an exit code and a JSON record that
 * repeats the code.
 */
#include "cli/CLIError.h"

int CLIError::exitCode() const {
    switch (kind) {
    case Kind::usage:
        return 1;
    case Kind::notFound:
        return 2;
    case Kind::ambiguous:
        return 3;
    case Kind::noVault:
        return 4;
    case Kind::appNotRunning:
        return 5;
    case Kind::conflict:
        return 6;
    case Kind::failure:
        return 1;
    }
    // The switch names each kind, so only a value outside the enum gets here.
    return 1;
}

JSONValue CLIError::toJSON() const {
    JSONValue::Object record{{"code", exitCode()}, {"error", message}};
    if (kind == Kind::ambiguous) {
        JSONValue::Array names;
        for (const QString& name : candidates)
            names.emplace_back(name);
        record.emplace_back("candidates", std::move(names));
    }
    // A conflict made without a record leaves the `current` key out.
    if (kind == Kind::conflict && current)
        record.emplace_back("current", current->toJSON());
    return record;
}
