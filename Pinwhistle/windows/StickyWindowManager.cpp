#include "windows/StickyWindowManager.h"

#include "noteview/NoteViewModel.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/SoundPlayer.h"
#include "platform/gui/WindowServices.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"
#include "windows/ExternalVaultEdits.h"
#include "windows/FrameGeometry.h"
#include "windows/FrameTween.h"
#include "windows/NoteDeletion.h"
#include "windows/ReminderPresentation.h"
#include "windows/SnapClickSound.h"
#include "windows/StickyPanel.h"
#include "windows/WindowAnimator.h"
#include "windows/WindowArrangements.h"
#include "windows/WindowPlacement.h"

#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

using namespace FrameGeometry;

namespace {

constexpr int focusAttemptsOfANewNote = 20;
constexpr Clock::Milliseconds focusRetryDelay{20};

// The user-perceived characters of a text.
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString windowNameOf(const NoteViewModel& vm) {
    return vm.title().isEmpty() ? Note::titleFromFilename(vm.filename()) : vm.title();
}

} // namespace

StickyWindowManager::StickyWindowManager(VaultManager& vaultManager, Services services,
                                         QObject* parent)
    : QObject(parent)
    , m_vaultManager(vaultManager)
    , m_windowServices(*services.windows)
    , m_screens(*services.screens)
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_notifications(services.notifications ? *services.notifications
                                             : NotificationCenter::defaultCenter())
    , m_viewHooks(std::move(services.viewHooks))
    , m_animator(std::make_unique<WindowAnimator>(m_clock))
    , m_clickSound(std::make_unique<SnapClickSound>(services.sounds ? *services.sounds
                                                                    : SoundPlayer::system())) {
    QPointer<StickyWindowManager> self(this);
    m_reconcileTimer = m_clock.makeTimer(
        [self] {
            if (self)
                self->reconcilePanelsWithScreenLayout();
        },
        false);
    // The screens report no beginning of a change: the first report stops the saving, and the
    // windows are put back once the reports (and the window manager's moves) have settled.
    m_screensConnection = connect(&m_screens, &DesktopScreens::screensChanged, this, [this] {
        screenLayoutWillChange();
        m_reconcileTimer->start(reconcileSettleDelay);
    });
    m_compositorConnection = connect(&m_windowServices, &WindowServices::compositorChanged, this,
                                     &StickyWindowManager::compositorChanged);
    m_observers.push_back(
        m_notifications.addObserver(closeStickyNoteNotification, [self](const Notification& n) {
            if (self && !n.object.isEmpty())
                self->closeWindow(n.object);
        }));
    m_observers.push_back(
        m_notifications.addObserver(globalSpacesBehaviorChanged, [self](const Notification&) {
            if (self)
                self->reapplyGlobalSpacesBehavior();
        }));
    m_externalEdits = std::make_unique<ExternalVaultEdits>(*this);
    m_arrangements = std::make_unique<WindowArrangements>(
        *this, [this](bool has) { emit hasPreviousArrangementChanged(has); });
    m_deletion = std::make_unique<NoteDeletion>(*this, services.sounds ? *services.sounds
                                                                       : SoundPlayer::system());
    m_presentation = std::make_unique<ReminderPresentation>(*this);
    // The store posts on the default center, at times from inside a save that still holds
    // the folder's lock: handled on the next turn, where saving again can take the lock.
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        VaultManager::externalChangesNotification, [self](const Notification& n) {
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, n] {
                    if (self)
                        self->applyExternalVaultChanges(n);
                },
                Qt::QueuedConnection);
        }));
}

StickyWindowManager::~StickyWindowManager() {
    m_observers.clear();
    for (auto& [id, window] : m_windows) {
        if (window.panel) {
            window.panel->setDelegate(nullptr);
            delete window.panel.data();
        }
        delete window.viewModel;
    }
    m_windows.clear();
}

// ---- Reading ----

StickyPanel* StickyWindowManager::panel(const QString& noteId) const {
    const auto it = m_windows.find(noteId);
    return it == m_windows.end() ? nullptr : it->second.panel.data();
}

