/*
 * Drives the share of a sticky note from the menu to its results: clipboard, saved file, warning,
 * log entry and opened link. The fixture replaces the save dialog, the alert and the opener with
 * lambdas that record what they were given, while two tests leave a built-in dialog in place and
 * answer it from a timer. A test writes its note, opens the store and the view, shares, then
 * chooses an item, which also lets the deferred action run. The current share is reached through
 * StickyNoteView::activeShareDelegate, so that shared pointer has to be cleared between tests.
 */
#include "support/NotePopoverTestSupport.h"

#include "noteview/NoteShareDelegate.h"
#include "platform/AtomicFile.h"
#include "platform/gui/SymbolIcon.h"
#include "store/DiagnosticLog.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

namespace {

using namespace std::chrono_literals;

// The share of a note window, its menu and its four actions, with the dialogs and the opener
// recorded.
class NoteShare : public NotePopoverFixture {
protected:
    void SetUp() override {
        NotePopoverFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // export folder.
        ASSERT_TRUE(m_exports.isValid());
        clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc()));
    }
    void TearDown() override {
        // The pointer is static and would carry a share into the next test. It is deleted before
        // the base fixture takes its own parts down; deleting null does nothing when no share is
        // open.
        delete StickyNoteView::activeShareDelegate.data();
        // One test takes the write permission away, and files in the folder can't be removed
        // without it.
        QFile::setPermissions(m_exports.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        NotePopoverFixture::TearDown();
    }

    // Puts the recorders in after the store is open and before the view is. They read and fill the
    // fixture's fields when called, so a test may set savePath after this returns.
    StickyNoteView& openShared(const QString& name) {
        openStore();
        services->share.openFile = [this](const QUrl& url) { opened << url; };
        services->share.chooseSavePath = [this](QWidget* parent, const QString& suggested) {
            suggestions << suggested;
            dialogParents << parent;
            return savePath;
        };
        services->share.showWarning = [this](QWidget*, const QString& message,
                                             const QString& informative) {
            warnings << message + " | " + informative;
        };
        return openWithPopovers(name);
    }

    // Null when no share is open, so callers check it before use. The menu stays the delegate's.
    QMenu* menu() const {
        NoteShareDelegate* delegate = StickyNoteView::activeShareDelegate;
        return delegate ? delegate->menu() : nullptr;
    }

    // An empty list stands for no menu, so a comparison fails instead of crashing.
    QStringList menuItems() const {
        QStringList items;
        if (QMenu* m = menu()) {
            for (const QAction* a : m->actions())
                items << a->text();
        }
        return items;
    }

    // Chooses a menu item as a click would, then lets the action run after the menu.
    void choose(const QString& item) {
        QMenu* m = menu();
        // A fatal assertion leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_NE(m, nullptr);
        for (QAction* a : m->actions()) {
            // The text has to match in full, including the single "…" character of the save item.
            if (a->text() == item) {
                a->trigger();
                m->hide();
                // The action isn't done when trigger returns; it needs the event loop to run.
                // Results may be checked only after this.
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no item " << item.toStdString();
    }

    QString exportsPath() const { return m_exports.path(); }

    QList<QUrl> opened;
    QStringList suggestions;
    QList<QWidget*> dialogParents;
    QStringList warnings;
    // No value stands for a cancelled dialog, which is also how each test starts.
    std::optional<QString> savePath;

private:
    QTemporaryDir m_exports;
};

TEST_F(NoteShare, TheMenuListsTheFourActionsBelowTheDots) {
    writeNote("Share.md", "Share", "# Share\nbody\n");
    StickyNoteView& view = openShared("Share.md");
    view.shareNote();
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->isVisible());
    EXPECT_EQ(menuItems(), (QStringList{"Copy", "Copy as Plain Text", "Save as Markdown File…",
                                        "Open in Default Editor"}));
    for (const QAction* a : menu()->actions())
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    // The frame is in window coordinates and the menu's position in screen coordinates, hence the
    // mapping below. The menu's top left corner meets the bottom left corner of the dots.
    const QRectF dots = view.dotsFrameInWindow();
    ASSERT_FALSE(dots.isNull());
    EXPECT_EQ(view.shareAnchorRect(), dots);
    EXPECT_EQ(menu()->pos(),
              view.window()->mapToGlobal(QPointF(dots.left(), dots.bottom())).toPoint());
    EXPECT_EQ(StickyNoteView::activeShareDelegate->note().filename, u"Share.md");
}

TEST_F(NoteShare, WithoutTheDotsFrameTheMenuHangsFromTheFallbackAnchor) {
    NoteViewModel model(Note::make({.filename = "Loose.md", .content = "loose"}));
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    StickyNoteView::Services s;
    s.clock = &clock;
    // The panel owns the view and deletes it as its child.
    auto* view = new StickyNoteView(model, {}, s, &panel);
    layout->addWidget(view);
    panel.setGeometry(100, 100, 300, 200);
    panel.show();
    // Before the view has measured its dots.
    ASSERT_TRUE(view->dotsFrameInWindow().isNull());
    view->shareNote();
    ASSERT_NE(menu(), nullptr);
    // In a panel 300 wide this is the point (220, 22), mapped to the screen.
    EXPECT_EQ(menu()->pos(), panel.mapToGlobal(QPoint(300 - 80, 2 + 20)));
    // Ends the share while the panel still stands. TearDown would come too late, since the panel
    // is a local of this test.
    delete StickyNoteView::activeShareDelegate.data();
}

TEST_F(NoteShare, ABodyOfOnlyWhiteSpaceOrANoteWithoutAWindowOpensNothing) {
    writeNote("Empty.md", "Empty", " \n\t\n  ");
    StickyNoteView& view = openShared("Empty.md");
    view.shareNote();
    EXPECT_TRUE(StickyNoteView::activeShareDelegate.isNull());
    // The notification is a second way into sharing and has to refuse a blank body just as the
    // direct call does.
    NotificationCenter::defaultCenter().post(NoteWindowServices::shareNoteNotification,
                                             QStringLiteral("Empty.md"));
    EXPECT_TRUE(StickyNoteView::activeShareDelegate.isNull());

    // This note has text, so only the lack of a surrounding panel can be the reason that nothing
    // opens.
    NoteViewModel model(Note::make({.filename = "Alone.md", .content = "text"}));
    StickyNoteView alone(model, {}, StickyNoteView::Services{&clock, nullptr, {}, {}});
    alone.show(); // its own window: no note panel around it
    alone.shareNote();
    EXPECT_TRUE(StickyNoteView::activeShareDelegate.isNull());
    EXPECT_EQ(presentNoteShareMenu(Note::make({.content = "x"}), nullptr, QRectF()), nullptr);
}

TEST_F(NoteShare, TheNotificationAndTheMenuItemShareAndTheNextShareReplacesTheLast) {
    writeNote("Share.md", "Share", "# Share\n");
    StickyNoteView& view = openShared("Share.md");
    NotificationCenter::defaultCenter().post(NoteWindowServices::shareNoteNotification,
                                             QStringLiteral("Share.md"));
    // A QPointer turns null once its object is destroyed, which is how the end of the first share
    // is seen below.
    QPointer<NoteShareDelegate> first = StickyNoteView::activeShareDelegate;
    ASSERT_TRUE(first);
    const std::unique_ptr<QMenu> context = view.titleBar().makeContextMenu();
    for (QAction* a : context->actions()) {
        // A missing item goes unnoticed here, but then the first share would still be the active
        // one and the inequality below would fail.
        if (a->text() == u"Share…")
            a->trigger();
    }
    ASSERT_TRUE(StickyNoteView::activeShareDelegate);
    EXPECT_NE(StickyNoteView::activeShareDelegate, first);
    // The replaced delegate needn't be gone at once; it has to be after the event loop has run.
    settle();
    EXPECT_TRUE(first.isNull());
}

TEST_F(NoteShare, CopiesTheBodyAsItIsAndAsPlainText) {
    // A body that opens with a rule: every line of it is the user's.
    writeNote("Sections.md", "Sections", "---\nSection A\n---\n**Section** B\n");
    StickyNoteView& view = openShared("Sections.md");
    view.shareNote();
    EXPECT_EQ(StickyNoteView::activeShareDelegate->markdownText(),
              u"---\nSection A\n---\n**Section** B");
    choose("Copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"---\nSection A\n---\n**Section** B");
    view.shareNote();
    choose("Copy as Plain Text");
    // The body is trimmed before its marks are dropped, so the empty line left by the first rule
    // stays at the top.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"\nSection A\n\nSection B");
}

TEST_F(NoteShare, SaveWritesTheExactBytesUnderTheSuggestedName) {
    writeNote("Recipe.md", "Recipe", "\n# Pancakes: *best*\nflour — 200 g\n\n");
    StickyNoteView& view = openShared("Recipe.md");
    // The colon and the question mark each become a dash in the suggestion. The title in the view
    // model counts, not the file name "Recipe.md".
    view.viewModel().setTitle(QStringLiteral("Pancakes: best?"));
    // Differs from the suggestion on purpose of the check: the file must land where the dialog
    // said.
    savePath = exportsPath() + "/Pancakes.md";
    view.shareNote();
    choose("Save as Markdown File…");
    EXPECT_EQ(suggestions, QStringList{"Pancakes- best-.md"});
    EXPECT_EQ(dialogParents, QList<QWidget*>{view.window()});
    // Compared as bytes: the blank lines around the body are gone, no final newline is added, and
    // the long dash is stored as UTF-8.
    EXPECT_EQ(TestFiles::bytesOf(*savePath), QString("# Pancakes: *best*\nflour — 200 g").toUtf8());
    // Hidden entries are listed too, so a temporary file left by the atomic write would show up.
    EXPECT_EQ(QDir(exportsPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Pancakes.md"});
    EXPECT_TRUE(warnings.isEmpty());

    // An existing file the user chose to replace is replaced whole.
    TestFiles::put(*savePath, QByteArray(5000, 'x'));
    // The 5000 bytes put there are longer than the note, so writing over them without cutting the
    // file would leave a tail of x.
    view.shareNote();
    choose("Save as Markdown File…");
    EXPECT_EQ(TestFiles::bytesOf(*savePath), QString("# Pancakes: *best*\nflour — 200 g").toUtf8());
}

TEST_F(NoteShare, AnUntitledNoteIsOfferedUnderTheDateOfTheShare) {
    writeNote("Untitled.md", "Untitled", "text\n");
    StickyNoteView& view = openShared("Untitled.md");
    view.viewModel().setTitle(QStringLiteral("  "));
    // The dialog is cancelled, yet the recorder has noted the suggested name by then.
    savePath = std::nullopt;
    view.shareNote();
    clock.advance(10min); // the name is made when the menu opens
    choose("Save as Markdown File…");
    ASSERT_EQ(suggestions.size(), 1);
    // The clock now says 09:40 UTC, and taking 600 seconds off gives the 09:30 of the share. It is
    // turned into local time because the name is, and this fixture sets no zone.
    EXPECT_EQ(suggestions[0],
              "Note " + clock.now().addSecs(-600).toLocalTime().toString("yyyy-MM-dd HH-mm") +
                  ".md");
}

TEST_F(NoteShare, AFailedSaveIsLoggedAndShownAndTheNoteFileStaysAsItWas) {
    writeNote("Recipe.md", "Recipe", "# Recipe\n");
    StickyNoteView& view = openShared("Recipe.md");
    const QByteArray note = fileOf("Recipe.md");
    // A folder that refuses the write, whoever runs the test.
    ASSERT_TRUE(
        QFile::setPermissions(exportsPath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Root isn't bound by folder permissions, so the hook makes the replacing step fail with EROFS
    // in any case. It holds until this object goes out of scope.
    const AtomicFile::ScopedBeforeReplace readOnly(
        [](const QString&, const QString&) { return EROFS; });
    savePath = exportsPath() + "/Recipe.md";
    view.shareNote();
    choose("Save as Markdown File…");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Couldn't save the file | ")) << warnings[0].toStdString();
    // The recorder joined message and detail with " | "; this takes everything after the first
    // separator.
    const QString description = warnings[0].section(" | ", 1);
    EXPECT_FALSE(description.isEmpty());
    // The log must carry the same reason that the user was shown.
    EXPECT_TRUE(DiagnosticLog::shared().snapshot().contains("[export] Export FAILED (Recipe.md): " +
                                                            description));
    EXPECT_FALSE(QFile::exists(*savePath));
    // A failed save may leave nothing behind, not even a hidden temporary file.
    EXPECT_TRUE(QDir(exportsPath())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_EQ(fileOf("Recipe.md"), note);
}

TEST_F(NoteShare, TheDesktopsAlertShowsAFailedSave) {
    writeNote("Recipe.md", "Recipe", "# Recipe\n");
    openStore();
    // Only the path is supplied here; showWarning keeps its default, so a real message box
    // appears.
    services->share.chooseSavePath = [this](QWidget*, const QString&) {
        return std::optional<QString>(exportsPath() + "/Recipe.md");
    };
    StickyNoteView& view = openWithPopovers("Recipe.md");
    const AtomicFile::ScopedBeforeReplace readOnly(
        [](const QString&, const QString&) { return EROFS; });
    QStringList seen;
    QTimer look;
    // The alert blocks in its own event loop, so the test can read and close it only from a timer
    // that fires inside that loop.
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* alert = qobject_cast<QMessageBox*>(w);
            if (!alert || !alert->isVisible())
                continue;
            seen << alert->text() << alert->informativeText()
                 << (alert->icon() == QMessageBox::Warning ? "warning" : "other");
            alert->accept();
            look.stop();
        }
    });
    // Has to start before the item is chosen, since choose doesn't return until the alert is
    // closed.
    look.start(10);
    view.shareNote();
    choose("Save as Markdown File…");
    // One alert adds three strings, so this also rules out a second one.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], u"Couldn't save the file");
    // Only the end is compared, as the system's reason may follow other words. strerror answers in
    // the locale's encoding, hence fromLocal8Bit.
    EXPECT_TRUE(seen[1].endsWith(QString::fromLocal8Bit(std::strerror(EROFS))));
    EXPECT_EQ(seen[2], u"warning");
}

TEST_F(NoteShare, CancellingTheSaveDoesNothing) {
    writeNote("Recipe.md", "Recipe", "# Recipe\n");
    StickyNoteView& view = openShared("Recipe.md");
    savePath = std::nullopt;
    view.shareNote();
    choose("Save as Markdown File…");
    // Shows that the dialog was really reached, so the empty folder comes from the cancel and not
    // from an action that never ran.
    EXPECT_EQ(suggestions.size(), 1);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(QDir(exportsPath()).isEmpty());
}

TEST_F(NoteShare, TheDesktopsSaveDialogOffersMarkdownUnderTheSuggestedName) {
    writeNote("Recipe.md", "Recipe", "# Recipe\n");
    openStore();
    StickyNoteView& view = openWithPopovers("Recipe.md");
    view.shareNote();
    QStringList seen;
    // The dialog runs its own loop: it is looked at and cancelled from in there.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            // selectedFiles gives full paths, so only the file name is kept. With no selection
            // value(0) yields an empty string rather than reading past the list.
            seen << dialog->nameFilters() << QFileInfo(dialog->selectedFiles().value(0)).fileName()
                 << (dialog->acceptMode() == QFileDialog::AcceptSave ? "save" : "open")
                 << (dialog->testOption(QFileDialog::ReadOnly) ? "read-only" : "can create");
            // Ends the dialog's loop as a cancel would, so choose can return and nothing is
            // written.
            dialog->reject();
            look.stop();
        }
    });
    look.start(10);
    choose("Save as Markdown File…");
    EXPECT_EQ(seen, (QStringList{"Markdown (*.md)", "Recipe.md", "save", "can create"}));
}

TEST_F(NoteShare, OpenHandsTheNoteFileInTheStoresFolderToTheOpener) {
    writeNote("Open me.md", "Open me", "# Open me\n");
    StickyNoteView& view = openShared("Open me.md");
    // The setting names another folder (as after onboarding); the store's folder holds.
    AppSettings::setValue(SettingsKey::vaultPath, exportsPath());
    view.shareNote();
    choose("Open in Default Editor");
    ASSERT_EQ(opened.size(), 1);
    // Compared as URLs built from a local path, so the space in the name is handled alike on both
    // sides.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(store->currentVault()->path + "/Open me.md"));
    EXPECT_TRUE(QFile::exists(opened[0].toLocalFile()));
}

TEST_F(NoteShare, OpenLeavesAnythingButARegularNoteFileAlone) {
    writeNote("Gone.md", "Gone", "# Gone\n");
    StickyNoteView& view = openShared("Gone.md");
    view.shareNote();
    // The file goes while the menu is open, so its state has to be looked at when the action runs,
    // not when the menu is made.
    QFile::remove(pathOf("Gone.md"));
    choose("Open in Default Editor");
    // A link put in the note's place.
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sh"), pathOf("Gone.md")));
    // The link's target exists, so a check that follows links would accept it. Only a regular file
    // may reach the opener.
    view.shareNote();
    choose("Open in Default Editor");
    EXPECT_TRUE(opened.isEmpty());

    // No folder at all.
    NoteShareServices none;
    // The opener is present, so an empty list below can't be due to a missing callback.
    none.openFile = [this](const QUrl& url) { opened << url; };
    NoteShareDelegate loose(Note::make({.filename = "Gone.md", .content = "x"}), none);
    // The actions are run straight from the delegate, without a menu or a parent widget.
    for (const NoteShareDelegate::Service& s : loose.sharingServices(nullptr)) {
        if (s.title == u"Open in Default Editor")
            s.perform();
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(NoteShare, EveryActionsSymbolShips) {
    const auto& table = NoteShareDelegate::serviceTitlesAndSymbols();
    for (const auto& [title, symbol] : table)
        EXPECT_TRUE(SymbolIcon::exists(symbol)) << symbol.toStdString();
    const NoteShareDelegate delegate(Note::make({.filename = "S.md", .content = "x"}));
    // Holds the table and the actions to the same count, so an entry added to one alone is
    // noticed.
    EXPECT_EQ(delegate.sharingServices(nullptr).size(), table.size());
}

} // namespace
