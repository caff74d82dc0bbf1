#pragma once

#include "cli/CLIArguments.h"
#include "cli/CLIChangeRequest.h"
#include "cli/CLIError.h"
#include "cli/CLIMain.h"
#include "cli/CLIVault.h"
#include "cli/NoteJSON.h"

#include <map>
#include <string>

// The result of new, set, remind and close: the note as its file finally holds it, whether each
// requested field made it there, and whether the running app's write-back was seen.
struct MutationJSON {
    NoteJSON note; // without body
    std::map<std::string, bool> taken;
    bool appRunning = false;
    bool settled = true;

    JSONValue toJSON() const;
};

// The result of delete: the note as it was (with body) and where the Trash keeps it.
struct DeletedJSON {
    NoteJSON deleted;
    std::optional<QString> trashed; // left out when the Trash gave no path

    JSONValue toJSON() const;
};

// The verbs that write the vault's files themselves, whether or not the app runs.
namespace CLIMutations {

CLIResult<MutationJSON> newNote(const CLIArguments& arguments, const CLIVault& vault,
                                const MainHeight& mainHeight, const CLIContext& context);
CLIResult<MutationJSON> set(const CLIArguments& arguments, const CLIVault& vault,
                            const MainHeight& mainHeight, const CLIContext& context);
CLIResult<MutationJSON> remind(const CLIArguments& arguments, const CLIVault& vault,
                               const MainHeight& mainHeight, const CLIContext& context);
CLIResult<MutationJSON> close(const CLIArguments& arguments, const CLIVault& vault,
                              const MainHeight& mainHeight, const CLIContext& context);
CLIResult<DeletedJSON> deleteNote(const CLIArguments& arguments, const CLIVault& vault,
                                  const MainHeight& mainHeight, const CLIContext& context);

// How the dispatcher runs a changing verb: the vault first, then a display (whose height is read
// only if a frame is to be converted).
template<auto verb>
auto located(const CLIArguments& arguments, const CLIContext& context)
    -> decltype(verb(arguments, std::declval<const CLIVault&>(), MainHeight(0), context)) {
    const CLIResult<CLIVault> vault = CLIVault::locate(arguments.value(QStringLiteral("vault")));
    if (!vault)
        return vault.error();
    if (!CLIScreens::present(context.displayPresent, context.screens))
        return CLIError::usage(noDisplayMessage);
    return verb(arguments, *vault, MainHeight::whenNeeded(context.screens), context);
}

} // namespace CLIMutations
