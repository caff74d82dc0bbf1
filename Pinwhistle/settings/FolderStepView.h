#pragma once

#include "settings/OnboardingServices.h"

#include <QWidget>

#include <functional>

class FolderButton;
class ProminentButton;
class PrefText;

// The onboarding's last step: the folder the notes will be kept in, another one picked with
// the desktop's folder chooser and written straight into "vaultPath", and "Let's Go".
class FolderStepView : public QWidget {
    Q_OBJECT
public:
    static const QString chooserMessage;

    FolderStepView(const OnboardingServices& services, bool dark, std::function<void()> onContinue,
                   QWidget* parent = nullptr);

    // The folder shown: the setting, else "Pinwhistle" in the Documents folder (or "~").
    QString currentVaultPath() const;

    void setDark(bool dark);
    FolderButton* folderButton() const { return m_folder; }
    ProminentButton* letsGoButton() const { return m_letsGo; }

    // The folder button's action.
    void selectVaultPath();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyColors();
    void refresh();

    OnboardingServices m_services;
    bool m_dark;
    std::function<void()> m_onContinue;
    PrefText* m_heading = nullptr;
    PrefText* m_explanation = nullptr;
    PrefText* m_footnote = nullptr;
    FolderButton* m_folder = nullptr;
    ProminentButton* m_letsGo = nullptr;
};
