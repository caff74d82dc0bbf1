/*
 * Deletes a note behind a puff of smoke. deleteNote hides the panel and starts the sound at once,
 * but the note, its window and its reminder go only in finish, which the puff's completion calls;
 * until then the id stays in m_deleting. A note without a panel goes straight to finish.
 * PuffWindow draws frames cut from one image strip and tinted in the note's colour, while
 * NoteDeletion times the frames and keeps track of the live puffs in m_puffs.
 */
#include "windows/NoteDeletion.h"

#include "noteview/NoteViewModel.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/SoundPlayer.h"
#include "platform/gui/WindowServices.h"
#include "store/AppResources.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"
#include "windows/FrameGeometry.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QBitmap>
#include <QPainter>
#include <QWindow>

#include <algorithm>

using namespace FrameGeometry;

// ---- The puff ----

PuffWindow::PuffWindow(const std::vector<QImage>& frames, const QPoint& center,
                       WindowServices& services)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint | Qt::WindowStaysOnTopHint)
    , m_frames(frames)
    , m_services(services) {
    // Qt needs this set before the native window is created. The attributes after it keep the puff
    // from taking the keyboard or mouse clicks from the windows around it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Pinwhistle puff"));
    setGeometry(center.x() - side / 2, center.y() - side / 2, side, side);
    updateShape();
}

