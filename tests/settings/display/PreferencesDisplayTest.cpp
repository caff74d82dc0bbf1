// The Preferences window and the cheat sheet on a real X server with a window manager, driven
// with xdotool and read back with xwininfo and xprop. Each test runs on a display of its own
// (scripts/with-display), since it moves the pointer and types.
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/RaisedWindows.h"
#include "settings/GeneralTab.h"
#include "settings/HotkeysTab.h"
#include "settings/PreferencesWindowController.h"
#include "settings/ShortcutsCheatSheet.h"
#include "store/AppSettings.h"
#include "support/TestEnvironment.h"

#include "SettingsTestSupport.h"
#include "display/DisplaySupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using TestEnvironment::waitUntil;
using namespace std::chrono_literals;

// Gives only the standard output. A program that is missing or runs out of time gives an empty
// string, so the check that reads it fails. DisplaySupport's names are not imported in this file,
// so this run does not clash with the other.
QString run(const QString& program, const QStringList& arguments) {
    return QString::fromUtf8(DisplaySupport::run(program, arguments).out);
}

void xdotool(const QStringList& arguments) {
    DisplaySupport::run(QStringLiteral("xdotool"), arguments);
}

// The -1 stands for a value that was not found in the output, so a failed query does not pass for
// a size or position of 0.
struct ClientGeometry {
    int x = -1;
    int y = -1;
    int width = -1;
    int height = -1;
    bool viewable = false;
};

ClientGeometry clientGeometry(WId window) {
    const QString out = run(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    ClientGeometry g;
    // Takes the number after a label: "Absolute upper-left X:  360" gives 360. The match is
    // case-sensitive, so "Border width:" is not mistaken for "Width:".
    const auto number = [&](const char* label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"))
                .match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    g.x = number("Absolute upper-left X");
    g.y = number("Absolute upper-left Y");
    g.width = number("Width");
    g.height = number("Height");
    g.viewable = out.contains(QStringLiteral("Map State: IsViewable"));
    return g;
}

// A real pointer click: it lands on whatever window is on top at that point of the screen, so the
// widget must be visible and uncovered. --sync waits for the pointer to arrive before the button
// is pressed.
void click(QWidget* widget) {
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
    xdotool({"click", "1"});
}

// A busy machine may let the window manager or the server drop an early click or key: the
// input is given again (at most three times) until its effect shows.
bool untilItShows(const std::function<void()>& input, const std::function<bool()>& effect,
                  std::chrono::milliseconds each = 3s) {
    // The next try comes only after a full wait without the effect. With the default of 3 s, an
    // input that never works fails after about nine seconds.
    for (int attempt = 0; attempt < 3; ++attempt) {
        input();
        if (waitUntil(effect, each))
            return true;
    }
    return false;
}

QString screenshotPath(const QString& name) {
    const QDir screens(QStringLiteral(PW_BUILD_DIR "/screens"));
    QDir().mkpath(screens.path());
    return screens.filePath(QStringLiteral("preferences-") + name + QStringLiteral(".png"));
}

// The window alone, as the server shows it.
void screenshot(QWidget* window, const QString& name) {
    // Gives the last repaint time to reach the server, whose picture of the window is what gets
    // saved.
    DisplaySupport::settle(150ms);
    run(QStringLiteral("import"),
        {"-window", QString::number(window->winId()), screenshotPath(name)});
}

class PreferencesDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display of its own (scripts/with-display)";
        previous = DesktopSettings::install(&appearance);
        // The old vault lies in the temporary folder and is stored before a controller exists, so
        // the window starts from it and not from the fallback under Documents.
        vault = home.filePath(QStringLiteral("Old"));
        QDir().mkpath(vault);
        AppSettings::setValue(SettingsKey::vaultPath, vault);
    }
    void TearDown() override {
        // The window goes first, while the desktop settings it was built under are still
        // installed.
        controller.reset();
        DesktopSettings::install(previous);
    }

    // As the app shell opens it: raised, centred on whole pixels, in front and active.
    QWidget* open() {
        controller = std::make_unique<PreferencesWindowController>();
        QWidget* window = controller->window();
        RaisedWindows::setLevel(window, RaisedWindows::raisedLevel);
        const QRect area = window->screen()->availableGeometry();
        // Halving with whole numbers: a window 561 wide is moved left by 280, so no half pixel
        // arises.
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
        window->show();
        window->raise();
        window->activateWindow();
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so fit
        // only functions that return void.
        EXPECT_TRUE(DisplaySupport::waitUntilMapped(window));
        DisplaySupport::settle(300ms);
        return window;
    }
    // The toolbar's first action is not a tab, so tab 3 is action 4.
    QAction* tabItem(int index) const { return controller->toolbar()->actions().at(index + 1); }
    void chooseTab(int index) {
        // Waits for the end of the switch as well as the new index, since the callers go on to
        // measure the window or click in the new tab.
        EXPECT_TRUE(untilItShows(
            [&] { click(controller->toolbar()->widgetForAction(tabItem(index))); },
            [&] { return controller->selectedIndex() == index && !controller->isSwitching(); }));
        DisplaySupport::settle(250ms);
    }

    ScopedSettingsFile file;
    QTemporaryDir home;
    QString vault;
    DesktopSettings appearance;
    DesktopSettings* previous = nullptr;
    // Built by open() and not in SetUp, so a test can change settings or appearance before the
    // window exists.
    std::unique_ptr<PreferencesWindowController> controller;
};

