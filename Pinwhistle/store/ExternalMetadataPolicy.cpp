/*
 * Merges by starting from the live attributes and overwriting each listed field that still equals
 * its last saved value with the one on disk. A last step adjusts the position when the merged
 * height differs from the live one.
 */
#include "store/ExternalMetadataPolicy.h"

namespace ExternalMetadataPolicy {
namespace {

template<typename T>
void takeDiskUnlessChanged(T NoteAttributes::*field, NoteAttributes& merged,
                           const NoteAttributes& disk, const NoteAttributes& lastSaved,
                           const NoteAttributes& live) {
    if (live.*field == lastSaved.*field)
        merged.*field = disk.*field;
}

} // namespace

NoteAttributes merge(const NoteAttributes& disk, const NoteAttributes& lastSaved,
                     const NoteAttributes& live) {
    NoteAttributes merged = live;
    // Each attribute needs its own line; one left out would keep the live value even when only the
    // disk changed it.
    takeDiskUnlessChanged(&NoteAttributes::color, merged, disk, lastSaved, live);
    takeDiskUnlessChanged(&NoteAttributes::isPinned, merged, disk, lastSaved, live);
    takeDiskUnlessChanged(&NoteAttributes::opacity, merged, disk, lastSaved, live);
    takeDiskUnlessChanged(&NoteAttributes::showOnAllSpaces, merged, disk, lastSaved, live);
    takeDiskUnlessChanged(&NoteAttributes::reminderDate, merged, disk, lastSaved, live);
    takeDiskUnlessChanged(&NoteAttributes::position, merged, disk, lastSaved, live);
    takeDiskUnlessChanged(&NoteAttributes::size, merged, disk, lastSaved, live);
    takeDiskUnlessChanged(&NoteAttributes::isCollapsed, merged, disk, lastSaved, live);

    if (merged.size && live.size && *merged.size != *live.size &&
        disk.position == lastSaved.position && live.position) {
        const NotePoint p = *live.position;
        // With y 100 and height 200 the top edge is at 300; a merged height of 260 gives y 40, so
        // the top stays at 300.
        merged.position = NotePoint{p.x, p.y + live.size->height - merged.size->height};
    }
    return merged;
}

} // namespace ExternalMetadataPolicy
