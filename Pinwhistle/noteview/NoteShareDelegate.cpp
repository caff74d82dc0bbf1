/*
 * Offers a note's share menu and carries out what is chosen from it: copying, saving to a file or
 * opening the note's own file. The menu is built from a list of services whose actions own copies
 * of all they need, so they work on the note as it was when the menu opened, even if the delegate
 * has gone since. Dialogs, warnings and file opening go through NoteShareServices where it
 * supplies a function, and through Qt otherwise.
 */
#include "noteview/NoteShareDelegate.h"

#include "noteview/NoteShareContent.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/gui/SymbolIcon.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

namespace {

void copyText(const QString& text) {
    // An application may have no clipboard to give, in which case nothing is copied.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

std::optional<QString> chooseWithDialog(QWidget* parent, const QString& suggestedName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Markdown (*.md)"));
    // A name typed without an ending gets one: "list" is returned as "list.md".
    dialog.setDefaultSuffix(QStringLiteral("md"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        dialog.setDirectory(documents);
    // Comes after the folder is set, so the bare name is placed in that folder.
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void saveMarkdown(const NoteShareServices& services, QWidget* parent, const QString& markdown,
                  const QString& suggestedName) {
    const std::optional<QString> path = services.chooseSavePath
                                            ? services.chooseSavePath(parent, suggestedName)
                                            : chooseWithDialog(parent, suggestedName);
    // No path means the user cancelled, which is not a failure: nothing is logged and no warning
    // appears.
    if (!path || path->isEmpty())
        return;
    const QFileInfo target(*path);
    const AtomicFile::WriteResult written =
        AtomicFile::write(target.absolutePath(), target.fileName(), markdown.toUtf8());
    if (written.result.ok)
        return;
    // Logged before any warning is shown, so the failure is on record whichever way the user is
    // told. The entry names the file without its folder.
    DiagnosticLog::shared().append(
        QStringLiteral("Export FAILED (%1): %2").arg(target.fileName(), written.result.error),
        QStringLiteral("export"));
    const QString message = QStringLiteral("Couldn't save the file");
    if (services.showWarning) {
        services.showWarning(parent, message, written.result.error);
        return;
    }
    QMessageBox alert(QMessageBox::Warning, QCoreApplication::applicationName(), message,
                      QMessageBox::Ok, parent);
    alert.setInformativeText(written.result.error);
    alert.exec();
}

// The note's own file in the store's folder, and only a regular note file there: the default
// handler of anything else might run it.
void openNoteFile(const NoteShareServices& services, const QString& filename) {
    const QString folder = services.vaultFolder ? services.vaultFolder() : QString();
    if (folder.isEmpty() || !AtomicFile::isPlainName(filename) ||
        !VaultManager::isNoteFilename(filename))
        return;
    const QString path = QDir(folder).filePath(filename);
    // Links are not followed, so a link bearing a note's name is judged as a link and not by what
    // it points to. A missing file stops here as well, without a message.
    if (FileSystem::status(path, FileSystem::Links::noFollow).kind != FileKind::regular)
        return;
    const QUrl url = QUrl::fromLocalFile(path);
    if (services.openFile)
        services.openFile(url);
    else
        QDesktopServices::openUrl(url);
}

} // namespace

// The text is made from m_note because the parameter has already been moved from. This relies on
// m_note being declared before m_markdownText in the class, as members are initialised in that
// order.
NoteShareDelegate::NoteShareDelegate(Note note, NoteShareServices services, QObject* parent)
    : QObject(parent)
    , m_note(std::move(note))
    , m_markdownText(NoteShareContent::markdownText(m_note))
    , m_services(std::move(services)) {}

NoteShareDelegate::~NoteShareDelegate() {
    // The menu is a child of the window and not of the delegate, so it has to be deleted here. If
    // the window has already destroyed it, the pointer is null and the delete does nothing.
    delete m_menu.data();
}

QMenu* NoteShareDelegate::menu() const {
    return m_menu;
}

const std::vector<std::pair<QString, QString>>& NoteShareDelegate::serviceTitlesAndSymbols() {
    // The order is binding: sharingServices pairs these entries with its actions by index, so an
    // entry added, moved or removed here needs the same change there.
    static const std::vector<std::pair<QString, QString>> services = {
        {QStringLiteral("Copy"), QStringLiteral("doc.on.doc")},
        {QStringLiteral("Copy as Plain Text"), QStringLiteral("doc.plaintext")},
        {QStringLiteral("Save as Markdown File…"), QStringLiteral("square.and.arrow.down")},
        {QStringLiteral("Open in Default Editor"), QStringLiteral("arrow.up.forward.app")},
    };
    return services;
}

std::vector<NoteShareDelegate::Service> NoteShareDelegate::sharingServices(QWidget* parent) const {
    const Clock& clock = m_services.clock ? *m_services.clock : Clock::system();
    const QString markdown = m_markdownText;
    const QString plain = NoteShareContent::plainText(m_note);
    // The name is fixed when the list is built, so an untitled note is offered under the time the
    // menu opened, not the time of saving.
    const QString suggested = NoteShareContent::suggestedFilename(m_note, clock.now());
    const QString filename = m_note.filename;
    const NoteShareServices services = m_services;
    // The window may close before the action runs. The pointer is then null and the save dialog
    // opens without a parent.
    const QPointer<QWidget> window(parent);
    const std::function<void()> actions[] = {
        [markdown] { copyText(markdown); },
        [plain] { copyText(plain); },
        [services, window, markdown, suggested] {
            saveMarkdown(services, window, markdown, suggested);
        },
        [services, filename] { openNoteFile(services, filename); },
    };
    std::vector<Service> out;
    const auto& titles = serviceTitlesAndSymbols();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // An entry whose symbol is not available is left out altogether. The index still advances,
        // so the remaining titles keep their own actions.
        if (SymbolIcon::exists(titles[i].second))
            out.push_back({titles[i].first, titles[i].second, actions[i]});
    }
    return out;
}

void NoteShareDelegate::present(QWidget* window, const QRectF& anchor) {
    // Presenting again replaces the earlier menu, so a delegate has at most one.
    delete m_menu.data();
    auto* menu = new QMenu(window); // the window's child, deleted with the delegate
    m_menu = menu;
    const QColor iconColor = menu->palette().color(QPalette::Text);
    for (Service& service : sharingServices(window)) {
        QAction* action =
            menu->addAction(SymbolIcon::icon(service.symbol, 16, iconColor), service.title);
        action->setIconText(service.title);
        QObject::connect(action, &QAction::triggered, menu, [perform = std::move(service.perform)] {
            // After the menu has gone, and whatever becomes of the delegate.
            QTimer::singleShot(0, qApp, perform);
        });
    }
    // The anchor's lower left corner in the window's coordinates: an anchor at (10, 4) that is 20
    // wide and 16 high opens the menu at (10, 20). popup() returns at once, before anything is
    // chosen.
    const QPointF below(anchor.left(), anchor.top() + anchor.height());
    menu->popup(window->mapToGlobal(below).toPoint());
}

// Returns null, with no menu shown, when there is no window or the note's text is blank. Otherwise
// the delegate belongs to the window and lives until the window goes, unless it is deleted
// earlier, which also closes the menu.
NoteShareDelegate* presentNoteShareMenu(const Note& note, QWidget* window, const QRectF& anchor,
                                        NoteShareServices services) {
    if (!window || NoteShareContent::markdownText(note).isEmpty())
        return nullptr;
    auto* delegate = new NoteShareDelegate(note, std::move(services), window);
    delegate->present(window, anchor);
    return delegate;
}