NoteViewModel* StickyWindowManager::viewModel(const QString& noteId) const {
    const auto it = m_windows.find(noteId);
    return it == m_windows.end() ? nullptr : it->second.viewModel;
}

QHash<QString, NoteViewModel*> StickyWindowManager::noteViewModels() const {
    QHash<QString, NoteViewModel*> models;
    for (const auto& [id, window] : m_windows) {
        if (window.viewModel)
            models.insert(id, window.viewModel);
    }
    return models;
}

QList<QString> StickyWindowManager::noteIds() const {
    QList<QString> ids;
    for (const auto& entry : m_windows)
        ids.append(entry.first);
    return ids;
}

std::optional<Note> StickyWindowManager::liveNote(const QString& noteId) const {
    const NoteViewModel* vm = viewModel(noteId);
    if (!vm || !panel(noteId))
        return std::nullopt;
    return vm->snapshot();
}

bool StickyWindowManager::isSearchActive() const {
    return StickyPanel::isSearchActive();
}

std::optional<QString> StickyWindowManager::activeNoteId() const {
    QList<QWindow*> shown;
    QHash<QWindow*, QString> idOf;
    for (const auto& [id, window] : m_windows) {
        if (!window.panel)
            continue;
        if (window.panel->isKey())
            return id;
        if (window.panel->isVisible()) {
            QWindow* handle = window.panel->windowHandle();
            shown.append(handle);
            idOf.insert(handle, id);
        }
    }
    for (QWindow* window : m_windowServices.frontToBack(shown)) {
        if (idOf.contains(window))
            return idOf.value(window);
    }
    return std::nullopt;
}

std::vector<QString> StickyWindowManager::sortedNoteIds() const {
    std::vector<std::pair<QString, QPointF>> origins;
    for (const auto& [id, window] : m_windows)
        origins.emplace_back(id, window.panel ? window.panel->frame().topLeft() : QPointF());
    return WindowPlacement::readingOrder(origins);
}

QPointF StickyWindowManager::cascadedOriginAvoidingOverlap(const QPointF& near, const QSizeF& size,
                                                           const QRectF& within) const {
    std::vector<QPointF> occupied;
    for (const auto& [id, window] : m_windows) {
        if (window.panel && window.panel->isVisible())
            occupied.push_back(window.panel->frame().topLeft());
    }
    return WindowPlacement::cascadedOrigin(near, size, within, occupied);
}

// ---- Levels and Spaces ----

bool StickyWindowManager::levelIsFloating(bool isPinned) const {
    return m_isFloatingOnTop || isPinned;
}

bool StickyWindowManager::joinsAllSpaces(bool showOnAllSpaces) {
    return AppSettings::boolDefaultingTrue(SettingsKey::defaultAllSpaces) || showOnAllSpaces;
}

void StickyWindowManager::applySpacesAndLevel(StickyPanel& panel, const Note& note) {
    QWindow* window = WindowServices::windowOf(&panel);
    m_windowServices.setOnAllDesktops(window, joinsAllSpaces(note.showOnAllSpaces));
    m_windowServices.setAbove(window, levelIsFloating(note.isPinned));
}

void StickyWindowManager::updatePinLevel(const QString& noteId, bool isPinned) {
    if (StickyPanel* p = panel(noteId))
        m_windowServices.setAbove(WindowServices::windowOf(p), levelIsFloating(isPinned));
}

void StickyWindowManager::updateSpaceBehavior(const QString& noteId, bool allSpaces) {
    StickyPanel* p = panel(noteId);
    NoteViewModel* vm = viewModel(noteId);
    if (!p || !vm)
        return;
    vm->setShowOnAllSpaces(allSpaces);
    m_vaultManager.saveNote(vm->snapshot());
    applySpacesAndLevel(*p, vm->snapshot());
}

void StickyWindowManager::reapplyGlobalSpacesBehavior() {
    for (const auto& [id, window] : m_windows) {
        if (window.panel && window.viewModel)
            applySpacesAndLevel(*window.panel, window.viewModel->snapshot());
    }
}

