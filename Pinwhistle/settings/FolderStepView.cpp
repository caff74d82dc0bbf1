/*
 * Builds the onboarding page that shows where the notes are kept and lets the user pick another
 * folder. The folder button leads to selectVaultPath(), which runs the chooser, stores the pick,
 * refreshes the button and posts a notification when the folder really differs. The other button
 * only calls the continuation passed to the constructor. The path is not kept in the view:
 * refresh() reads it back from VaultFolder.
 */
#include "settings/FolderStepView.h"

#include "platform/gui/RaisedWindows.h"
#include "settings/OnboardingControls.h"
#include "settings/OnboardingEffects.h"
#include "settings/PreferencesView.h"
#include "settings/VaultFolder.h"
#include "store/AppSettings.h"

#include <QApplication>
#include <QFileDialog>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

const QString FolderStepView::chooserMessage =
    QStringLiteral("Select a folder to store your notes");

namespace {

const QImage& folderIcon() {
    // Loaded and scaled once, at the first call; the painting callback in the constructor then
    // reuses the same image.
    static const QImage icon = downsampledBundledIcon(QStringLiteral("folder_vault"), 192);
    return icon;
}

std::optional<QString> chooseWithDialog(QWidget* parent, const QString& message,
                                        const QString& start) {
    const QString folder = QFileDialog::getExistingDirectory(parent, message, start);
    // Qt returns an empty string when the dialog is cancelled; it becomes "no choice" here.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace

FolderStepView::FolderStepView(const OnboardingServices& services, bool dark,
                               std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_dark(dark)
    , m_onContinue(std::move(onContinue)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the content
    // vertically centred.
    column->addStretch(1);
    column->addWidget(new StepIconView(
                          [](QPainter& p, const QRectF& r) {
                              paintOnboardingStepIcon(p, folderIcon(),
                                                      QStringLiteral("folder.fill"), 76, r.center(),
                                                      OnboardingLook::accent());
                          },
                          this),
                      0, Qt::AlignHCenter);
    column->addSpacing(12);

    m_heading = new PrefText(QStringLiteral("Notes Folder"), 17, QFont::DemiBold,
                             PrefText::Tone::primary, this);
    m_heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_heading);
    column->addSpacing(4);

    m_explanation = new PrefText(QStringLiteral("Choose where to keep your notes."), 13,
                                 QFont::Normal, PrefText::Tone::secondary, this);
    m_explanation->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_explanation);
    column->addSpacing(24);

    auto* folderRow = new QVBoxLayout;
    folderRow->setContentsMargins(40, 0, 40, 0);
    m_folder = new FolderButton(this);
    folderRow->addWidget(m_folder);
    column->addLayout(folderRow);
    column->addSpacing(10);

    m_footnote = new PrefText(
        QStringLiteral("Stored as plain markdown files.\nChange anytime in Preferences."), 11,
        QFont::Normal, PrefText::Tone::secondary, this);
    m_footnote->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_footnote);
    column->addSpacing(24);

    m_letsGo = new ProminentButton(QStringLiteral("Let's Go"), this);
    column->addWidget(m_letsGo, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(m_folder, &QAbstractButton::clicked, this, [this] { selectVaultPath(); });
    connect(m_letsGo, &QAbstractButton::clicked, this, [this] {
        if (m_onContinue)
            m_onContinue();
    });
    // Both calls reach into the labels and the folder button, so they have to stay after the
    // creation of all of these.
    refresh();
    applyColors();
}

QString FolderStepView::currentVaultPath() const {
    return VaultFolder::currentPath();
}

void FolderStepView::setDark(bool dark) {
    m_dark = dark;
    applyColors();
}

void FolderStepView::applyColors() {
    m_heading->setColor(OnboardingLook::primary(m_dark));
    m_explanation->setColor(OnboardingLook::secondary(m_dark));
    const QColor secondary = OnboardingLook::secondary(m_dark);
    // The factor scales the alpha that the secondary colour already has: 0.5 would become 0.35.
    m_footnote->setColor(PreferencesStyle::withAlpha(secondary, secondary.alphaF() * 0.7));
    m_folder->setDark(m_dark);
}

void FolderStepView::refresh() {
    m_folder->setPath(currentVaultPath());
}

void FolderStepView::showEvent(QShowEvent* event) {
    // The setting may have changed while the page was hidden, so the path is read again at each
    // show.
    refresh();
    QWidget::showEvent(event);
}

void FolderStepView::selectVaultPath() {
    // The first visible raised window found is lowered while the chooser is open, so that it does
    // not cover it. The QPointer turns null if that window is destroyed meanwhile, and the restore
    // at the end is then skipped.
    QPointer<QWidget> lowered;
    int level = RaisedWindows::normalLevel;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && RaisedWindows::level(window) == RaisedWindows::raisedLevel) {
            lowered = window;
            level = RaisedWindows::level(window);
            RaisedWindows::setLevel(window, RaisedWindows::normalLevel);
            break;
        }
    }
    // Read before the setting is written: afterwards the old folder could no longer be compared
    // with the pick.
    const QString shown = currentVaultPath();
    // A chooser supplied with the services takes the place of Qt's dialog.
    const auto chooser = m_services.chooseFolder ? m_services.chooseFolder : chooseWithDialog;
    const std::optional<QString> picked = chooser(window(), chooserMessage, shown);
    // A cancelled or empty pick leaves the setting alone, but still goes on to the restore of the
    // window level below.
    if (picked && !picked->isEmpty()) {
        AppSettings::setValue(SettingsKey::vaultPath, *picked);
        refresh();
        // The running store reads the setting only when it is made: without this it would
        // keep the old folder, and the notes of this session would land there.
        if (!VaultFolder::isSameFolder(*picked, shown) && m_services.notifications)
            m_services.notifications->post(NotificationName::VaultPathChanged);
    }
    if (lowered)
        RaisedWindows::setLevel(lowered, level);
}