TEST_F(PreferencesDisplayTest, TheWindowIsFixedRaisedAndShrinksWithItsTopKept) {
    QWidget* window = open();
    // The starting geometry, read from the server; the checks after the shrinking compare with it.
    const ClientGeometry shown = clientGeometry(window->winId());
    EXPECT_EQ(shown.width, 560);
    const QString hints = run(QStringLiteral("xprop"), {"-id", DisplaySupport::windowId(window),
                                                        QStringLiteral("WM_NORMAL_HINTS")});
    // With a height of 500 this is "560 by 500". Finding it as both minimum and maximum shows that
    // the window cannot be resized.
    const QString size = QStringLiteral("560 by %1").arg(shown.height);
    EXPECT_TRUE(hints.contains(QStringLiteral("minimum size: ") + size)) << hints.toStdString();
    EXPECT_TRUE(hints.contains(QStringLiteral("maximum size: ") + size)) << hints.toStdString();
    EXPECT_TRUE(DisplaySupport::property(window, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    // xprop prints text properties in quotes, so the quotes belong to the expected value.
    EXPECT_EQ(DisplaySupport::property(window, QStringLiteral("WM_NAME")),
              QStringLiteral("\"Settings\""));

    // The cast is unchecked and relies on the tab order: General is tab 0, Hotkeys tab 3.
    auto* general = static_cast<GeneralTab*>(controller->tabs()[0].controller);
    // The setting counts as on while nothing is stored, so the first click turns it off.
    ASSERT_TRUE(
        untilItShows([&] { click(general->snapSwitch()); },
                     [] { return !AppSettings::boolDefaultingTrue(SettingsKey::snapEnabled); }));
    // Becomes true at the first smaller height, which need not be the last one; the settling that
    // follows lets the resize finish before the exact checks.
    ASSERT_TRUE(
        waitUntil([&] { return clientGeometry(window->winId()).height < shown.height; }, 3s));
    DisplaySupport::settle(400ms);
    const ClientGeometry shrunk = clientGeometry(window->winId());
    EXPECT_LT(shrunk.height, shown.height);
    // An unchanged y with a smaller height means that the space was taken off the bottom.
    EXPECT_EQ(shrunk.y, shown.y);
    EXPECT_EQ(shrunk.x, shown.x);
    EXPECT_EQ(shrunk.width, 560);
    EXPECT_EQ(shrunk.height, controller->toolbar()->height() + general->idealHeight());
    screenshot(window, QStringLiteral("general-snapping-off"));
}

TEST_F(PreferencesDisplayTest, TheRecorderTakesTheRealKeymap) {
    QWidget* window = open();
    chooseTab(3);
    auto* hotkeys = static_cast<HotkeysTab*>(controller->tabs()[3].controller);
    ASSERT_TRUE(
        untilItShows([&] { click(hotkeys->hotkeyButton(QStringLiteral("newNote"))); },
                     [&] { return hotkeys->popover() && hotkeys->popover()->isVisible(); }));
    DisplaySupport::settle(300ms);
    screenshot(hotkeys->popover(), QStringLiteral("recording-popover"));
    // This press has to leave the recorder open with nothing stored, so that the next combination
    // goes into the same recording.
    xdotool({"key", "ctrl+a"});
    // That nothing happens cannot be waited for, so a wrong recording gets a fixed time to show
    // itself.
    DisplaySupport::settle(300ms);
    EXPECT_FALSE(AppSettings::contains(SettingsKey::newNoteHotkeyKeyCode))
        << "the A key records nothing";
    EXPECT_EQ(hotkeys->recordingField(), QStringLiteral("newNote"));
    ASSERT_TRUE(untilItShows(
        [] {
            xdotool({"key", "ctrl+shift+k"});
        },
        [] { return AppSettings::contains(SettingsKey::newNoteHotkeyKeyCode); }));
    // Ctrl+Shift+K is stored as key code 40 with modifiers 1179648, which is 0x120000, and shows
    // as ⇧⌘K: the Ctrl of the X keyboard is recorded as ⌘.
    EXPECT_EQ(AppSettings::integer(SettingsKey::newNoteHotkeyKeyCode, 0), 40);
    EXPECT_EQ(AppSettings::integer(SettingsKey::newNoteHotkeyModifiers, 0), 1179648);
    EXPECT_EQ(hotkeys->display(QStringLiteral("newNote")), QString::fromUtf8("⇧⌘K"));
    EXPECT_FALSE(hotkeys->recordingField().has_value());
    screenshot(window, QStringLiteral("hotkeys-recorded"));
}

TEST_F(PreferencesDisplayTest, ChangeGoesThroughTheFolderDialogWithATypedPath) {
    QWidget* window = open();
    const QString chosen = home.filePath(QStringLiteral("Chosen"));
    QDir().mkpath(chosen);
    auto* general = static_cast<GeneralTab*>(controller->tabs()[0].controller);
    // The dialog runs its own loop; the typing is scheduled into it, once the dialog has the
    // keyboard, and given again when a busy machine lost it.
    QElapsedTimer sinceTyping;
    bool shot = false;
    QTimer typing;
    typing.setInterval(100);
    // Acts only when the dialog is active and one of its line edits has the focus, since xdotool
    // sends its keys to whatever holds the keyboard.
    QObject::connect(&typing, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || QApplication::activeWindow() != dialog ||
            !qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            return;
        // The timer is invalid until the first typing, so that one goes ahead at once; later ones
        // wait two seconds for the dialog to close.
        if (sinceTyping.isValid() && sinceTyping.elapsed() < 2000)
            return;
        if (!shot) {
            // Set before the picture is taken, because taking it turns the event loop and can
            // bring this handler in again.
            shot = true;
            // The settings window gives up its raised level while the dialog is open, so that it
            // does not cover it.
            EXPECT_EQ(RaisedWindows::level(window), RaisedWindows::normalLevel);
            screenshot(dialog, QStringLiteral("folder-dialog"));
        }
        // Started before the keys go out: the commands turn the event loop, and the next tick
        // would otherwise start typing in the middle of the path.
        sinceTyping.start();
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "5", chosen});
        xdotool({"key", "Return"});
    });
    typing.start();
    // Each try gets 10 s instead of 3, since it covers opening the dialog, taking the picture and
    // typing, perhaps more than once.
    ASSERT_TRUE(
        untilItShows([&] { click(findByText<QPushButton>(general, QStringLiteral("Change..."))); },
                     [&] { return AppSettings::vaultPath() == chosen; }, 10s))
        << AppSettings::vaultPath().toStdString();
    // The path is stored before the level is sure to be back, so the level is waited for.
    EXPECT_TRUE(
        waitUntil([&] { return RaisedWindows::level(window) == RaisedWindows::raisedLevel; }, 2s));
    EXPECT_EQ(general->notesFolderRow()->subtitle(), chosen);
}

