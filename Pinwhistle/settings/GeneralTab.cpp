/*
 * Builds the General preferences page and runs the change of the notes folder. Choices are stored
 * when they are made, and refresh() copies the stored values back into the controls, at
 * construction and at each show. Automatic updates go another way: their state lives in a member
 * and is passed to the update session. selectVaultPath() asks its questions through replaceable
 * dialogs and stores nothing until they are answered. It moves no files itself; the notification
 * it posts carries the old and new paths only when the user asked for a move.
 */
#include "settings/GeneralTab.h"

#include "palette/PaletteScale.h"
#include "platform/FileReveal.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/RaisedWindows.h"
#include "platform/gui/SymbolIcon.h"
#include "platform/gui/Updater.h"
#include "settings/LaunchAtLogin.h"
#include "settings/PreferencesWindowController.h"
#include "settings/VaultFolder.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>

#include <array>
#include <cmath>

namespace {

// The literals hold characters beyond ASCII, such as ⌘, ⇥ and curly quotes, so they are decoded
// explicitly as UTF-8.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A choice bound to one setting: it stores every choice, and `changed` runs when the value
// read before the choice differs from the one chosen.
SegmentedChoice* settingChoice(const QList<SegmentedChoice::Option>& options, SettingsKey key,
                               std::function<QVariant()> read, std::function<void()> changed = {}) {
    auto* choice = new SegmentedChoice(options);
    QObject::connect(choice, &SegmentedChoice::chosen, choice,
                     [choice, key, read, changed](const QVariant& value) {
                         // The old value has to be read before the new one is stored, otherwise
                         // the two would be equal and `changed` would not run. Choosing the value
                         // already in force stores it again but does not call `changed`.
                         const QVariant before = read();
                         AppSettings::setValue(key, value);
                         choice->setCurrentValue(value);
                         if (changed && before != value)
                             changed();
                     });
    return choice;
}

bool allSpaces() {
    return AppSettings::boolDefaultingTrue(SettingsKey::defaultAllSpaces);
}
bool paletteOpensMinimal() {
    return AppSettings::boolean(SettingsKey::paletteOpensMinimal, false);
}
double paletteScale() {
    return PaletteScale::current();
}

// The folder flow's panel and alerts come above the notes, which float over normal windows.
int alertWithMessageBox(QWidget* parent, const VaultAlert& alert) {
    QMessageBox box(parent);
    RaisedWindows::setLevel(&box, RaisedWindows::raisedLevel);
    box.setWindowTitle(alert.title);
    box.setTextFormat(Qt::RichText);
    // The text is shown as rich text, so the title is escaped: a "<" in it would otherwise be
    // taken for markup.
    box.setText(QStringLiteral("<b>") + alert.title.toHtmlEscaped() + QStringLiteral("</b>"));
    box.setInformativeText(alert.message);
    box.setIcon(alert.style == VaultAlert::Style::informational ? QMessageBox::Information
                                                                : QMessageBox::Warning);
    // A known symbol replaces the standard icon set above; for an unknown one the standard icon
    // stays.
    if (const std::optional<QPixmap> icon = GeneralTab::centeredAlertIcon(
            alert.symbol, box.palette().color(QPalette::WindowText))) {
        box.setIconPixmap(*icon);
        // The label is looked up by the object name Qt uses internally. If it is not found, the
        // box still works and only the accessible name is not set.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
            label->setAccessibleName(alert.accessibility);
    }
    // One role for every button keeps them in the order given.
    QList<QPushButton*> buttons;
    for (const QString& title : alert.buttons)
        buttons << box.addButton(title, QMessageBox::ActionRole);
    // first() and last() must not be called on an empty list.
    if (!buttons.isEmpty()) {
        box.setDefaultButton(buttons.first());
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    // indexOf() gives -1 when no button of the list was clicked. That counts as the last button,
    // which is Cancel in both alerts of this flow: with three buttons, -1 becomes 2.
    const int chosen = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return chosen < 0 ? int(buttons.size()) - 1 : chosen;
}

std::optional<QString> chooseFolderWithDialog(QWidget* parent, const QString& message) {
    // A dialog object is used instead of the static getExistingDirectory(), because its window
    // level has to be set before it opens.
    QFileDialog dialog(parent, message, GeneralTab::currentVaultPath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    RaisedWindows::setLevel(&dialog, RaisedWindows::raisedLevel);
    // Accepting without a selection counts as cancelling, which also keeps first() below from
    // meeting an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

VaultFolderDialogs VaultFolderDialogs::standard() {
    return {chooseFolderWithDialog, alertWithMessageBox};
}

// The update session is optional and not owned: without one the automatic-updates state starts as
// true, and the QPointer holding it turns null if the session is destroyed before the page.
GeneralTab::GeneralTab(UpdateSession* updates, VaultFolderDialogs dialogs, QWidget* parent)
    : PreferencesPage(parent)
    , m_updates(updates)
    , m_dialogs(std::move(dialogs))
    , m_revealer(std::make_unique<FileManagerRevealer>())
    , m_automaticUpdatesMirror(updates ? updates->automaticallyChecksForUpdates() : true)
    , m_launchAtLogin(new SwitchControl)
    , m_automaticUpdates(new SwitchControl)
    , m_spaces(settingChoice(
          {{text("All Spaces"), true}, {text("Current Space"), false}},
          SettingsKey::defaultAllSpaces, [] { return QVariant(allSpaces()); },
          [] {
              NotificationCenter::defaultCenter().post(
                  NotificationName::GlobalSpacesBehaviorChanged);
          }))
    , m_paletteOpen(settingChoice({{text("Commands"), false}, {text("Minimal"), true}},
                                  SettingsKey::paletteOpensMinimal,
                                  [] { return QVariant(paletteOpensMinimal()); }))
    , m_snap(SwitchControl::bound(SettingsKey::snapEnabled))
    , m_snapStrength(new ValueSlider(
          5, 25, 1,
          [](double v) { return PreferencesStyle::wholeNumber(v) + QStringLiteral("px"); }))
    , m_groupDrag(SwitchControl::bound(SettingsKey::inverseGroupDrag)) {
    QList<SegmentedChoice::Option> sizes;
    // The label depends only on whether the step is above 1: a step of 1 would read "Small" and
    // one of 1.2 "Large".
    for (double step : PaletteScale::steps)
        sizes << SegmentedChoice::Option{step > 1 ? text("Large") : text("Small"), step};
    m_paletteSize =
        settingChoice(sizes, SettingsKey::paletteScale, [] { return QVariant(paletteScale()); });

    connect(m_launchAtLogin, &SwitchControl::clicked, this, [](bool on) {
        // The setting is stored first and stays as chosen whatever apply() returns; an error goes
        // to the diagnostic log.
        AppSettings::setValue(SettingsKey::launchAtLogin, on);
        const FileResult result = LaunchAtLogin::apply(on);
        if (!result.ok)
            DiagnosticLog::shared().append(result.error, QStringLiteral("settings"));
    });
    connect(m_automaticUpdates, &SwitchControl::clicked, this,
            [this](bool on) { setAutomaticUpdates(on); });
    // This connection only shows or hides the dependent rows, so that they follow the switch at
    // once instead of at the next refresh().
    connect(m_snap, &SwitchControl::clicked, this, [this](bool on) { showSnappingOptions(on); });
    connect(m_snapStrength, &ValueSlider::valueChosen, this,
            [](double v) { AppSettings::setValue(SettingsKey::snapDistance, v); });

    addSection(text("Startup"))
        ->add(new PrefRow(text("Launch at login"), std::nullopt, m_launchAtLogin));

    addSection(text("Updates"))
        ->add(new PrefRow(text("Check for updates automatically"),
                          text("Sends the app version and your IP address, nothing else. You can "
                               "always check manually from the menu bar."),
                          m_automaticUpdates));

    addSection(text("Spaces"))
        ->add(new PrefRow(text("Default visibility"),
                          text("All Spaces shows every note everywhere; Current Space respects "
                               "per-note choices"),
                          m_spaces));

    PrefGroup* palette = addSection(text("Command Palette"));
    palette->add(new PrefRow(text("On open"),
                             text("Minimal shows just the search field; typing or ⇥ reveals "
                                  "results"),
                             m_paletteOpen));
    palette->add(new GroupDivider);
    palette->add(new PrefRow(text("Size"),
                             text("Larger text in the results. ⌘+ / ⌘- while the palette is open"),
                             m_paletteSize));

    PrefGroup* snapping = addSection(text("Snapping"));
    snapping->add(new PrefRow(text("Snap to edges"),
                              text("Magnetic snap to screen edges and other notes"), m_snap));
    // The dividers are in the list together with the rows, so that hiding the options leaves no
    // stray lines in the group.
    m_snappingOptions = {
        new GroupDivider,
        new PrefRow(text("Snap strength"), std::nullopt, m_snapStrength),
        new GroupDivider,
        new PrefRow(text("Drag connected notes as group"),
                    text("When on, dragging a snapped note moves its whole cluster; ⌘+drag "
                         "detaches one note. When off (default), plain drag moves one note and "
                         "⌘+drag moves the group."),
                    m_groupDrag),
    };
    for (QWidget* option : m_snappingOptions)
        snapping->add(option);

    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(6);
    auto* revealButton = new SmallButton(text("Reveal"));
    auto* changeButton = new SmallButton(text("Change..."));
    buttonRow->addWidget(revealButton);
    buttonRow->addWidget(changeButton);
    connect(revealButton, &QPushButton::clicked, this, &GeneralTab::reveal);
    connect(changeButton, &QPushButton::clicked, this, &GeneralTab::selectVaultPath);
    m_notesFolder = new PrefRow(text("Notes folder"), currentVaultPath(), buttons);
    // Lets the user select the path with the mouse and copy it.
    m_notesFolder->subtitleLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addSection(text("Storage"))->add(m_notesFolder);

    // Has to stay last: refresh() touches each control, and m_paletteSize and m_notesFolder are
    // only created in the body above.
    refresh();
}

GeneralTab::~GeneralTab() = default;

// Takes ownership and destroys the previous revealer. Null is allowed and makes reveal() do
// nothing.
void GeneralTab::setRevealer(std::unique_ptr<FileRevealer> revealer) {
    m_revealer = std::move(revealer);
}

void GeneralTab::refresh() {
    m_launchAtLogin->setChecked(AppSettings::boolean(SettingsKey::launchAtLogin, false));
    // This value comes from the member that the constructor and setAutomaticUpdates() fill; the
    // session is not asked again here.
    m_automaticUpdates->setChecked(m_automaticUpdatesMirror);
    m_spaces->setCurrentValue(allSpaces());
    m_paletteOpen->setCurrentValue(paletteOpensMinimal());
    m_paletteSize->setCurrentValue(paletteScale());
    const bool snap = AppSettings::boolDefaultingTrue(SettingsKey::snapEnabled);
    m_snap->setChecked(snap);
    // The rows must follow the stored value too, since it can differ from what was shown when the
    // page was last visible.
    showSnappingOptions(snap);
    m_snapStrength->setValue(AppSettings::snapDistance());
    m_groupDrag->setChecked(AppSettings::boolean(SettingsKey::inverseGroupDrag, false));
    m_notesFolder->setSubtitle(currentVaultPath());
}

void GeneralTab::showEvent(QShowEvent* event) {
    refresh();
    PreferencesPage::showEvent(event);
}

void GeneralTab::showSnappingOptions(bool shown) {
    for (QWidget* option : m_snappingOptions)
        option->setVisible(shown);
}

// Serves both the switch and callers in code, so it sets the switch as well to keep it in step
// with the member. Without a session the choice lives only as long as this page.
void GeneralTab::setAutomaticUpdates(bool on) {
    m_automaticUpdatesMirror = on;
    m_automaticUpdates->setChecked(on);
    if (m_updates)
        m_updates->setAutomaticallyChecksForUpdates(on);
}

QString GeneralTab::currentVaultPath() {
    return VaultFolder::currentPath();
}

void GeneralTab::reveal() {
    if (m_revealer)
        m_revealer->showFolder(currentVaultPath());
}

std::optional<QPixmap> GeneralTab::centeredAlertIcon(const QString& symbol, const QColor& tint) {
    if (!SymbolIcon::exists(symbol))
        return std::nullopt;
    const qreal ratio = qApp->devicePixelRatio();
    const QPixmap glyph = SymbolIcon::pixmap(symbol, 36, tint, ratio);
    // The canvas has 64 × ratio real pixels, 128 × 128 at a ratio of 2. Once the ratio is set on
    // it, the painter works in logical units, so a glyph 36 wide starts at (64 - 36) / 2 = 14.
    QPixmap canvas(QSize(64, 64) * ratio);
    canvas.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined content, so it is cleared before anything is drawn on it.
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    const QSizeF size = glyph.deviceIndependentSize();
    p.drawPixmap(QPointF((64 - size.width()) / 2, (64 - size.height()) / 2), glyph);
    return canvas;
}

// The order of the buttons matters: selectVaultPath() goes on only for index 0, "Use Anyway".
VaultAlert GeneralTab::iCloudAlert() {
    return {VaultAlert::Style::informational,
            text("icloud.and.arrow.down"),
            text("iCloud"),
            text("iCloud Drive folder selected"),
            text("iCloud may offload rarely-used notes to save space. Pinwhistle shows those as "
                 "“downloading” and fetches them automatically, so nothing is lost. A local "
                 "folder just stays instant."),
            {text("Use Anyway"), text("Cancel")}};
}

// selectVaultPath() reads the answer by position: 0 moves the notes, 1 switches without moving,
// and anything else cancels. Reordering the buttons means changing the checks there.
VaultAlert GeneralTab::moveAlert(int noteCount) {
    return {VaultAlert::Style::warning,
            text("folder.badge.questionmark"),
            text("Move notes"),
            text("Move notes to new location?"),
            QString::number(noteCount) +
                text(" note(s) found in current folder. Move them to the new location, or just "
                     "switch without moving?"),
            {text("Move Notes"), text("Just Switch"), text("Cancel")}};
}

int GeneralTab::countNotes(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    int count = 0;
    // Only the folder itself is listed, not its subfolders, and hidden files are left out because
    // QDir::Hidden is not asked for. suffix() is the part after the last dot and the comparison is
    // case-sensitive: "a.b.md" counts, "a.MD" does not.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry.suffix() == QLatin1String("md"))
            ++count;
    }
    return count;
}

void GeneralTab::selectVaultPath() {
    // The panel and the alerts must come above the raised Preferences window; it goes back to
    // its level however the flow ends.
    QPointer<QWidget> preferences;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == PreferencesWindowController::identifier) {
            preferences = window;
            break;
        }
    }
    const int level = preferences ? RaisedWindows::level(preferences) : RaisedWindows::normalLevel;
    if (preferences)
        RaisedWindows::setLevel(preferences, RaisedWindows::normalLevel);
    // The guard runs at each return below, so a cancelled dialog restores the level too. The
    // QPointer is checked again because the window may be destroyed while a modal dialog is open.
    const auto restoreLevel = qScopeGuard([&] {
        if (preferences)
            RaisedWindows::setLevel(preferences, level);
    });

    const std::optional<QString> chosen =
        m_dialogs.chooseFolder(this, text("Select a folder to store your notes"));
    if (!chosen)
        return;
    const QString newPath = *chosen;
    // This is a case-sensitive text search in the path, with nothing looked up on disk:
    // "/home/me/iCloud/Notes" matches through the second test.
    if (newPath.contains(QLatin1String("/Library/Mobile Documents/")) ||
        newPath.contains(QLatin1String("iCloud"))) {
        if (m_dialogs.alert(this, iCloudAlert()) != 0)
            return;
    }
    // Has to be read before the setting is overwritten: the comparison, the count of notes and the
    // notification all need the old folder.
    const QString oldPath = currentVaultPath();
    // Choosing the current folder again ends here, with nothing stored and nothing posted.
    if (VaultFolder::isSameFolder(oldPath, newPath))
        return;
    bool move = false;
    // Without notes in the old folder there is nothing to move, so the question is skipped and
    // `move` stays false.
    if (const int count = countNotes(oldPath); count > 0) {
        const int answer = m_dialogs.alert(this, moveAlert(count));
        if (answer != 0 && answer != 1)
            return;
        move = answer == 0;
    }
    // Stored before the notification is posted, so that a receiver that reads the setting finds
    // the new folder.
    AppSettings::setValue(SettingsKey::vaultPath, newPath);
    m_notesFolder->setSubtitle(currentVaultPath());
    QVariantMap info;
    // The paths are the sign that a move is wanted: "Move Notes" sends both, while "Just Switch",
    // or an old folder without notes, sends an empty map.
    if (move)
        info = {{QStringLiteral("oldPath"), oldPath}, {QStringLiteral("newPath"), newPath}};
    NotificationCenter::defaultCenter().post(NotificationName::VaultPathChanged, QString(), info);
}
