#pragma once

#include "platform/NotificationCenter.h"
#include "store/Note.h"
#include "store/VaultSync.h"

#include <QRectF>
#include <QString>

#include <optional>

class StickyPanel;
class StickyWindowManager;

// What other programs write into the note files while the app runs, brought into the open
// windows: a note that became open gets a window that fades in without taking the keyboard,
// one that became closed or was removed loses its window, and an open note takes over the new
// text and window attributes field by field, unless the window changed the same thing since
// its last save. A window whose text has unsaved changes never loses them. The window manager
// owns one and forwards its operations to it. Main thread only.
class ExternalVaultEdits {
public:
    explicit ExternalVaultEdits(StickyWindowManager& manager);

    static constexpr double arrivalFadeSeconds = 0.24;
    static constexpr double frameFromDiskSeconds = 0.2;

    // The store's notification: added, then modified, then removed.
    void applyExternalVaultChanges(const Notification& notification);
    void adoptExternalMetadata(const QString& noteId, const Note& disk, const Note& lastSaved);
    // Moves the panel to the frame (a glide, at once with Reduce Motion) and saves once at
    // the end.
    void animateFrameFromDisk(StickyPanel& panel, const QString& noteId, const QRectF& target);
    void fadeInArrival(StickyPanel& panel);

    // The size a frame from disk gives a window (a collapsed one: the size it expands to): at
    // least 150 by 100, at most the screens together. Another program may write any number.
    static QSizeF usableSize(const QSizeF& size, const std::optional<QRectF>& screensBounds);

private:
    void showArrived(const Note& note);
    void keepOutsideBodyAside(const VaultSync::ModifiedNote& entry);
    void closeClosedOutside(const QString& id, const VaultSync::ModifiedNote& entry);

    StickyWindowManager& m_manager;
};
