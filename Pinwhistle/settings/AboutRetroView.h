#pragma once

#include "platform/Clock.h"
#include "settings/AcknowledgmentsView.h"
#include "settings/BundleInfo.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class AboutMusic;
class DesktopSettings;
class RepaintTicker;
class MusicToggle;
class PushingHandsScene;
class QGraphicsOpacityEffect;
class QLabel;
class RetroButton;
class RetroMarquee;
class RetroScanlines;
class UpdateSession;
class QAbstractButton;

// The box's four accents, as hue, saturation and brightness.
struct AboutAccents {
    QColor neon = QColor::fromHsvF(0.42f, 0.85f, 1.0f);
    QColor neonAlt = QColor::fromHsvF(0.86f, 0.80f, 1.0f);
    QColor amber = QColor::fromHsvF(0.12f, 0.95f, 1.0f);
    QColor violet = QColor::fromHsvF(0.75f, 0.75f, 1.0f);
};

// The content of the About window: a black panel 420 wide and at least 600 high in the style
// of a home-computer demo. Pushing hands over a rippling dot field, the title art, version and
// build, CHECK FOR UPDATES, WEBSITE, DIAGNOSTICS and CONTACT, the copyright with a link to the
// credits sheet and a scrolling strip; scan lines and a violet frame over everything, and the
// music button in the top-right corner. Dragging its background moves the window.
class AboutRetroView : public QWidget {
    Q_OBJECT
public:
    using Accents = AboutAccents;

    // What the box works with, all given by its owner. Without music no music button shows;
    // without an update session (no app delegate) CHECK FOR UPDATES does nothing.
    struct Services {
        Clock* clock = &Clock::system();
        DesktopSettings* desktop = nullptr; // the current settings when null
        AboutMusic* music = nullptr;
        UpdateSession* updates = nullptr;
        std::function<void()> sendDiagnostics;        // Diagnostics::send when empty
        AcknowledgmentsView::FolderShower showFolder; // the file manager when empty
        BundleInfo info = BundleInfo::main();
    };

    static constexpr int boxWidth = 420;
    static constexpr int minimumHeight = 600;
    static constexpr int dotsFieldHeight = 300;
    static constexpr Clock::Milliseconds copiedFeedback{2500};
    static constexpr double creditsFade = 0.15;
    static const QString marqueeText;

    explicit AboutRetroView(Services services, Accents accents = Accents(),
                            QWidget* parent = nullptr);
    ~AboutRetroView() override;

    bool diagnosticsCopied() const { return m_diagnosticsCopied; }
    bool showsAcknowledgments() const { return m_showAcknowledgments; }
    void setShowAcknowledgments(bool show);

    static QString versionLine(const BundleInfo& info);

    // The pieces, for their owner's tests.
    RetroButton* updateButton() const { return m_update; }
    RetroButton* websiteButton() const { return m_website; }
    RetroButton* diagnosticsButton() const { return m_diagnostics; }
    RetroButton* contactButton() const { return m_contact; }
    QAbstractButton* creditsLink() const { return m_creditsLink; }
    MusicToggle* musicToggle() const { return m_musicToggle; }
    AcknowledgmentsView* acknowledgments() const { return m_acknowledgments; }
    PushingHandsScene* scene() const { return m_scene; }
    RetroMarquee* marquee() const { return m_marquee; }
    QWidget* titleMark() const { return m_title; }
    bool isAnimating() const;
    double creditsOpacity() const;

    QSize sizeHint() const override;

    // The dots of the field behind the scene, over the black of a box of size `box`.
    static void paintDotsField(QPainter& painter, const QSizeF& box, double t, bool reduceMotion);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildContent();
    void applyReduceMotion();
    void pressDiagnostics();
    void setDiagnosticsCopied(bool copied);
    void stepCreditsFade();
    bool reduceMotion() const;

    Services m_services;
    Accents m_accents;
    Clock& m_clock;
    DesktopSettings& m_desktop;
    bool m_diagnosticsCopied = false;
    bool m_showAcknowledgments = false;

    PushingHandsScene* m_scene = nullptr;
    QWidget* m_title = nullptr;
    RetroButton* m_update = nullptr;
    RetroButton* m_website = nullptr;
    RetroButton* m_diagnostics = nullptr;
    RetroButton* m_contact = nullptr;
    QAbstractButton* m_creditsLink = nullptr;
    RetroMarquee* m_marquee = nullptr;
    RetroScanlines* m_scanlines = nullptr;
    MusicToggle* m_musicToggle = nullptr;
    AcknowledgmentsView* m_acknowledgments = nullptr;
    QGraphicsOpacityEffect* m_creditsOpacity = nullptr;
    RepaintTicker* m_ticker = nullptr;
    std::unique_ptr<Clock::Timer> m_creditsTimer;
    double m_creditsFrom = 0;
    double m_creditsTo = 0;
    double m_creditsStart = 0;
};
