// The note view's demo harness (test-only): opens every note file of a folder marked open in a
// window of its own, through the window services' fake over a real store, so that the views
// can be looked at, driven with xdotool and photographed. Windows take the frames the files
// give them.
//
//   noteview-demo --vault DIR [--default-all-spaces true|false] [--ring NOTE.md]...
//                 [--pulse-every MS] [--ready FILE] [--backdrop]
//
// --ring rings a note as the reminders do (raised, alarming, "ReminderFired", then a pulse
// every --pulse-every ms, 2000 by default; 0 keeps the first pulse on). --ready names a file
// written once every window is shown and painted, for a script to wait on. --backdrop puts a
// patterned window under the notes, so that translucency shows. The harness runs until it is
// closed (or killed).
//
// To show more (popovers, the share picker, the halo), give the views their hooks in
// makeHooks() and add switches beside --ring.

#include "editor/BundledFonts.h"
#include "noteview/StickyNoteView.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/DesktopSettings.h"
#include "store/AppSettings.h"
#include "store/VaultManager.h"
#include "support/FakeNoteWindowServices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

StickyNoteView::Hooks makeHooks() {
    return StickyNoteView::defaultHooks();
}

// Diagonal stripes over the whole screen, below every other window.
class Backdrop : public QWidget {
public:
    Backdrop()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                               Qt::WindowDoesNotAcceptFocus) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xd8, 0xd2, 0xc4));
        painter.setPen(QPen(QColor(0x5b, 0x7f, 0xa8), 10));
        for (int x = -height(); x < width(); x += 40)
            painter.drawLine(x, height(), x + height(), 0);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("brindlemoss"));
    QCoreApplication::setApplicationName(QStringLiteral("Pinwhistle"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption vault(QStringLiteral("vault"), QStringLiteral("The notes folder."),
                                   QStringLiteral("dir"));
    const QCommandLineOption defaultAllSpaces(
        QStringLiteral("default-all-spaces"),
        QStringLiteral("The \"defaultAllSpaces\" setting to use."), QStringLiteral("bool"));
    const QCommandLineOption ring(QStringLiteral("ring"), QStringLiteral("A note to ring."),
                                  QStringLiteral("note"));
    const QCommandLineOption pulseEvery(QStringLiteral("pulse-every"),
                                        QStringLiteral("Milliseconds between alarm pulses."),
                                        QStringLiteral("ms"), QStringLiteral("2000"));
    const QCommandLineOption ready(QStringLiteral("ready"),
                                   QStringLiteral("A file written once the windows show."),
                                   QStringLiteral("file"));
    const QCommandLineOption backdrop(QStringLiteral("backdrop"),
                                      QStringLiteral("A patterned window under the notes."));
    parser.addOptions({vault, defaultAllSpaces, ring, pulseEvery, ready, backdrop});
    parser.process(app);
    if (!parser.isSet(vault)) {
        std::fprintf(stderr, "noteview-demo: --vault DIR is needed\n");
        return 1;
    }

    AppSettings::setValue(SettingsKey::vaultPath, parser.value(vault));
    if (parser.isSet(defaultAllSpaces))
        AppSettings::setValue(SettingsKey::defaultAllSpaces,
                              parser.value(defaultAllSpaces) == QLatin1String("true"));
    DesktopSettings::current();
    registerBundledFonts();

    std::unique_ptr<Backdrop> under;
    if (parser.isSet(backdrop)) {
        under = std::make_unique<Backdrop>();
        under->show();
    }

    VaultManager store(true);
    FakeNoteWindowServices services(store);
    services.hooks = makeHooks();
    for (const Note& note : store.notes()) {
        if (note.isOpen)
            services.showWindow(note);
    }

    const QStringList ringing = parser.values(ring);
    for (const QString& id : ringing) {
        for (const Note& note : store.notes()) {
            if (note.filename == id)
                services.raiseForReminder(note);
        }
        NotificationCenter::defaultCenter().post(NotificationName::ReminderFired, id);
    }
    QTimer pulse;
    const int every = parser.value(pulseEvery).toInt();
    if (!ringing.isEmpty() && every > 0) {
        QObject::connect(&pulse, &QTimer::timeout, [&ringing] {
            for (const QString& id : ringing) {
                NotificationCenter::defaultCenter().post(NotificationName::StickyGripAnimation, id,
                                                         {{"axis", QStringLiteral("both")}});
                NotificationCenter::defaultCenter().post(NotificationName::ReminderPulse, id);
            }
        });
        pulse.start(every);
    }

    if (parser.isSet(ready)) {
        // After the first frames and the longest animation (the 0.55 s tint).
        QTimer::singleShot(800, [path = parser.value(ready)] {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("ready\n");
        });
    }
    return app.exec();
}
