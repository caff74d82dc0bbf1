#pragma once

#include "cli/CLIArguments.h"
#include "cli/CLIError.h"
#include "cli/CLIVault.h"

#include <QString>

#include <optional>

// `--if-unchanged <modified>`: a write goes ahead only while the note's `modified` stamp is still
// the one the caller read with `show`.
namespace CLIMutations {

// Nothing when `expected` is absent or empty (no guard) or the same text as `actual`; a usage
// error when it is no internet date-time; otherwise a conflict without a record.
std::optional<CLIError> ensureUnchanged(const std::optional<QString>& expected,
                                        const QString& actual);

// The guard for a resolved note; a conflict carries the note's current record, without body.
std::optional<CLIError> guardUnchanged(const CLIArguments& arguments, const VaultEntry& entry,
                                       const MainHeight& mainHeight);

} // namespace CLIMutations
