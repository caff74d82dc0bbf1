#include "settings/FolderStepView.h"

#include "platform/gui/RaisedWindows.h"
#include "settings/OnboardingControls.h"
#include "settings/OnboardingEffects.h"
#include "settings/PreferencesView.h"
#include "settings/VaultFolder.h"
#include "store/AppSettings.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

const QString FolderStepView::chooserMessage =
    QStringLiteral("Select a folder to store your notes");

namespace {

const QImage& folderIcon() {
    static const QImage icon = downsampledBundledIcon(QStringLiteral("folder_vault"), 192);
    return icon;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

class IconSlot final : public QWidget {
public:
    explicit IconSlot(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(96, 76);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintOnboardingStepIcon(p, folderIcon(), QStringLiteral("folder.fill"), 76,
                                QRectF(rect()).center(), OnboardingLook::accent());
    }
};

std::optional<QString> chooseWithDialog(QWidget* parent, const QString& message,
                                        const QString& start) {
    const QString folder = QFileDialog::getExistingDirectory(parent, message, start);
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
    column->addStretch(1);
    column->addWidget(new IconSlot(this), 0, Qt::AlignHCenter);
    column->addSpacing(12);

    m_heading = new QLabel(QStringLiteral("Notes Folder"), this);
    m_heading->setFont(PreferencesStyle::font(nullptr, 17, QFont::DemiBold));
    m_heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_heading);
    column->addSpacing(4);

    m_explanation = new QLabel(QStringLiteral("Choose where to keep your notes."), this);
    m_explanation->setFont(PreferencesStyle::font(nullptr, 13));
    m_explanation->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_explanation);
    column->addSpacing(24);

    auto* folderRow = new QVBoxLayout;
    folderRow->setContentsMargins(40, 0, 40, 0);
    m_folder = new FolderButton(this);
    folderRow->addWidget(m_folder);
    column->addLayout(folderRow);
    column->addSpacing(10);

    m_footnote = new QLabel(
        QStringLiteral("Stored as plain markdown files.\nChange anytime in Preferences."), this);
    m_footnote->setFont(PreferencesStyle::font(nullptr, 11));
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
    setTextColor(m_heading, OnboardingLook::primary(m_dark));
    setTextColor(m_explanation, OnboardingLook::secondary(m_dark));
    QColor footnote = OnboardingLook::secondary(m_dark);
    footnote.setAlphaF(footnote.alphaF() * 0.7f);
    setTextColor(m_footnote, footnote);
    m_folder->setDark(m_dark);
}

void FolderStepView::refresh() {
    m_folder->setPath(currentVaultPath());
}

void FolderStepView::showEvent(QShowEvent* event) {
    refresh();
    QWidget::showEvent(event);
}

void FolderStepView::selectVaultPath() {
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
    const QString shown = currentVaultPath();
    const auto chooser = m_services.chooseFolder ? m_services.chooseFolder : chooseWithDialog;
    const std::optional<QString> picked = chooser(window(), chooserMessage, shown);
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
