/*
 * Plays the part of the app's note windows for the reminder tests: calls that act on a note are
 * logged in the calls list, and most are then carried out on a real StickyNoteView in a frameless
 * panel and on the vault. Windows are kept in a map keyed by the note's filename, which also
 * serves as its id. showWindow adds an entry, onRename moves it to a new key, and closeWindow and
 * deleteNote give it up through release. Ringing and floating states live beside the map under the
 * same key, so a rename has to move them as well.
 */
#include "support/FakeNoteWindowServices.h"

#include "platform/ScreenGeometry.h"
#include "store/VaultManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// With no screen a fixed 1440 by 900 area is used. Both conversions, to and from window system
// coordinates, go through this one rectangle, so a stored frame is read back against the same
// reference it was written with.
QRectF primaryGeometry() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->geometry()) : QRectF(0, 0, 1440, 900);
}

} // namespace

FakeNoteWindowServices::FakeNoteWindowServices(VaultManager& vault, Clock& clock,
                                               NotificationCenter& center)
    : m_vault(vault)
    , m_clock(clock)
    , m_center(center) {}

FakeNoteWindowServices::~FakeNoteWindowServices() {
    // Deleting a panel deletes the view in it. The view models are still alive here, because the
    // map is destroyed only after this body ends, so no view outlives its model.
    for (auto& [id, window] : m_windows)
        delete window.panel.data();
}

void FakeNoteWindowServices::record(const QString& name, const QString& noteId, QVariant value) {
    calls.push_back({name, noteId, std::move(value)});
}

QStringList FakeNoteWindowServices::callNames() const {
    QStringList names;
    for (const Call& c : calls)
        names << c.name;
    return names;
}

int FakeNoteWindowServices::count(const QString& name) const {
    return int(std::count_if(calls.begin(), calls.end(),
                             [&name](const Call& c) { return c.name == name; }));
}

// Null both for an unknown note and for one whose panel has already been destroyed, since the
// entry can stay after the panel is gone.
QWidget* FakeNoteWindowServices::panel(const QString& noteId) const {
    const auto it = m_windows.find(noteId);
    return it == m_windows.end() ? nullptr : it->second.panel.data();
}

StickyNoteView* FakeNoteWindowServices::view(const QString& noteId) const {
    const auto it = m_windows.find(noteId);
    // The view is a child of the panel and dies with it, so the panel is checked before the view
    // is given out.
    return it == m_windows.end() || !it->second.panel ? nullptr : it->second.view;
}

NoteViewModel* FakeNoteWindowServices::viewModel(const QString& noteId) const {
    const auto it = m_windows.find(noteId);
    return it == m_windows.end() ? nullptr : it->second.viewModel.get();
}

// The shared id, not a copy: onRename changes its value in place, so a holder who took it before a
// rename sees the new id afterwards.
std::shared_ptr<NoteIdRef> FakeNoteWindowServices::idRef(const QString& noteId) const {
    const auto it = m_windows.find(noteId);
    return it == m_windows.end() ? nullptr : it->second.id;
}

QHash<QString, NoteViewModel*> FakeNoteWindowServices::noteViewModels() const {
    QHash<QString, NoteViewModel*> models;
    for (const auto& [id, window] : m_windows)
        models.insert(id, window.viewModel.get());
    return models;
}

QRectF FakeNoteWindowServices::frameOf(const QString& noteId) const {
    const QWidget* p = panel(noteId);
    return p ? ScreenGeometry::toWindowSystem(QRectF(p->geometry()), primaryGeometry()) : QRectF();
}

// The frame to save, which for a collapsed note is that of the full note. Here y is the bottom
// edge and grows upwards: a strip 22 high at y 378 has its top at 400, so with an expanded height
// of 200 the stored y is 200.
QRectF FakeNoteWindowServices::storedFrame(const Window& window) const {
    QRectF frame = frameOf(window.id->value);
    if (window.expandedSize) {
        // The strip keeps the top edge; the stored frame is the expanded one below it.
        const double top = frame.y() + frame.height();
        frame.setSize(*window.expandedSize);
        frame.moveTop(top - window.expandedSize->height());
    }
    return frame;
}

