#pragma once

#include "cli/JSONValue.h"
#include "cli/NoteJSON.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

// The one error of the command line. The first six kinds are the reported cases, whose position
// plus one is the exit code; `failure` is any other failure (a folder that cannot be listed, a
// file that cannot be written, a document that cannot be encoded), reported with code 1 and the
// failure's own description.
struct CLIError {
    enum class Kind { usage, notFound, ambiguous, noVault, appNotRunning, conflict, failure };

    Kind kind = Kind::usage;
    QString message;
    QStringList candidates;          // ambiguous only
    std::optional<NoteJSON> current; // conflict only, when the conflict carries a record

    static CLIError usage(QString message) { return {Kind::usage, std::move(message), {}, {}}; }
    static CLIError notFound(QString message) {
        return {Kind::notFound, std::move(message), {}, {}};
    }
    static CLIError ambiguous(QString message, QStringList candidates) {
        return {Kind::ambiguous, std::move(message), std::move(candidates), {}};
    }
    static CLIError noVault(QString message) { return {Kind::noVault, std::move(message), {}, {}}; }
    static CLIError appNotRunning(QString message) {
        return {Kind::appNotRunning, std::move(message), {}, {}};
    }
    static CLIError conflict(QString message, std::optional<NoteJSON> current = std::nullopt) {
        return {Kind::conflict, std::move(message), {}, std::move(current)};
    }
    static CLIError failure(QString description) {
        return {Kind::failure, std::move(description), {}, {}};
    }

    int exitCode() const;

    // The error record: `code`, `error`, and `candidates` or `current` only where they belong.
    JSONValue toJSON() const;
};

// A verb's value or the error that stopped it.
template<class T> class CLIResult {
public:
    CLIResult(T value)
        : m_state(std::move(value)) {}
    CLIResult(CLIError error)
        : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

    const CLIError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, CLIError> m_state;
};