// Cuts the strip into frames of equal width and tints each one. An empty result, for a missing
// image or one too narrow to cut, tells the caller to skip the puff. Pixels left over by the
// integer division are ignored at the right end.
std::vector<QImage> PuffWindow::tintedFrames(const QImage& strip, const QColor& tint) {
    if (strip.isNull() || strip.width() < frameCount)
        return {};
    const int width = strip.width() / frameCount;
    const int height = strip.height();
    std::vector<QImage> frames;
    for (int i = 0; i < frameCount; ++i) {
        QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRect(0, 0, width, height), strip, QRect(i * width, 0, width, height));
        // SourceAtop colours only where smoke is already drawn and keeps its alpha, so the clear
        // area stays clear. With a tint of alpha 0.7, an opaque pixel becomes 70 percent tint and
        // 30 percent original.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(frame.rect(), tint);
        painter.end();
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The mask is renewed along with the picture: without a compositor, a new frame would otherwise be
// cut to the outline of the old one.
void PuffWindow::showFrame(int index) {
    m_current = std::clamp(index, 0, int(m_frames.size()) - 1);
    updateShape();
    update();
}

void PuffWindow::updateShape() {
    if (m_services.hasCompositor() || m_frames.empty()) {
        clearMask();
        return;
    }
    // Without a compositor the clear pixels would be black: only the smoke is the window.
    const QImage scaled = m_frames[std::size_t(m_current)].scaled(size(), Qt::KeepAspectRatio,
                                                                  Qt::SmoothTransformation);
    // The mask image has the size of the window, with the scaled frame centred in it just as
    // paintEvent draws it. If the two placements differed, the mask would cut into the smoke.
    QImage mask(size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.drawImage((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    painter.end();
    const QRegion region(QBitmap::fromImage(mask.createAlphaMask()));
    // An empty region would clear the shape (a whole square): a last, clear frame hides instead.
    if (region.isEmpty())
        setMask(QRegion(0, 0, 1, 1));
    else
        setMask(region);
}

void PuffWindow::paintEvent(QPaintEvent*) {
    if (m_frames.empty())
        return;
    QPainter painter(this);
    // Source mode writes the transparent colour over what was there. Blending it as usual would
    // change nothing, and the previous frame would show through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& frame = m_frames[std::size_t(m_current)];
    // Scaled proportionally to fill the window, centred.
    const QSizeF fitted = QSizeF(frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                        fitted.width(), fitted.height());
    painter.drawImage(target, frame);
}

// ---- Deleting ----

NoteDeletion::NoteDeletion(StickyWindowManager& manager, SoundPlayer& sounds)
    : m_manager(manager)
    , m_sounds(sounds) {}

// Puffs have no parent widget, so they are deleted here. The pointer of a puff that is already
// gone is null, and deleting null does nothing.
NoteDeletion::~NoteDeletion() {
    for (const QPointer<PuffWindow>& puff : m_puffs)
        delete puff.data();
}

Sound* NoteDeletion::deleteSound() {
    // The flag records the attempt, not its success, so a missing file is looked for and logged
    // only once.
    if (!m_soundLoaded) {
        m_soundLoaded = true;
        m_deleteSound = m_sounds.load(QStringLiteral("delete"), QStringLiteral("wav"));
        if (!m_deleteSound)
            DiagnosticLog::shared().append(
                QStringLiteral("delete.wav not found in bundle — delete sound disabled"),
                QStringLiteral("window"));
    }
    return m_deleteSound.get();
}

void NoteDeletion::deleteNote(const Note& given) {
    // A copy: the caller's note may be the store's own entry, which the deleting removes.
    const Note note = given;
    const QString id = note.filename;
    StickyPanel* panel = m_manager.panel(id);
    if (!panel) {
        finish(note);
        return;
    }
    // Frame and colour are read while the window and view model still exist, since the puff needs
    // them later. The view model's colour comes first because it is the one on screen.
    const QRectF frame = panel->frame();
    const NoteViewModel* vm = m_manager.viewModel(id);
    const NoteColor color = vm ? vm->color() : note.color;
    m_deleting.insert(id);
    panel->hide();
    if (AppSettings::boolDefaultingTrue(SettingsKey::soundEnabled)) {
        if (Sound* sound = deleteSound()) {
            // All deletions share one sound, so it is stopped first to start over when notes are
            // deleted in quick succession.
            sound->stop();
            sound->play();
        }
    }
    QPointer<StickyWindowManager> manager(&m_manager);
    // The puff starts on a later turn of the clock, after this call has returned. The frame,
    // colour and note are captured by value, so nothing depends on the caller's note living that
    // long.
    m_manager.clock().singleShot(&m_manager, Clock::Milliseconds(0),
                                 [this, manager, frame, color, note] {
                                     if (!manager)
                                         return;
                                     playPoofAnimation(frame, color, [this, manager, note] {
                                         if (manager)
                                             finish(note);
                                     });
                                 });
}

void NoteDeletion::finish(Note note) {
    const QString id = note.filename;
    m_deleting.remove(id);
    VaultManager& store = m_manager.vaultManager();
    const QList<Note>& notes = store.notes();
    // Checked now and not in deleteNote, because the note may leave the store while the puff
    // plays. Closing could otherwise write the deleted file again.
    const bool inStore =
        std::any_of(notes.begin(), notes.end(), [&id](const Note& n) { return n.filename == id; });
    // A note gone from the store is not written back by the closing.
    if (!inStore)
        m_manager.forgetViewModel(id);
    // The window closes before the store deletes the note, so a save made by the closing is
    // followed by the deletion and not the other way round.
    m_manager.closeWindow(id);
    store.deleteNote(note);
    m_manager.tearDownReminder(note);
    StickyPanel::checkTutorialNoteDeleted(id, m_manager.notifications());
}

// Runs the completion right away when motion is reduced or there is no usable image, so the
// deletion does not depend on the picture. Otherwise it runs after puffLifetime.
void NoteDeletion::playPoofAnimation(const QRectF& frame, NoteColor color,
                                     std::function<void()> completion) {
    if (DesktopSettings::current().reduceMotion()) {
        completion();
        return;
    }
    const std::optional<QString> path =
        AppResources::url(QStringLiteral("puff"), QStringLiteral("png"));
    const QImage strip = path ? QImage(*path) : QImage();
    const SRGBColor c = color.paletteColor();
    const std::vector<QImage> frames = PuffWindow::tintedFrames(
        strip, QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), 0.7f));
    if (frames.empty()) {
        completion();
        return;
    }
    // The panel's frame has y up while Qt places widgets with y down, so it is converted before
    // its centre is taken.
    const QRectF global = m_manager.screens().fromWindowSystem(frame);
    auto* puff = new PuffWindow(frames, global.center().toPoint(), m_manager.windowServices());
    m_puffs.push_back(puff);
    m_manager.windowServices().showWithoutActivating(WindowServices::windowOf(puff));
    QPointer<PuffWindow> weak(puff);
    Clock& clock = m_manager.clock();
    for (int i = 1; i < PuffWindow::frameCount; ++i) {
        // Every frame gets its own timer, counted from now: frame 3 is due after three intervals.
        // The weak pointer covers a puff that is destroyed before its timers fire.
        clock.singleShot(puff, frameInterval * i, [weak, i] {
            if (weak)
                weak->showFrame(i);
        });
    }
    // Tied to the manager and not to the puff: the completion deletes the note, and must run even
    // if the puff window has gone early.
    clock.singleShot(&m_manager, puffLifetime, [this, weak, completion = std::move(completion)] {
        if (weak) {
            weak->hide();
            weak->deleteLater();
        }
        // deleteLater destroys the puff only once control is back in the event loop, so the weak
        // pointer still matches its entry here. If the puff was gone already, the pointer is null
        // and clears the null entries.
        m_puffs.erase(std::remove(m_puffs.begin(), m_puffs.end(), weak), m_puffs.end());
        completion();
    });
}