// A note without a stored size or position gets 280 by 200 at (200, 200). The result is rounded to
// whole pixels.
void FakeNoteWindowServices::placePanel(QWidget& panel, const Note& note) {
    const NoteSize size = note.size.value_or(NoteSize{280, 200});
    const NotePoint origin = note.position.value_or(NotePoint{200, 200});
    const QRectF global = ScreenGeometry::fromWindowSystem(
        QRectF(origin.x, origin.y, size.width, size.height), primaryGeometry());
    panel.setGeometry(global.toRect());
}

void FakeNoteWindowServices::showWindow(const Note& note, std::optional<int> scrollToLine,
                                        std::optional<QString> query) {
    // The line wins over the query, and with neither an empty string is logged. Neither value is
    // used further on, so the view does not scroll or search.
    record(QStringLiteral("showWindow"), note.filename,
           scrollToLine ? QVariant(*scrollToLine) : QVariant(query.value_or(QString())));
    // An open note is only brought forward; its view model keeps its own state, whatever the note
    // passed in says.
    if (QWidget* existing = panel(note.filename)) {
        existing->show();
        existing->activateWindow();
        return;
    }
    Note open = note;
    open.isOpen = true;
    Window window;
    window.viewModel = std::make_unique<NoteViewModel>(open);
    window.viewModel->setAlarming(m_ringing.contains(note.filename));
    window.id = std::make_shared<NoteIdRef>(NoteIdRef{note.filename});
    auto* p = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    p->setAttribute(Qt::WA_TranslucentBackground);
    p->setWindowTitle(note.title);
    auto* layout = new QVBoxLayout(p); // owned by the panel
    layout->setContentsMargins(0, 0, 0, 0);
    StickyNoteView::Services services;
    services.clock = &m_clock;
    services.notifications = &m_center;
    services.revealInFinder = [vault = &m_vault](const Note& n) { vault->revealInFinder(n); };
    services.hooks = hooks;
    services.share = share;
    // A folder callback set by the test is kept; otherwise the path of the current vault is used,
    // or an empty string when there is none.
    if (!services.share.vaultFolder) {
        services.share.vaultFolder = [vault = &m_vault] {
            return vault->currentVault() ? vault->currentVault()->path : QString();
        };
    }
    // A released panel is deleted on a later turn and may outlive this object, so the view's
    // callback must get null then and not a dangling pointer.
    QPointer<FakeNoteWindowServices> self(this);
    window.view =
        new StickyNoteView(*window.viewModel,
                           StickyNoteView::Callbacks::forWindow(
                               [self]() -> NoteWindowServices* { return self.data(); }, window.id),
                           services, p);
    layout->addWidget(window.view);
    placePanel(*p, open);
    // The full size is noted before shrinking, so a 280 by 200 note becomes a 280 by 22 strip that
    // can be expanded again and is still saved as 280 by 200.
    if (open.isCollapsed) {
        window.expandedSize = QSizeF(p->size());
        layout->activate();
        p->resize(p->width(), 22);
    }
    window.panel = p;
    const QString id = note.filename;
    // Stays valid after the window is moved into the map, because the move passes on ownership and
    // leaves the view model where it is.
    NoteViewModel& vm = *window.viewModel;
    m_windows[id] = std::move(window);
    p->show();
    p->activateWindow();
    Note saved = vm.snapshot();
    m_vault.saveNote(saved);
}

