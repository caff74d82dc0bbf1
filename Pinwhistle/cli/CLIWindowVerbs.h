#pragma once

#include "cli/CLIArguments.h"
#include "cli/CLIError.h"
#include "cli/CLIMain.h"
#include "cli/JSONValue.h"

#include <QString>
#include <QStringList>

// The verbs that only the running app can carry out: the command line hands it a "pinwhistle:"
// URL and reports what it sent. It never learns whether the app acted.
namespace CLICommands {

struct VerbJSON {
    QString sent; // the URL as sent
    QString app;  // the running app's executable

    JSONValue toJSON() const;
};

// The layouts `arrange` takes, in the order its usage lists them.
const QStringList& arrangements();

CLIResult<VerbJSON> focus(const CLIArguments& arguments, const CLIContext& context);
CLIResult<VerbJSON> arrange(const CLIArguments& arguments, const CLIContext& context);

// Hands the URL to the running app without activating it and waits at most 5 s for the
// answer; no answer in that time is no failure.
CLIResult<VerbJSON> send(const QString& url, const CLIContext& context);

} // namespace CLICommands