void StickyWindowManager::adjustOpacity(const QString& noteId, double delta) {
    NoteViewModel* vm = viewModel(noteId);
    if (!vm)
        return;
    vm->setOpacity(
        std::max(Note::minimumOpacity, std::min(Note::maximumOpacity, vm->opacity() + delta)));
    m_vaultManager.saveNote(vm->snapshot());
}

QTextEdit* StickyWindowManager::findTextView(QWidget* view) {
    return StickyPanel::findTextView(view);
}

// ---- Showing ----

void StickyWindowManager::showWindow(const Note& note, std::optional<int> scrollToLine,
                                     std::optional<QString> query) {
    if (m_notesHidden)
        showAllNotes();
    const QString id = note.filename;
    const auto it = m_windows.find(id);
    if (it == m_windows.end() || !it->second.panel) {
        createPanel(note, scrollToLine, query, true);
        return;
    }
    StickyPanel& p = *it->second.panel;
    // The given note changes nothing of a shown one: its view model is the truth.
    const Note live = it->second.viewModel ? it->second.viewModel->snapshot() : note;
    bringForward(p, live);
    if (isCollapsed(id)) {
        if (NoteViewModel* vm = it->second.viewModel)
            vm->setCollapsed(false);
        setCollapsed(false, id);
        if (scrollToLine) {
            QPointer<StickyWindowManager> self(this);
            m_clock.singleShot(this, Clock::Milliseconds(0), [self, id, scrollToLine, query] {
                if (self)
                    self->scrollNoteToLine(id, *scrollToLine, query);
            });
        }
    } else if (scrollToLine) {
        scrollNoteToLine(id, *scrollToLine, query);
    }
}

void StickyWindowManager::bringForward(StickyPanel& panel, const Note& live) {
    QWindow* window = WindowServices::windowOf(&panel);
    if (!AppSettings::boolDefaultingTrue(SettingsKey::defaultAllSpaces) && !live.showOnAllSpaces &&
        !m_windowServices.isOnActiveDesktop(window))
        m_windowServices.moveToCurrentDesktop(window);
    panel.makeKeyAndOrderFront();
}

void StickyWindowManager::showWindowWithoutFocus(const Note& note) {
    if (StickyPanel* p = panel(note.filename)) {
        m_windowServices.showWithoutActivating(WindowServices::windowOf(p));
        return;
    }
    createPanel(note, std::nullopt, std::nullopt, false);
}

