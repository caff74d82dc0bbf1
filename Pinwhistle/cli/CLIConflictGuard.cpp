/*
 * Refuses a write when the stamp the caller read earlier no longer matches the note's present one.
 * The present record is built first, its stamp is compared as text with the option's value, and a
 * conflict takes that record along so the caller sees the state it missed.
 */
#include "cli/CLIConflictGuard.h"

#include "cli/NoteJSON.h"
#include "store/ISO8601.h"

namespace CLIMutations {

std::optional<CLIError> ensureUnchanged(const std::optional<QString>& expected,
                                        const QString& actual) {
    // An empty stamp means no guard, so this test comes before the date check.
    if (!expected || expected->isEmpty())
        return std::nullopt;
    if (!ISO8601::date(*expected))
        return CLIError::usage(QStringLiteral("--if-unchanged expects the `modified` stamp from "
                                              "`show`, e.g. 2026-09-20T18:40:11Z"));
    // Compared as text: the same instant written another way is a different stamp.
    if (*expected == actual)
        return std::nullopt;
    return CLIError::conflict(QStringLiteral("note changed since %1 (now %2); nothing was written")
                                  .arg(*expected, actual));
}

std::optional<CLIError> guardUnchanged(const CLIArguments& arguments, const VaultEntry& entry,
                                       const MainHeight& mainHeight) {
    const NoteJSON current(entry.note, entry.path, mainHeight, false);
    std::optional<CLIError> failed =
        ensureUnchanged(arguments.value(QStringLiteral("if-unchanged")), current.modified);
    // A malformed stamp is a usage error and carries no record.
    if (failed && failed->kind == CLIError::Kind::conflict)
        failed->current = current;
    return failed;
}

} // namespace CLIMutations
