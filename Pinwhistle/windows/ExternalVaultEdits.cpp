/*
 * Brings changes read from the note files into the open windows. Each modified note is judged by
 * three versions: the previous one, the fresh one on disk and the live one in the view model. Text
 * is replaced only while the window still holds the previous body, whereas attributes go through
 * ExternalMetadataPolicy one by one, whatever happened to the text. A changed frame ends in a
 * glide kept in the manager's diskFrameTweens, or, when no screen shows it, in a rescue that
 * leaves the window in place.
 */
#include "windows/ExternalVaultEdits.h"

#include "noteview/NoteViewModel.h"
#include "platform/gui/DesktopSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ExternalMetadataPolicy.h"
#include "store/NoteAttributes.h"
#include "store/VaultManager.h"
#include "store/VaultSync.h"
#include "windows/FrameGeometry.h"
#include "windows/FrameTween.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"
#include "windows/WindowAnimator.h"
#include "windows/WindowPlacement.h"

#include <QPointer>

using namespace FrameGeometry;

namespace {

void logVault(const QString& line) {
    DiagnosticLog::shared().append(line, QStringLiteral("vault"));
}

// Two missing reminders are equal, and a missing one differs from any date; the dates are only
// dereferenced once both are known to exist.
bool sameReminder(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace

ExternalVaultEdits::ExternalVaultEdits(StickyWindowManager& manager)
    : m_manager(manager) {}

// The minimum is applied after the screen limit, so it wins if the two conflict. On screens of
// 1920 by 1080 together, a stored 10 by 5000 becomes 150 by 1080.
QSizeF ExternalVaultEdits::usableSize(const QSizeF& size,
                                      const std::optional<QRectF>& screensBounds) {
    const QSizeF within = WindowPlacement::clampedToScreens(size, screensBounds);
    return QSizeF(std::max(within.width(), WindowPlacement::minimumWidth),
                  std::max(within.height(), WindowPlacement::minimumHeight));
}

// The panel exists only after the manager has shown the note, so it is looked up afterwards, and
// the fade is skipped if there is none.
void ExternalVaultEdits::showArrived(const Note& note) {
    m_manager.showWindowWithoutFocus(note);
    if (StickyPanel* panel = m_manager.panel(note.filename))
        fadeInArrival(*panel);
}

void ExternalVaultEdits::applyExternalVaultChanges(const Notification& notification) {
    // Entries of another type count as empty lists.
    const VaultSync::ExternalChanges changes = VaultSync::fromUserInfo(notification.userInfo);

    // A note that already has a panel is left alone, so a repeated notification opens no second
    // window.
    for (const Note& note : changes.added) {
        if (note.isOpen && !m_manager.panel(note.filename))
            showArrived(note);
    }

    for (const VaultSync::ModifiedNote& entry : changes.modified) {
        const QString id = entry.fresh.filename;
        // The new window is built from the fresh note, so there is nothing left to merge and the
        // loop moves on.
        if (entry.fresh.isOpen && !entry.previous.isOpen && !m_manager.panel(id)) {
            showArrived(entry.fresh);
            continue;
        }
        // Only a change from open to closed closes the window. A note that was closed in both
        // versions but has a panel goes on to the merge below.
        if (!entry.fresh.isOpen && entry.previous.isOpen && m_manager.panel(id)) {
            closeClosedOutside(id, entry);
            continue;
        }
        NoteViewModel* vm = m_manager.viewModel(id);
        if (!m_manager.panel(id) || !vm)
            continue;
        // Bodies as the files hold them: the reader drops leading line breaks.
        if (!VaultSync::sameBody(vm->content(), entry.fresh.content)) {
            // With "a" as the previous body and "b" as the fresh one, a window holding "a" takes
            // "b", with its title and modification date. A window holding "c" keeps "c", and "b"
            // is put aside. A window that already holds "b" never gets here.
            if (VaultSync::sameBody(vm->content(), entry.previous.content)) {
                vm->setContent(entry.fresh.content);
                vm->setTitle(entry.fresh.title);
                vm->setModifiedAt(entry.fresh.modifiedAt);
            } else {
                logVault(QStringLiteral("External edit to %1 not adopted — window has unsaved "
                                        "changes")
                             .arg(id));
                keepOutsideBodyAside(entry);
            }
        }
        // Runs even when the text was refused: an unsaved body does not stop a new colour or frame
        // from coming in.
        adoptExternalMetadata(id, entry.fresh, entry.previous);
    }

    for (const Note& removed : changes.removed) {
        const QString id = removed.filename;
        NoteViewModel* vm = m_manager.viewModel(id);
        if (!m_manager.panel(id) || !vm)
            continue;
        // The removed note carries the last known body. A window that differs from it holds text
        // found nowhere else, so it stays open.
        if (VaultSync::sameBody(vm->content(), removed.content)) {
            // Without its view model the closing writes nothing: the file stays deleted.
            m_manager.forgetViewModel(id);
            m_manager.closeWindow(id);
        } else {
            logVault(QStringLiteral("%1 deleted externally but window has unsaved changes — "
                                    "kept open")
                         .arg(id));
        }
    }
}

void ExternalVaultEdits::keepOutsideBodyAside(const VaultSync::ModifiedNote& entry) {
    // The window's next save replaces the file without a merge (the store has read this version
    // already): a body the other program changed goes to a conflict copy first.
    if (!VaultSync::sameBody(entry.fresh.content, entry.previous.content))
        m_manager.vaultManager().keepDiskVersionAside(entry.fresh.filename);
}

void ExternalVaultEdits::closeClosedOutside(const QString& id,
                                            const VaultSync::ModifiedNote& entry) {
    // Closing saves the window's note: it takes what the other program wrote first, so that
    // the write-back is the real window state of the new version, not the old text.
    if (NoteViewModel* vm = m_manager.viewModel(id)) {
        // The same three-way choice as for a window that stays open: take the new body, or keep
        // the live one and put the other aside. Equal bodies need neither.
        if (VaultSync::sameBody(vm->content(), entry.previous.content)) {
            vm->setContent(entry.fresh.content);
            vm->setTitle(entry.fresh.title);
            vm->setModifiedAt(entry.fresh.modifiedAt);
        } else if (!VaultSync::sameBody(vm->content(), entry.fresh.content)) {
            keepOutsideBodyAside(entry);
        }
        // The snapshot supplies the live side of the merge, so an attribute changed in the window
        // can be told from one changed on disk. This has to come before closeWindow, which saves
        // what the view model holds.
        const NoteAttributes merged = ExternalMetadataPolicy::merge(
            NoteAttributes::of(entry.fresh), NoteAttributes::of(entry.previous),
            NoteAttributes::of(vm->snapshot()));
        vm->setColor(merged.color);
        vm->setOpacity(merged.opacity);
        vm->setPinned(merged.isPinned);
        vm->setShowOnAllSpaces(merged.showOnAllSpaces);
        vm->setReminderDate(merged.reminderDate);
    }
    m_manager.closeWindow(id);
}

// Merges the attributes and applies those that differ from the live ones. When nothing differs it
// returns without saving. Otherwise the state is saved once, after the frame is settled: here
// directly, after a rescue, or at the end of the glide.
void ExternalVaultEdits::adoptExternalMetadata(const QString& id, const Note& disk,
                                               const Note& lastSaved) {
    StickyPanel* panel = m_manager.panel(id);
    NoteViewModel* vm = m_manager.viewModel(id);
    if (!panel || !vm)
        return;
    const NoteAttributes live = NoteAttributes::of(vm->snapshot());
    const NoteAttributes merged = ExternalMetadataPolicy::merge(
        NoteAttributes::of(disk), NoteAttributes::of(lastSaved), live);
    if (merged == live)
        return;

    if (merged.color != live.color)
        vm->setColor(merged.color);
    if (merged.opacity != live.opacity)
        vm->setOpacity(merged.opacity);
    // The pin lives in two places, the view model and the window's level, and both must follow.
    if (merged.isPinned != live.isPinned) {
        vm->setPinned(merged.isPinned);
        m_manager.updatePinLevel(id, merged.isPinned);
    }
    if (merged.showOnAllSpaces != live.showOnAllSpaces)
        m_manager.updateSpaceBehavior(id, merged.showOnAllSpaces);
    // A cleared reminder is posted too, with a null date, so that listeners learn of the removal
    // as well as of a new date.
    if (!sameReminder(merged.reminderDate, live.reminderDate)) {
        vm->setReminderDate(merged.reminderDate);
        m_manager.notifications().post(
            NotificationName::ReminderSet, id,
            {{QStringLiteral("date"), merged.reminderDate ? QVariant(*merged.reminderDate)
                                                          : QVariant::fromValue(nullptr)}});
    }
    // Must come before the frame is worked out: isCollapsed below has to give the new state, as it
    // decides between a full frame and a strip.
    if (merged.isCollapsed != live.isCollapsed)
        m_manager.setCollapsed(merged.isCollapsed, id);

    // A frame needs both position and size. If the live note lacks either one, a complete merged
    // frame counts as changed.
    const bool frameChanged =
        merged.position && merged.size &&
        (!live.position || !live.size || !(*merged.position == *live.position) ||
         !(*merged.size == *live.size));
    if (!frameChanged) {
        m_manager.saveWindowState(id);
        return;
    }
    const WindowPlacement::Screens screens = m_manager.placementScreens();
    const bool collapsed = m_manager.isCollapsed(id);
    const QSizeF size = usableSize(QSizeF(merged.size->width, merged.size->height), screens.bounds);
    const double x = merged.position->x;
    // A size the clamp changed keeps the top edge the merged frame has.
    const double y = merged.position->y + merged.size->height - size.height();
    QRectF target(x, y, size.width(), size.height());
    if (collapsed) {
        // A collapsed window shows only its title strip, so the stored size is kept for expanding
        // later, and the strip is put at the top edge of the full frame.
        m_manager.expandedSizes.insert(id, size);
        target = QRectF(x, y + size.height() - WindowPlacement::stripHeight, size.width(),
                        WindowPlacement::stripHeight);
    }
    // Overlap with one visible frame is enough, however small. A frame that merely touches a
    // screen's edge does not count as shown.
    for (const QRectF& visible : screens.visibleFrames) {
        if (intersects(target, visible)) {
            animateFrameFromDisk(*panel, id, target);
            return;
        }
    }
    // No screen shows the stored frame: the window stays where it is (its top-left kept) and
    // the file keeps the position the other program wrote.
    vm->setPosition(NotePoint{x, y});
    vm->setSize(NoteSize{size.width(), size.height()});
    const QRectF current = panel->frame();
    const double height = collapsed ? current.height() : size.height();
    // Only the size comes from disk here. Measuring down from the current top edge leaves the
    // top-left corner in place, so the corner remembered below is right both before and after
    // setFrame. The view model, by contrast, already holds the stored position.
    const QRectF kept(minX(current), maxY(current) - height, size.width(), height);
    m_manager.rememberRescuedTopLeft(id, topLeft(current));
    if (kept != current)
        panel->setFrame(kept);
    m_manager.saveWindowState(id);
}

// Keeps at most one glide per note. An earlier one is stopped without its completion, so only the
// last frame to arrive leads to a save.
void ExternalVaultEdits::animateFrameFromDisk(StickyPanel& panel, const QString& id,
                                              const QRectF& target) {
    auto& tweens = m_manager.diskFrameTweens;
    if (DesktopSettings::current().reduceMotion()) {
        // A glide that began before Reduce Motion was turned on would go on moving the window
        // after setFrame, so it is dropped first.
        if (const auto running = tweens.find(id); running != tweens.end()) {
            running->second->stop();
            tweens.erase(running);
        }
        panel.setFrame(target);
        m_manager.saveWindowState(id);
        return;
    }
    if (const auto running = tweens.find(id); running != tweens.end()) {
        running->second->stop();
        tweens.erase(running);
    }
    QPointer<StickyWindowManager> manager(&m_manager);
    // The tween starts from the panel's frame at this moment, so a glide that replaces another
    // goes on from where the window is. Its completion erases the map entry and with it the tween
    // itself. That works because ClockTween::complete has already moved the completion, with the
    // captured id and manager, into a local.
    auto tween = std::make_unique<FrameTween>(
        panel, target, frameFromDiskSeconds,
        [manager, id] {
            // The entry (this tween) goes first: the save must not count as a step of it.
            if (manager && manager->diskFrameTweens.erase(id) > 0)
                manager->saveWindowState(id);
        },
        m_manager.clock());
    tweens[id] = std::move(tween);
}

void ExternalVaultEdits::fadeInArrival(StickyPanel& panel) {
    if (DesktopSettings::current().reduceMotion())
        return;
    // The panel is already shown, so it is made clear before the fade starts. With Reduce Motion
    // the opacity is never touched, since nothing would bring it back up.
    panel.setWindowOpacity(0);
    m_manager.animator().fade(panel, 1, arrivalFadeSeconds, WindowCurves::easeOut);
}
