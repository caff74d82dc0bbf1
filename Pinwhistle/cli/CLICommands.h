#pragma once

#include "cli/CLIArguments.h"
#include "cli/CLIError.h"
#include "cli/CLIMain.h"
#include "cli/CLIScreens.h"
#include "cli/CLIVault.h"
#include "cli/JSONValue.h"
#include "cli/NoteJSON.h"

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

// The vault named by "--vault", else by the app's setting.
CLIResult<CLIVault> vault(const CLIArguments& arguments);

// The first positional word as a note word; missing or empty, the verb's usage message.
CLIResult<QString> noteWord(const CLIArguments& arguments, const QString& usage);

// The note the first positional word names in the vault: the word's usage error, then the
// vault's error, then the resolving error, in that order.
CLIResult<VaultEntry> resolvedNote(const CLIArguments& arguments, const QString& usage);

// `list` and `search` give their records as an array made while it is written: each note is
// read when its turn comes, in the order of note lists (newest first, ties in file-name order),
// so a vault of any size is never held whole. "--open" keeps only open notes, "--color" one
// colour (an unknown one is the usage error, once the folder is listed).
CLIResult<JSONValue> list(const CLIArguments& arguments, const CLIContext& context);
CLIResult<NoteJSON> show(const CLIArguments& arguments, const CLIContext& context);
CLIResult<JSONValue> search(const CLIArguments& arguments, const CLIContext& context);

} // namespace CLICommands