TEST_F(PreferencesDisplayTest, TheMoveQuestionKeepsItsButtonOrderAndEscapeCancels) {
    QWidget* window = open();
    // Notes in the old vault give the question something to move; empty files are enough.
    for (const char* name : {"a.md", "b.md", "c.md"}) {
        QFile note(vault + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    }
    const QString chosen = home.filePath(QStringLiteral("Elsewhere"));
    QDir().mkpath(chosen);
    auto* general = static_cast<GeneralTab*>(controller->tabs()[0].controller);
    VaultFolderDialogs dialogs = VaultFolderDialogs::standard();
    // Only the folder choice is replaced, so the question itself still comes from the standard
    // dialogs. The lambda refers to chosen, which lives until the test ends.
    dialogs.chooseFolder = [&](QWidget*, const QString&) { return std::optional<QString>(chosen); };
    general->setDialogs(dialogs);
    QStringList order;
    QString defaultButton;
    QElapsedTimer sinceEscape;
    QTimer answering;
    answering.setInterval(100);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || QApplication::activeWindow() != box)
            return;
        // An empty list marks the first tick with the box up, so the buttons are read and the
        // picture is taken once.
        if (order.isEmpty()) {
            QList<QAbstractButton*> buttons = box->buttons();
            // buttons() does not promise the order on screen, so they are sorted by x. mapTo(box)
            // gives them a common origin even when they sit in a nested container.
            std::sort(buttons.begin(), buttons.end(),
                      [box](QAbstractButton* a, QAbstractButton* b) {
                          return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
                      });
            for (QAbstractButton* b : buttons)
                order << b->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            screenshot(box, QStringLiteral("move-alert"));
        }
        // Given again while the box stays up: a busy machine may lose an early key.
        if (!sinceEscape.isValid() || sinceEscape.elapsed() > 2000) {
            sinceEscape.start();
            xdotool({"key", "Escape"});
        }
    });
    answering.start();
    // Returns only when the box has been closed, so the handler above has to answer it from inside
    // the box's own event loop.
    general->selectVaultPath();
    EXPECT_EQ(order, QStringList({"Move Notes", "Just Switch", "Cancel"}));
    EXPECT_EQ(defaultButton, "Move Notes");
    EXPECT_EQ(AppSettings::vaultPath(), vault) << "Escape is Cancel";
    // The raised level must come back after a cancelled change too.
    EXPECT_EQ(RaisedWindows::level(window), RaisedWindows::raisedLevel);
}