void StickyWindowManager::createPanel(const Note& note, std::optional<int> scrollToLine,
                                      std::optional<QString> query, bool takingFocus) {
    const QString id = note.filename;
    auto* p = new StickyPanel(
        {&m_windowServices, &m_screens, &m_clock, &m_notifications, m_clickSound.get()});
    p->noteId = id;
    p->manager = this;
    p->setAccessibleName(QStringLiteral("Sticky note: ") + note.title);
    p->setWindowTitle(note.title);
    applySpacesAndLevel(*p, note);

    // Where it goes; placing it saves nothing (it has no delegate yet).
    const WindowPlacement::Screens screens = placementScreens();
    std::vector<QPointF> occupied;
    for (const auto& [otherId, window] : m_windows) {
        if (window.panel && window.panel->isVisible())
            occupied.push_back(window.panel->frame().topLeft());
    }
    const WindowPlacement::NewPanel placed = WindowPlacement::placeNewPanel(
        note.position, note.size, note.isCollapsed,
        WindowPlacement::defaultSize(AppSettings::defaultNoteSize()), screens, occupied);
    p->setMinimumFrameSize(
        QSizeF(WindowPlacement::minimumWidth,
               note.isCollapsed ? WindowPlacement::stripHeight : WindowPlacement::minimumHeight));
    p->setResizable(!note.isCollapsed);
    p->setFrame(placed.frame);
    if (placed.rescuedTopLeft)
        m_rescuedPlacements.topLeftById.insert(id, *placed.rescuedTopLeft);

    Note open = note;
    open.isOpen = true;
    auto ref = std::make_shared<NoteIdRef>(NoteIdRef{id});
    auto* vm = new NoteViewModel(open, this);
    vm->setAlarming(alarmingNoteIds.contains(id));

    StickyNoteView::Services viewServices;
    viewServices.clock = &m_clock;
    viewServices.notifications = &m_notifications;
    viewServices.revealInFinder = [vault = &m_vaultManager](const Note& n) {
        vault->revealInFinder(n);
    };
    viewServices.hooks = m_viewHooks;
    // "Open in Default Editor" opens the file in the folder the store reads, whatever the
    // setting says since.
    viewServices.share.vaultFolder = [vault = &m_vaultManager] {
        return vault->currentVault() ? vault->currentVault()->path : QString();
    };
    QPointer<StickyWindowManager> self(this);
    auto* view =
        new StickyNoteView(*vm,
                           StickyNoteView::Callbacks::forWindow(
                               [self]() -> NoteWindowServices* { return self.data(); }, ref),
                           viewServices);
    view->setCornerRadius(StickyPanel::cornerRadius);
    p->setContent(view);
    followViewModel(*p, *vm);

    p->setDelegate(std::make_unique<StickyWindowDelegate>(ref, this));
    m_windows[id] = Window{p, vm, ref};
    m_vaultManager.saveNote(open);

    if (takingFocus)
        p->makeKeyAndOrderFront();
    else
        m_windowServices.showWithoutActivating(WindowServices::windowOf(p));
    if (scrollToLine) {
        m_clock.singleShot(this, Clock::Milliseconds(0), [self, ref, scrollToLine, query] {
            if (self)
                self->scrollNoteToLine(ref->value, *scrollToLine, query);
        });
    }
    if (placed.expandedSize)
        expandedSizes.insert(id, *placed.expandedSize);
}

void StickyWindowManager::followViewModel(StickyPanel& panel, NoteViewModel& vm) {
    QPointer<StickyPanel> p(&panel);
    const auto name = [p, &vm] {
        if (!p)
            return;
        const QString title = windowNameOf(vm);
        p->setWindowTitle(title);
        p->setAccessibleName(QStringLiteral("Sticky note: ") + title);
    };
    connect(&vm, &NoteViewModel::titleChanged, &panel, name);
    connect(&vm, &NoteViewModel::filenameChanged, &panel, name);
}

void StickyWindowManager::focusEditor(const QString& noteId, int attemptsLeft) {
    StickyPanel* p = panel(noteId);
    if (!p)
        return;
    if (attemptsLeft == focusAttemptsOfANewNote)
        p->makeKeyAndOrderFront();
    if (QTextEdit* text = findTextView(p->content())) {
        if (!p->isKey())
            p->makeKeyAndOrderFront();
        text->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor = text->textCursor();
        cursor.movePosition(QTextCursor::End);
        text->setTextCursor(cursor);
        return;
    }
    if (attemptsLeft > 0) {
        QPointer<StickyWindowManager> self(this);
        m_clock.singleShot(this, focusRetryDelay, [self, noteId, attemptsLeft] {
            if (self)
                self->focusEditor(noteId, attemptsLeft - 1);
        });
        return;
    }
    DiagnosticLog::shared().append(
        QStringLiteral("New note: editor never appeared, caret not placed"),
        QStringLiteral("window"));
}

void StickyWindowManager::restoreSession() {
    // Each show saves its note, which the store puts back into its list: walk a copy.
    const QList<Note> notes = m_vaultManager.notes();
    for (const Note& note : notes) {
        if (note.isOpen)
            showWindow(note);
    }
}

// ---- Frames ----

WindowPlacement::Screens StickyWindowManager::placementScreens() const {
    WindowPlacement::Screens screens;
    for (const ScreenGeometry::Screen& screen : m_screens.screens()) {
        screens.visibleFrames.push_back(m_screens.toWindowSystem(screen.visible));
        const QRectF frame = m_screens.toWindowSystem(screen.frame);
        screens.bounds = screens.bounds ? screens.bounds->united(frame) : frame;
    }
    if (const auto main = m_screens.mainScreen())
        screens.mainVisible = m_screens.toWindowSystem(main->visible);
    return screens;
}

