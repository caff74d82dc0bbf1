#pragma once

#include "store/NoteAttributes.h"

// The three-way rule for a note's attributes when the file changed on disk while the
// application held the note: each attribute takes the disk's value where the application has
// not changed it since its last save, and keeps the application's value where it has.
namespace ExternalMetadataPolicy {

// `disk` is the version on disk now, `lastSaved` the one the application last saved or read,
// `live` the one it holds now. When the disk resized a note it did not move, the merged
// position keeps the window's top edge (y grows upward) where the user sees it.
NoteAttributes merge(const NoteAttributes& disk, const NoteAttributes& lastSaved,
                     const NoteAttributes& live);

} // namespace ExternalMetadataPolicy
