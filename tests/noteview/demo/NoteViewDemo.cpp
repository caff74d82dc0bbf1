// The note view's demo harness (test-only): opens every note file of a folder marked open in a
// window of its own, through the window services' fake over a real store, so that the views
// can be looked at, driven with xdotool and photographed. Windows take the frames the files
// give them.
//
//   noteview-demo --vault DIR [--default-all-spaces true|false] [--ring NOTE.md]...
//                 [--pulse-every MS] [--halo-style STYLE] [--flash NOTE.md]...
//                 [--popover NOTE.md=KIND]... [--share NOTE.md] [--reminders]
//                 [--ready FILE] [--backdrop]
//
// --ring rings a note as the reminders do (raised with its halo, alarming, "ReminderFired",
// then a pulse every --pulse-every ms, 2000 by default; 0 keeps the first pulse on).
// --halo-style stores the look of ringing halos ("bloom", "rings", "both", "aura").
// --flash flashes a note (the one-shot aura) now and every 2 s. --popover opens one of a note's
// popovers: color, delete, rename, spaces, picker or countdown. --share opens a note's share
// menu. --reminders runs the reminder manager over the windows: due
// reminders ring, with their sound and desktop notifications. --ready names a file written
// once every window is shown and painted, for a script to wait on. --backdrop puts a
// patterned window under the notes, so that translucency shows. The harness runs until it is
// closed (or killed).
//
// The halos here stand in for the window manager's: made on a raise or a flash, faded out on
// a restore. The views have the app's own hooks (makeHooks()).

#include "editor/BundledFonts.h"
#include "noteview/AlarmHaloWindow.h"
#include "noteview/ReminderManager.h"
#include "noteview/StickyNoteView.h"
#include "noteview/VisualEffectBlur.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/WindowServices.h"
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
#include <map>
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

// The fake windows with halos as the window manager attaches them: below a ringing note until
// it is restored, and a one-shot aura for a flash.
class DemoWindows : public FakeNoteWindowServices {
public:
    DemoWindows(VaultManager& vault, WindowServices& windowServices)
        : FakeNoteWindowServices(vault)
        , m_windowServices(windowServices) {}

    void raiseForReminder(const Note& note) override {
        FakeNoteWindowServices::raiseForReminder(note);
        QWidget* p = panel(note.filename);
        if (!p)
            return;
        std::unique_ptr<AlarmHaloWindow>& halo = m_halos[note.filename];
        if (!halo) {
            halo = std::make_unique<AlarmHaloWindow>(p->geometry(), colorOf(note),
                                                     AlarmHaloRun::sustained(), std::nullopt,
                                                     m_windowServices);
            halo->attach(p);
        }
        p->raise();
    }

    void restoreAfterReminder(const QString& noteId) override {
        FakeNoteWindowServices::restoreAfterReminder(noteId);
        const auto it = m_halos.find(noteId);
        if (it == m_halos.end())
            return;
        AlarmHaloWindow* halo = it->second.release();
        m_halos.erase(it);
        halo->fadeOut(0.6, [halo] { halo->deleteLater(); });
    }

    void flashFocus(const QString& noteId) override {
        FakeNoteWindowServices::flashFocus(noteId);
        QWidget* p = panel(noteId);
        if (!p || m_halos.count(noteId))
            return;
        const NoteViewModel* vm = viewModel(noteId);
        auto* halo = new AlarmHaloWindow(p->geometry(), vm ? vm->color() : NoteColor::yellow,
                                         AlarmHaloRun::oneShot(QDateTime::currentDateTime(), 1.3),
                                         AlarmHaloStyle::aura, m_windowServices);
        halo->attach(p);
        QTimer::singleShot(1400, halo, [halo] { halo->deleteLater(); });
    }

    void rekeyNoteState(const QString& from, const QString& to) override {
        FakeNoteWindowServices::rekeyNoteState(from, to);
        const auto it = m_halos.find(from);
        if (it != m_halos.end()) {
            m_halos[to] = std::move(it->second);
            m_halos.erase(from);
        }
    }

    void closeWindow(const QString& noteId) override {
        m_halos.erase(noteId);
        FakeNoteWindowServices::closeWindow(noteId);
    }

private:
    NoteColor colorOf(const Note& note) const {
        const NoteViewModel* vm = viewModel(note.filename);
        return vm ? vm->color() : note.color;
    }

