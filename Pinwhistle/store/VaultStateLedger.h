#pragma once

#include "platform/FileSystem.h"

#include <QHash>
#include <QString>

// What the application last saw of each note file, from its own reads and its own writes:
// file name (with ".md") → the file's stamp (its content-modification date together with its
// size and inode). A file whose stamp still matches was not changed by anyone else since.
struct VaultStateLedger {
    QHash<QString, FileStamp> known;

    friend bool operator==(const VaultStateLedger&, const VaultStateLedger&) = default;
};