void StickyWindowManager::forgetViewModel(const QString& noteId) {
    const auto it = m_windows.find(noteId);
    if (it == m_windows.end() || !it->second.viewModel)
        return;
    it->second.viewModel->deleteLater();
    it->second.viewModel = nullptr;
}

void StickyWindowManager::rememberRescuedTopLeft(const QString& noteId, const QPointF& topLeft) {
    m_rescuedPlacements.topLeftById.insert(noteId, topLeft);
}

bool StickyWindowManager::isAnimatingFrame(const QString& noteId) const {
    return isAnimatingFrameFromDisk(noteId) || m_arrangements->isMoving(noteId);
}

// ---- Arrangements ----

void StickyWindowManager::tidyUp() {
    m_arrangements->tidyUp();
}

void StickyWindowManager::arrangeSidebar(bool startFromRight) {
    m_arrangements->arrangeSidebar(startFromRight);
}

void StickyWindowManager::bottomStrip() {
    m_arrangements->bottomStrip();
}

void StickyWindowManager::stackByColor() {
    m_arrangements->stackByColor();
}

void StickyWindowManager::stackCollapsed() {
    m_arrangements->stackCollapsed();
}

void StickyWindowManager::restorePreviousArrangement() {
    m_arrangements->restorePreviousArrangement();
}

bool StickyWindowManager::hasPreviousArrangement() const {
    return m_arrangements->hasPreviousArrangement();
}

void StickyWindowManager::setFrameKeepingTop(StickyPanel& p, const QSizeF& size, bool animated) {
    m_arrangements->setFrameKeepingTop(p, size, animated);
}

// ---- Frames from disk ----

void StickyWindowManager::applyExternalVaultChanges(const Notification& notification) {
    m_externalEdits->applyExternalVaultChanges(notification);
}

void StickyWindowManager::adoptExternalMetadata(const QString& noteId, const Note& disk,
                                                const Note& lastSaved) {
    m_externalEdits->adoptExternalMetadata(noteId, disk, lastSaved);
}

void StickyWindowManager::animateFrameFromDisk(StickyPanel& p, const QString& noteId,
                                               const QRectF& target) {
    m_externalEdits->animateFrameFromDisk(p, noteId, target);
}

void StickyWindowManager::fadeInArrival(StickyPanel& p) {
    m_externalEdits->fadeInArrival(p);
}

QRectF StickyWindowManager::storedFrame(const QString& noteId, const StickyPanel& p) const {
    const QRectF frame = p.frame();
    const auto expanded = expandedSizes.constFind(noteId);
    if (expanded == expandedSizes.cend())
        return frame;
    return QRectF(minX(frame), maxY(frame) - expanded->height(), expanded->width(),
                  expanded->height());
}

namespace {

// The position and size a frame save writes for a panel: the expanded frame of a collapsed
// one; and while the panel sits where it was put in place of a position no screen showed, the
// file's position (with its top edge kept through a change of height).
struct StoredFrame {
    std::optional<NotePoint> position;
    NoteSize size;
};

StoredFrame frameToStore(const QRectF& panelFrame, const std::optional<QSizeF>& expanded,
                         bool keepsFilePosition, const NoteViewModel& vm) {
    const QSizeF size = expanded.value_or(panelFrame.size());
    StoredFrame stored{vm.position(), NoteSize{size.width(), size.height()}};
    if (keepsFilePosition) {
        if (vm.position() && vm.size())
            stored.position =
                NotePoint{vm.position()->x, vm.position()->y + vm.size()->height - size.height()};
    } else if (expanded) {
        stored.position = NotePoint{minX(panelFrame), maxY(panelFrame) - size.height()};
    } else {
        stored.position = NotePoint{panelFrame.x(), panelFrame.y()};
    }
    return stored;
}

} // namespace