    WindowServices& m_windowServices;
    std::map<QString, std::unique_ptr<AlarmHaloWindow>> m_halos;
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
    const QCommandLineOption haloStyle(QStringLiteral("halo-style"),
                                       QStringLiteral("The look of ringing halos."),
                                       QStringLiteral("style"));
    const QCommandLineOption flash(QStringLiteral("flash"),
                                   QStringLiteral("A note to flash every 2 s."),
                                   QStringLiteral("note"));
    const QCommandLineOption popover(
        QStringLiteral("popover"), QStringLiteral("A note's popover to open."),
        QStringLiteral("note=color|delete|rename|spaces|picker|countdown"));
    const QCommandLineOption share(QStringLiteral("share"),
                                   QStringLiteral("A note whose share menu to open."),
                                   QStringLiteral("note"));
    const QCommandLineOption reminders(QStringLiteral("reminders"),
                                       QStringLiteral("Ring due reminders."));
    parser.addOptions({vault, defaultAllSpaces, ring, pulseEvery, ready, backdrop, haloStyle, flash,
                       popover, share, reminders});
    parser.process(app);
    if (!parser.isSet(vault)) {
        std::fprintf(stderr, "noteview-demo: --vault DIR is needed\n");
        return 1;
    }

    AppSettings::setValue(SettingsKey::vaultPath, parser.value(vault));
    if (parser.isSet(defaultAllSpaces))
        AppSettings::setValue(SettingsKey::defaultAllSpaces,
                              parser.value(defaultAllSpaces) == QLatin1String("true"));
    if (parser.isSet(haloStyle))
        AppSettings::setValue(SettingsKey::alarmHaloStyle, parser.value(haloStyle));
    DesktopSettings::current();
    registerBundledFonts();
    const std::unique_ptr<WindowServices> windowServices = WindowServices::create();
    VisualEffectBlur::setCompositorQuery(
        [services = windowServices.get()] { return services->hasCompositor(); });

    std::unique_ptr<Backdrop> under;
    if (parser.isSet(backdrop)) {
        under = std::make_unique<Backdrop>();
        under->show();
    }

    VaultManager store(true);
    DemoWindows services(store, *windowServices);
    services.hooks = makeHooks();
    for (const Note& note : store.notes()) {
        if (note.isOpen)
            services.showWindow(note);
    }
    std::unique_ptr<ReminderManager> manager;
    if (parser.isSet(reminders)) {
        manager = std::make_unique<ReminderManager>(
            store, [&services]() -> NoteWindowServices* { return &services; });
        services.onRekey = [&manager](const QString& from, const QString& to) {
            manager->rekeyNoteState(from, to);
        };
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

    QTimer flashing;
    const QStringList flashed = parser.values(flash);
    if (!flashed.isEmpty()) {
        const auto flashAll = [&services, flashed] {
            for (const QString& id : flashed)
                services.flashFocus(id);
        };
        QTimer::singleShot(200, flashAll);
        QObject::connect(&flashing, &QTimer::timeout, flashAll);
        flashing.start(2000);
    }
    // Once the windows are up and one has taken the focus (a popup closes when it moves).
    QTimer::singleShot(
        500, [&services, requests = parser.values(popover), shared = parser.values(share)] {
            const std::map<QString, NotePopoverKind> kinds = {
                {QStringLiteral("color"), NotePopoverKind::colorPicker},
                {QStringLiteral("delete"), NotePopoverKind::deleteConfirm},
                {QStringLiteral("rename"), NotePopoverKind::rename},
                {QStringLiteral("spaces"), NotePopoverKind::allSpaces},
                {QStringLiteral("picker"), NotePopoverKind::reminderPicker},
                {QStringLiteral("countdown"), NotePopoverKind::reminderCountdown},
            };
            for (const QString& request : requests) {
                const auto kind = kinds.find(request.section(u'=', 1));
                StickyNoteView* view = services.view(request.section(u'=', 0, 0));
                if (!view || kind == kinds.end())
                    continue;
                if (kind->second == NotePopoverKind::rename)
                    view->setRenameText(view->viewModel().title());
                view->setPopoverState(kind->second, true);
            }
            for (const QString& id : shared) {
                if (StickyNoteView* view = services.view(id))
                    view->shareNote();
            }
        });

    if (parser.isSet(ready)) {
        // After the first frames, the longest animation (the 0.55 s tint) and the popovers.
        QTimer::singleShot(1000, [path = parser.value(ready)] {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("ready\n");
        });
    }
    return app.exec();
}
