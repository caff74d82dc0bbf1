#pragma once

#include "cli/CLIArguments.h"
#include "cli/CLIError.h"
#include "cli/CLIMain.h"
#include "cli/JSONValue.h"

#include <QString>

#include <map>
#include <set>

// The verbs of the command line and their dispatch. A verb takes the parsed words and the run's
// context and returns its record, or the error that stopped it.
namespace CLICommands {

// Options that never take a value.
const std::set<QString>& booleanFlags();
// Options every verb accepts.
const std::set<QString>& globalFlags();
// Each verb's own options, besides the global ones.
const std::map<QString, std::set<QString>>& commandFlags();

// Rejects options the verb does not take, runs the verb and returns its result as JSON.
// `arguments.command` must be present.
CLIResult<JSONValue> execute(const CLIArguments& arguments, const CLIContext& context);

} // namespace CLICommands