TEST_F(PreferencesDisplayTest, EveryTabAndTheCheatSheetInBothAppearances) {
    for (bool dark : {false, true}) {
        appearance.setDark(dark);
        // Without a remembered tab the window opens on tab 0, which the loop below counts on: it
        // chooses a tab only from 1 on.
        AppSettings::remove(AppSettings::OtherKey::preferencesSelectedTab);
        QWidget* window = open();
        const QString look = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        const QStringList names = {"general", "appearance", "editor", "hotkeys"};
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                chooseTab(i);
            const ClientGeometry g = clientGeometry(window->winId());
            // The window must fit each tab exactly, with nothing left over from a taller tab shown
            // before.
            EXPECT_EQ(g.height, controller->toolbar()->height() +
                                    controller->tabs()[size_t(i)].controller->idealHeight())
                << names[i].toStdString();
            screenshot(window, names[i] + look);
        }
        // Closes the settings window before the sheet opens, and leaves none behind for the next
        // appearance.
        controller.reset();

        auto sheet = std::make_unique<ShortcutsCheatSheet>();
        sheet->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint);
        sheet->show();
        // Asks the server and not Qt, whose isVisible() turns true before the window is mapped.
        ASSERT_TRUE(waitUntil([&] { return clientGeometry(sheet->winId()).viewable; }, 5s));
        EXPECT_GE(clientGeometry(sheet->winId()).width, 680);
        screenshot(sheet.get(), QStringLiteral("cheatsheet") + look);
        // The whole sheet, also where the screen is shorter than it.
        sheet->grab().save(screenshotPath(QStringLiteral("cheatsheet-whole") + look));
    }
}

} // namespace
