#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// What the command line reaches besides the vault: the running app, met over the session bus
// without ever starting it, and standard input. A real run uses the system's; tests give
// their own.
struct AppLink {
    // An answer that did not come in time is no failure: the URL went out all the same.
    struct Sent {
        QString error; // set when the app could not be reached
    };

    std::function<bool()> isRunning;
    // Where the running app's executable lies; nothing when no app runs or it cannot be told.
    std::function<std::optional<QString>()> location;
    std::function<Sent(const QString& url, std::chrono::milliseconds timeout)> open;

    static AppLink system();
};

// Standard input read to its end.
QByteArray readStandardInput();
