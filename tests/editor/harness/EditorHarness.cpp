// One note editor in a window of its own, for tests that drive it as a user would on a real
// display. The note text lives in a file: read at the start, rewritten on every binding write.
// Standard output reports what a test waits for, one line each: "ready", "selection L N",
// "written", "font-changed", "sound-ready" (the pop loaded), "dialog TEXT" when an alert or a
// question shows, "dialog-active TEXT" once it has the keyboard. Standard input takes commands, one
// per line: "open URL" opens a link as a click would; "badges" lists the centre of every link badge
// on the screen ("badge X Y", then "badges-end"); "buttons" the buttons of the dialogs shown
// ("button TEXT X Y", then "buttons-end"); "quit" ends.
//   editor_harness --text FILE --settings FILE [--color NAME] [--size WxH] [--select L N]
#include "editor/BundledFonts.h"
#include "editor/StickyTextEditor.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/SoundPlayer.h"
#include "store/AppResources.h"
#include "store/AppSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMessageBox>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

void report(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString place(const QPoint& global) {
    return QString::number(global.x()) + u' ' + QString::number(global.y());
}

// Reports every alert or question when it shows, and when the window manager has given it the
// keyboard (which comes later, on a busy machine much later).
class DialogReporter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                report((event->type() == QEvent::Show ? QStringLiteral("dialog ")
                                                      : QStringLiteral("dialog-active ")) +
                       box->text());
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("brindlemoss"));
    QCoreApplication::setApplicationName(QStringLiteral("Pinwhistle"));

    QCommandLineParser parser;
    const QCommandLineOption textOption(QStringLiteral("text"), QString(), QStringLiteral("file"));
    const QCommandLineOption settingsOption(QStringLiteral("settings"), QString(),
                                            QStringLiteral("file"));
    const QCommandLineOption colorOption(QStringLiteral("color"), QString(), QStringLiteral("name"),
                                         QStringLiteral("yellow"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QString(), QStringLiteral("WxH"),
                                        QStringLiteral("320x240"));
    const QCommandLineOption selectOption(QStringLiteral("select"), QString(),
                                          QStringLiteral("L,N"));
    parser.addOptions({textOption, settingsOption, colorOption, sizeOption, selectOption});
    parser.process(app);

    const QString textPath = parser.value(textOption);
    if (parser.isSet(settingsOption))
        AppSettings::useFile(parser.value(settingsOption));
    // Fonts, symbols and sounds from the build tree's bundle.
    AppResources::setBundlePathsForTesting(QString(), QStringLiteral(PW_BUILD_DIR "/") +
                                                          AppResources::moduleBundleName);
    registerBundledFonts();

    QString bound;
    {
        QFile file(textPath);
        if (file.open(QIODevice::ReadOnly))
            bound = QString::fromUtf8(file.readAll());
    }
    StickyTextEditor editor;
    editor.text = {[&] { return bound; },
                   [&](const QString& text) {
                       bound = text;
                       QFile file(textPath);
                       if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                           file.write(text.toUtf8());
                       file.close();
                       report(QStringLiteral("written"));
                   }};
    editor.noteColor =
        NoteColor::fromRawValue(parser.value(colorOption)).value_or(NoteColor::yellow);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Pinwhistle editor harness"));
    StickyTextEditorHost host(editor, &window);
    const QStringList size = parser.value(sizeOption).split(u'x');
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    host.resize(window.size());
    MarkdownTextView* view = host.textView();
    QPalette palette = window.palette();
    const SRGBColor body = editor.noteColor.paletteColor();
    palette.setColor(QPalette::Window,
                     QColor::fromRgbF(float(body.red), float(body.green), float(body.blue)));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    QObject::connect(view, &MarkdownTextView::selectionDidChange, view, [view] {
        const TextRange range = view->selectedRange();
        report(QStringLiteral("selection %1 %2").arg(range.location).arg(range.length));
    });
    const NotificationCenter::Token fontToken = NotificationCenter::defaultCenter().addObserver(
        NotificationName::EditorFontChanged,
        [](const Notification&) { report(QStringLiteral("font-changed")); });

    if (parser.isSet(selectOption)) {
        const QStringList parts = parser.value(selectOption).split(u',');
        view->setSelectedRange({parts.value(0).toInt(), parts.value(1).toInt()});
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        for (const QString& line : QString::fromUtf8(buffer, int(n)).split(u'\n')) {
            if (line.startsWith(u"open ")) {
                view->openLink(QUrl(line.mid(5)));
            } else if (line == u"badges") {
                view->recomputeLinkBadgeOverlayGeometry();
                const QPointF scroll = view->documentPoint({0, 0});
                for (const QRectF& rect : view->badgeOverlay().badgeRects) {
                    report(QStringLiteral("badge ") + place(view->viewport()->mapToGlobal(
                                                          (rect.center() - scroll).toPoint())));
                }
                report(QStringLiteral("badges-end"));
            } else if (line == u"buttons") {
                for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
                    if (!box->isVisible())
                        continue;
                    for (QAbstractButton* button : box->buttons()) {
                        report(QStringLiteral("button ") + button->text() + u' ' +
                               place(button->mapToGlobal(button->rect().center())));
                    }
                }
                report(QStringLiteral("buttons-end"));
            } else if (line == u"quit") {
                app.quit();
            }
        }
    });
    DialogReporter dialogs;
    app.installEventFilter(&dialogs);

    window.show();
    view->setFocus();
    report(QStringLiteral("ready"));
    if (Sound* pop = MarkdownTextView::popSound()) {
        const auto ready = [pop] {
            if (pop->status() == Sound::Status::Ready)
                report(QStringLiteral("sound-ready"));
        };
        QObject::connect(pop, &Sound::statusChanged, pop, ready);
        ready();
    }
    return app.exec();
}