void StickyWindowManager::saveWindowState(const QString& noteId) {
    // A window on its way to the Trash writes nothing: its file may be there already.
    if (m_isRescuingOrphanedNotes || m_deletion->isDeleting(noteId))
        return;
    StickyPanel* p = panel(noteId);
    NoteViewModel* vm = viewModel(noteId);
    if (!p || !vm)
        return;
    const auto expanded = expandedSizes.constFind(noteId);
    const bool collapsed = expanded != expandedSizes.cend();
    vm->setCollapsed(collapsed);
    const QRectF frame = p->frame();
    const StoredFrame stored =
        frameToStore(frame, collapsed ? std::optional<QSizeF>(*expanded) : std::nullopt,
                     m_rescuedPlacements.keepsFilePosition(noteId, frame), *vm);
    vm->setPosition(stored.position);
    vm->setSize(stored.size);
    m_vaultManager.saveNote(vm->snapshot());
}

void StickyWindowManager::onSave(const QString& noteId, const Note& n) {
    StickyPanel* p = panel(noteId);
    // A window on its way to the Trash writes nothing: its file may be there already.
    if (!p || m_deletion->isDeleting(noteId))
        return;
    Note note = n;
    if (n.filename != noteId) {
        // A save that raced a rename goes to the new file name.
        note = n.with(noteId);
        note.modifiedAt = m_clock.now();
    }
    NoteViewModel* vm = viewModel(noteId);
    const QRectF frame = p->frame();
    if (m_isRescuingOrphanedNotes && vm) {
        note.position = vm->position() ? vm->position()
                                       : std::optional<NotePoint>(NotePoint{frame.x(), frame.y()});
        note.size = vm->size() ? vm->size()
                               : std::optional<NoteSize>(NoteSize{frame.width(), frame.height()});
    } else if (vm) {
        // As a frame save stores it: a collapsed note keeps its expanded frame in the file.
        const auto expanded = expandedSizes.constFind(noteId);
        const StoredFrame stored = frameToStore(
            frame,
            expanded != expandedSizes.cend() ? std::optional<QSizeF>(*expanded) : std::nullopt,
            m_rescuedPlacements.keepsFilePosition(noteId, frame), *vm);
        note.position = stored.position;
        note.size = stored.size;
    } else {
        note.position = NotePoint{frame.x(), frame.y()};
        note.size = NoteSize{frame.width(), frame.height()};
    }
    note.isOpen = true;
    if (vm) {
        note.content = vm->content();
        note.title = vm->title();
        note.color = vm->color();
        note.opacity = vm->opacity();
        note.isPinned = vm->isPinned();
        note.isCollapsed = vm->isCollapsed();
        note.showOnAllSpaces = vm->showOnAllSpaces();
        note.reminderDate = vm->reminderDate();
        vm->apply(note);
    }
    m_vaultManager.saveNote(note);
}

// ---- Closing ----

void StickyWindowManager::discard(Window window) {
    // Never inside a callback of the view: the panel (with the view in it) goes on a later
    // turn, its view model after it.
    if (window.panel) {
        window.panel->setDelegate(nullptr);
        window.panel->hide();
        window.panel->deleteLater();
    }
    if (window.viewModel)
        window.viewModel->deleteLater();
}

void StickyWindowManager::closeWindow(const QString& noteId) {
    const auto it = m_windows.find(noteId);
    if (it == m_windows.end())
        return;
    if (it->second.viewModel && it->second.panel) {
        Note note = it->second.viewModel->snapshot();
        const QRectF frame = storedFrame(noteId, *it->second.panel);
        expandedSizes.remove(noteId);
        note.position = NotePoint{frame.x(), frame.y()};
        note.size = NoteSize{frame.width(), frame.height()};
        note.isOpen = false;
        note.isCollapsed = false;
        m_vaultManager.saveNote(note);
    }
    const bool wasAlarming = alarmingNoteIds.contains(noteId);
    releaseNoteState(noteId);
    Window window = std::move(it->second);
    m_windows.erase(it);
    discard(std::move(window));
    if (wasAlarming)
        m_notifications.post(NotificationName::ReminderDismissed, noteId);
}

