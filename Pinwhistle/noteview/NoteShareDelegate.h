#pragma once

#include "platform/Clock.h"
#include "store/Note.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

// What sharing a note reaches beyond the note: where its file lives, and the desktop's opener,
// save dialog, alert and clock. An empty member takes the desktop's own (QDesktopServices, a
// modal QFileDialog, QMessageBox::warning, Clock::system()); tests put their own in.
struct NoteShareServices {
    // The folder of the store's current vault (VaultManager::currentVault()), empty when there
    // is none; "Open in Default Editor" opens the note's file there and nowhere else.
    std::function<QString()> vaultFolder;
    // Opens a file with the user's default application for it; the result is not asked for.
    std::function<void(const QUrl&)> openFile;
    // The save dialog: the path chosen for a file offered under `suggestedName`, none when
    // cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& suggestedName)>
        chooseSavePath;
    // The modal warning of a failed save.
    std::function<void(QWidget* parent, const QString& message, const QString& informative)>
        showWarning;
    Clock* clock = nullptr;
};

// The share menu of one note, our stand-in for a system share picker: "Copy" (the Markdown),
// "Copy as Plain Text", "Save as Markdown File…" and "Open in Default Editor", each with its
// symbol (an action whose symbol is not shipped is left out). It holds a snapshot of the note
// taken when the share started; the plain text and the suggested file name are made when the
// menu is built. A chosen action runs on the next turn, after the menu has closed, from copies
// of what it needs: it never depends on the delegate still being there. Main thread only.
//
// The note windows share through presentNoteShareMenu(); so does the window layer for the
// active note.
class NoteShareDelegate : public QObject {
public:
    explicit NoteShareDelegate(Note note, NoteShareServices services = {},
                               QObject* parent = nullptr);
    ~NoteShareDelegate() override;

    const Note& note() const { return m_note; }
    // NoteShareContent::markdownText of the note: its trimmed body.
    const QString& markdownText() const { return m_markdownText; }

    struct Service {
        QString title;
        QString symbol;
        std::function<void()> perform; // runs the action at once
    };
    // The application's actions for the note, built anew at each call, in their order; those
    // whose symbol is missing are left out. `parent` is the window the dialogs belong to.
    std::vector<Service> sharingServices(QWidget* parent) const;

    // Shows the menu of those actions below `anchor` (in `window`'s coordinates); the menu
    // belongs to the delegate.
    void present(QWidget* window, const QRectF& anchor);
    QMenu* menu() const;

    // The menu's texts, in order, and the symbols that go with them.
    static const std::vector<std::pair<QString, QString>>& serviceTitlesAndSymbols();

private:
    Note m_note;
    QString m_markdownText;
    NoteShareServices m_services;
    QPointer<QMenu> m_menu;
};

// Shares `note` from `window`: nothing when its trimmed body is empty; otherwise a delegate,
// a child of `window`, showing its menu below `anchor` (in the window's coordinates), which
// the caller keeps as its current share (a view keeps it in StickyNoteView::activeShareDelegate,
// and a later share replaces it).
NoteShareDelegate* presentNoteShareMenu(const Note& note, QWidget* window, const QRectF& anchor,
                                        NoteShareServices services = {});