// Starts from the note passed in, then overwrites its frame from the panel and its text, look and
// reminder from the view model, so an outdated note cannot undo those. The call is logged even
// when there is no window to save.
void FakeNoteWindowServices::onSave(const QString& noteId, const Note& note) {
    record(QStringLiteral("onSave"), noteId);
    const auto it = m_windows.find(noteId);
    if (it == m_windows.end() || !it->second.panel)
        return;
    Window& window = it->second;
    NoteViewModel& vm = *window.viewModel;
    Note saved = note;
    // A note that still carries another filename is saved under the window's id, with a fresh
    // modification time.
    if (saved.filename != noteId) {
        saved.filename = noteId;
        saved.modifiedAt = m_clock.now();
    }
    const QRectF frame = storedFrame(window);
    saved.position = NotePoint{frame.x(), frame.y()};
    saved.size = NoteSize{frame.width(), frame.height()};
    saved.isOpen = true;
    saved.content = vm.content();
    saved.title = vm.title();
    saved.color = vm.color();
    saved.opacity = vm.opacity();
    saved.isPinned = vm.isPinned();
    saved.isCollapsed = vm.isCollapsed();
    saved.showOnAllSpaces = vm.showOnAllSpaces();
    saved.reminderDate = vm.reminderDate();
    vm.apply(saved);
    m_vault.saveNote(saved);
}

std::optional<Note> FakeNoteWindowServices::onRename(const QString& noteId,
                                                     const QString& newName) {
    record(QStringLiteral("onRename"), noteId, newName);
    const auto it = m_windows.find(noteId);
    if (it == m_windows.end())
        return std::nullopt;
    const std::optional<Note> renamed =
        m_vault.renameNote(it->second.viewModel->snapshot(), newName);
    if (!renamed)
        return std::nullopt;
    // The key comes from the vault's result, not from the name asked for, as the two can differ.
    const QString newId = renamed->filename;
    Window window = std::move(it->second);
    // The old entry goes before the new one is added, so the window also survives when both ids
    // are the same.
    m_windows.erase(it);
    window.viewModel->apply(*renamed);
    std::shared_ptr<NoteIdRef> id = window.id;
    m_windows[newId] = std::move(window);
    rekeyNoteState(noteId, newId);
    // Last, once the map and the per-note states are under the new key, so that a callback using
    // the new id finds its window.
    id->value = newId;
    return renamed;
}

void FakeNoteWindowServices::release(const QString& noteId) {
    const auto it = m_windows.find(noteId);
    if (it == m_windows.end())
        return;
    QPointer<QWidget> p = it->second.panel;
    // Taken out of its owner first, or erasing the entry would destroy the model while the view
    // still uses it.
    NoteViewModel* vm = it->second.viewModel.release();
    m_windows.erase(it);
    m_floating.remove(noteId);
    // Never inside the view's own callback: the panel (and the view in it) goes on the next
    // turn, and its view model after it.
    if (p) {
        p->hide();
        p->deleteLater();
    }
    vm->deleteLater();
}

void FakeNoteWindowServices::closeWindow(const QString& noteId) {
    record(QStringLiteral("closeWindow"), noteId);
    const auto it = m_windows.find(noteId);
    if (it == m_windows.end() || !it->second.panel)
        return;
    Window& window = it->second;
    // The frame must be read and saved before release gives up the panel. The note is stored at
    // its expanded size and as not collapsed, so it opens in full next time.
    Note closed = window.viewModel->snapshot();
    const QRectF frame = storedFrame(window);
    closed.position = NotePoint{frame.x(), frame.y()};
    closed.size = NoteSize{frame.width(), frame.height()};
    closed.isOpen = false;
    closed.isCollapsed = false;
    m_vault.saveNote(closed);
    const bool wasRinging = m_ringing.remove(noteId);
    release(noteId);
    // Posted after the window and its ringing mark are gone, so receivers see the final state.
    // Closing a note that is not ringing posts nothing.
    if (wasRinging)
        m_center.post(NotificationName::ReminderDismissed, noteId);
}

void FakeNoteWindowServices::updatePinLevel(const QString& noteId, bool isPinned) {
    record(QStringLiteral("updatePinLevel"), noteId, isPinned);
    if (panel(noteId))
        m_floating.insert(noteId, floatOnTop || isPinned);
}