void StickyWindowManager::releaseNoteState(const QString& noteId) {
    if (const auto tween = diskFrameTweens.find(noteId); tween != diskFrameTweens.end()) {
        tween->second->stop();
        diskFrameTweens.erase(tween);
    }
    m_arrangements->forget(noteId);
    m_presentation->release(noteId);
    alarmingNoteIds.remove(noteId);
    if (NoteViewModel* vm = viewModel(noteId))
        vm->setAlarming(false);
    expandedSizes.remove(noteId);
    m_rescuedPlacements.forget(noteId);
    StickyPanelDots::dotsRectByNoteId.remove(noteId);
}

QList<Note> StickyWindowManager::closeAllWindows(bool forTermination) {
    DiagnosticLog::shared().append(
        QStringLiteral("closeAllWindows(forTermination: %1) — %2 window(s)")
            .arg(forTermination ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(m_windows.size()),
        QStringLiteral("save"));
    QList<Note> unsaved;
    for (const auto& [id, window] : m_windows) {
        if (!window.panel || !window.viewModel)
            continue;
        Note note = window.viewModel->snapshot();
        const QRectF frame = storedFrame(id, *window.panel);
        note.position = NotePoint{frame.x(), frame.y()};
        note.size = NoteSize{frame.width(), frame.height()};
        note.isOpen = forTermination;
        note.isCollapsed = forTermination && isCollapsed(id);
        const bool saved = m_vaultManager.saveNote(note);
        DiagnosticLog::shared().append(
            QStringLiteral("%1 %2 (%3 chars)")
                .arg(saved ? QStringLiteral("saved") : QStringLiteral("NOT saved"), id)
                .arg(characterCount(note.content)),
            QStringLiteral("save"));
        if (!saved)
            unsaved << note;
    }
    std::map<QString, Window> windows = std::move(m_windows);
    m_windows.clear();
    for (auto& [id, window] : windows)
        discard(std::move(window));
    return unsaved;
}

// ---- Renames ----

std::optional<Note> StickyWindowManager::onRename(const QString& noteId, const QString& newName) {
    const auto it = m_windows.find(noteId);
    if (it == m_windows.end() || !it->second.viewModel)
        return std::nullopt;
    const std::optional<Note> renamed =
        m_vaultManager.renameNote(it->second.viewModel->snapshot(), newName);
    if (!renamed)
        return std::nullopt;
    const QString newId = renamed->filename;
    Window window = std::move(it->second);
    m_windows.erase(it);
    if (expandedSizes.contains(noteId))
        expandedSizes.insert(newId, expandedSizes.take(noteId));
    window.viewModel->apply(*renamed);
    if (window.panel)
        window.panel->noteId = newId;
    std::shared_ptr<NoteIdRef> ref = window.id;
    m_windows[newId] = std::move(window);
    rekeyNoteState(noteId, newId);
    ref->value = newId;
    return renamed;
}

void StickyWindowManager::rekeyNoteState(const QString& from, const QString& to) {
    if (from == to)
        return;
    if (alarmingNoteIds.remove(from))
        alarmingNoteIds.insert(to);
    m_rescuedPlacements.rekey(from, to);
    m_arrangements->rekey(from, to);
    m_presentation->rekey(from, to);
    if (StickyPanelDots::dotsRectByNoteId.contains(from))
        StickyPanelDots::dotsRectByNoteId.insert(to, StickyPanelDots::dotsRectByNoteId.take(from));
}

// ---- Hooks of other window operations ----

void StickyWindowManager::deleteNote(const Note& note) {
    m_deletion->deleteNote(note);
}

// ---- Reminders ----

void StickyWindowManager::raiseForReminder(const Note& note) {
    m_presentation->raiseForReminder(note);
}

void StickyWindowManager::restoreAfterReminder(const QString& noteId) {
    m_presentation->restoreAfterReminder(noteId);
}

void StickyWindowManager::flashFocus(const QString& noteId) {
    m_presentation->flashFocus(noteId);
}

void StickyWindowManager::flashFocusOnFrontmost(const std::optional<QString>& noteId) {
    m_presentation->flashFocusOnFrontmost(noteId);
}

void StickyWindowManager::previewAlarm(std::optional<AlarmHaloStyle> style, double seconds,
                                       const std::optional<QString>& noteId) {
    m_presentation->previewAlarm(style, seconds, noteId);
}

void StickyWindowManager::tearDownReminder(const Note& note) {
    m_presentation->tearDownReminder(note);
}

void StickyWindowManager::requestUserAttention(const QString& noteId) {
    if (StickyPanel* p = panel(noteId))
        p->requestAttention();
}

// ---- The palette ----

void StickyWindowManager::setSearchActive(bool active) {
    if (StickyPanel::s_searchActive == active)
        return;
    StickyPanel::s_searchActive = active;
    for (StickyPanel* p : StickyPanel::allPanels())
        p->applySearchActive();
}

// ---- Screens ----

void StickyWindowManager::compositorChanged() {
    for (const auto& [id, window] : m_windows) {
        if (!window.panel)
            continue;
        window.panel->updateShape();
        if (QWidget* content = window.panel->content())
            content->update();
    }
}

void StickyWindowManager::screenLayoutWillChange() {
    m_isRescuingOrphanedNotes = true;
    const int generation = ++m_rescueGeneration;
    QPointer<StickyWindowManager> self(this);
    m_clock.singleShot(this, reconcileDeadline, [self, generation] {
        if (self && self->m_rescueGeneration == generation && self->m_isRescuingOrphanedNotes)
            self->reconcilePanelsWithScreenLayout();
    });
}

void StickyWindowManager::reconcilePanelsWithScreenLayout() {
    const QList<ScreenGeometry::Screen> screens = m_screens.screens();
    if (screens.isEmpty())
        return;
    const std::optional<ScreenGeometry::Screen> main = m_screens.mainScreen();
    const QRectF target = m_screens.toWindowSystem(main ? main->visible : screens.first().visible);
    std::vector<QRectF> visibleFrames;
    std::optional<QRectF> bounds;
    for (const ScreenGeometry::Screen& screen : screens) {
        visibleFrames.push_back(m_screens.toWindowSystem(screen.visible));
        const QRectF frame = m_screens.toWindowSystem(screen.frame);
        bounds = bounds ? bounds->united(frame) : frame;
    }
    m_isRescuingOrphanedNotes = true;
    m_reconcileTimer->stop();

    std::vector<WindowPlacement::ReconcileEntry> entries;
    for (const auto& [id, window] : m_windows) {
        if (!window.panel || !window.viewModel || isCollapsed(id))
            continue;
        const QRectF current = window.panel->frame();
        const NoteViewModel& vm = *window.viewModel;
        const QPointF origin =
            vm.position() ? QPointF(vm.position()->x, vm.position()->y) : current.topLeft();
        const QSizeF size =
            vm.size() ? QSizeF(vm.size()->width, vm.size()->height) : current.size();
        entries.push_back({id, QRectF(origin, size), current});
    }
    for (const WindowPlacement::ReconcileStep& step :
         WindowPlacement::reconcile(entries, visibleFrames, target, bounds)) {
        StickyPanel* p = panel(step.id);
        if (!p)
            continue;
        if (step.frame)
            p->setFrame(*step.frame);
        if (step.rescuedTopLeft)
            m_rescuedPlacements.topLeftById.insert(step.id, *step.rescuedTopLeft);
        else
            m_rescuedPlacements.forget(step.id);
    }
    // The moves just made are the rescue's own: saving resumes on the next turn.
    QPointer<StickyWindowManager> self(this);
    m_clock.singleShot(this, Clock::Milliseconds(0), [self] {
        if (self)
            self->m_isRescuingOrphanedNotes = false;
    });
}