void FakeNoteWindowServices::setCollapsed(bool collapsed, const QString& noteId) {
    record(QStringLiteral("setCollapsed"), noteId, collapsed);
    const auto it = m_windows.find(noteId);
    if (it == m_windows.end() || !it->second.panel)
        return;
    Window& window = it->second;
    QWidget& p = *window.panel;
    // The view's new minimum height first, so that the panel may shrink to the strip.
    if (p.layout())
        p.layout()->activate();
    if (collapsed) {
        // A second collapse in a row keeps the first size; otherwise the 22 pixels of the strip
        // would be taken for the expanded height.
        if (!window.expandedSize)
            window.expandedSize = QSizeF(p.size());
        p.resize(p.width(), 22);
    } else {
        const QSizeF size = window.expandedSize.value_or(QSizeF(p.width(), 200));
        window.expandedSize.reset();
        p.resize(size.toSize());
    }
}

void FakeNoteWindowServices::updateSpaceBehavior(const QString& noteId, bool allSpaces) {
    record(QStringLiteral("updateSpaceBehavior"), noteId, allSpaces);
    const auto it = m_windows.find(noteId);
    if (it == m_windows.end() || !it->second.panel)
        return;
    it->second.viewModel->setShowOnAllSpaces(allSpaces);
    m_vault.saveNote(it->second.viewModel->snapshot());
}

void FakeNoteWindowServices::deleteNote(const Note& note) {
    record(QStringLiteral("deleteNote"), note.filename);
    const QString id = note.filename;
    const bool wasRinging = m_ringing.remove(id);
    // Release does not save, so nothing here writes the note back before the vault deletes it.
    // Unlike on closing, a reminder still to come is dismissed too.
    release(id);
    m_vault.deleteNote(note);
    if (note.reminderDate || wasRinging)
        m_center.post(NotificationName::ReminderDismissed, id);
}

void FakeNoteWindowServices::rekeyNoteState(const QString& from, const QString& to) {
    record(QStringLiteral("rekeyNoteState"), from, to);
    // Each state moves only if the old id has one, since taking a missing key would store a
    // default value under the new id.
    if (StickyPanelDots::dotsRectByNoteId.contains(from))
        StickyPanelDots::dotsRectByNoteId.insert(to, StickyPanelDots::dotsRectByNoteId.take(from));
    if (m_floating.contains(from))
        m_floating.insert(to, m_floating.take(from));
    if (m_ringing.remove(from))
        m_ringing.insert(to);
    if (onRekey)
        onRekey(from, to);
}

void FakeNoteWindowServices::raiseForReminder(const Note& note) {
    record(QStringLiteral("raiseForReminder"), note.filename);
    // For a closed note the log shows raiseForReminder followed by showWindow; for an open one
    // showWindow is absent.
    if (!panel(note.filename))
        showWindow(note);
    const auto it = m_windows.find(note.filename);
    if (it == m_windows.end())
        return;
    m_ringing.insert(note.filename);
    it->second.viewModel->setAlarming(true);
    if (it->second.viewModel->isCollapsed()) {
        // The model first, so that the view has its expanded layout when the panel grows back to
        // the size kept from before the collapse.
        it->second.viewModel->setCollapsed(false);
        setCollapsed(false, note.filename);
    }
    m_floating.insert(note.filename, true);
}

void FakeNoteWindowServices::restoreAfterReminder(const QString& noteId) {
    record(QStringLiteral("restoreAfterReminder"), noteId);
    // The mark is cleared even if the window has gone, so a window opened later does not start out
    // alarming.
    m_ringing.remove(noteId);
    if (NoteViewModel* vm = viewModel(noteId))
        vm->setAlarming(false);
}

// Logged only, with no effect on the window; tests check it through count and callNames.
void FakeNoteWindowServices::flashFocus(const QString& noteId) {
    record(QStringLiteral("flashFocus"), noteId);
}

void FakeNoteWindowServices::requestUserAttention(const QString& noteId) {
    record(QStringLiteral("requestUserAttention"), noteId);
}
