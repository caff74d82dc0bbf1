// The text view's editing commands, its key table and link opening.
#include "editor/MarkdownTextView.h"

#include "editor/DocumentText.h"
#include "platform/gui/SoundPlayer.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <array>

namespace {

// How a row of the key table compares the modifiers held.
enum class Modifiers {
    exactly,       // exactly the row's modifiers
    shiftOptional, // the row's modifiers, with or without Shift
    none,          // no modifier at all
    any,
};

// A row is plain data with a captureless lambda, so run is an ordinary function pointer and gets
// the view and the event as arguments.
struct Shortcut {
    std::array<int, 2> keys; // a second key code where Qt names one key two ways, else 0
    // Not looked at when the rule is none or any.
    Qt::KeyboardModifiers modifiers;
    Modifiers rule;
    // True when the key was handled; false hands it to the base class.
    bool (*run)(MarkdownTextView& view, const QKeyEvent& event);
};

// On macOS, Qt reports the Command key as ControlModifier by default, so one table serves both
// kinds of keyboard.
constexpr Qt::KeyboardModifiers command = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers commandShift = Qt::ControlModifier | Qt::ShiftModifier;

// Reports the key as handled whatever wrapSelection did. In a read-only view the text stays as it
// is and the key still does not reach the base class.
bool wrap(MarkdownTextView& view, const QString& delimiter) {
    view.wrapSelection(delimiter);
    return true;
}

// Tested in this order; the first row that matches takes the key. Shift-Tab arrives as
// Backtab, Ctrl+Shift+= as Plus; the Backspace key is the delete key of the table.
const std::array<Shortcut, 13> shortcuts = {{
    {{Qt::Key_Backspace, 0},
     commandShift,
     Modifiers::exactly,
     [](MarkdownTextView& v, const QKeyEvent&) {
         // The callback may be unset; the key is taken all the same, so it does not fall back to
         // deleting text.
         if (v.onRequestDelete)
             v.onRequestDelete();
         return true;
     }},
    {{Qt::Key_B, 0},
     command,
     Modifiers::exactly,
     [](MarkdownTextView& v, const QKeyEvent&) { return wrap(v, QStringLiteral("**")); }},
    {{Qt::Key_I, 0},
     command,
     Modifiers::exactly,
     [](MarkdownTextView& v, const QKeyEvent&) { return wrap(v, QStringLiteral("*")); }},
    {{Qt::Key_E, 0},
     command,
     Modifiers::exactly,
     [](MarkdownTextView& v, const QKeyEvent&) { return wrap(v, QStringLiteral("`")); }},
    {{Qt::Key_X, 0},
     commandShift,
     Modifiers::exactly,
     [](MarkdownTextView& v, const QKeyEvent&) { return wrap(v, QStringLiteral("~~")); }},
    {{Qt::Key_V, 0},
     commandShift,
     Modifiers::exactly,
     [](MarkdownTextView& v, const QKeyEvent&) {
         v.pasteAsPlainText();
         return true;
     }},
    {{Qt::Key_K, 0},
     command,
     Modifiers::exactly,
     [](MarkdownTextView& v, const QKeyEvent&) {
         v.insertLink();
         return true;
     }},
    {{Qt::Key_L, 0},
     command,
     Modifiers::exactly,
     [](MarkdownTextView& v, const QKeyEvent&) {
         v.toggleListPrefix(QStringLiteral("- "));
         return true;
     }},
    {{Qt::Key_T, 0},
     command,
     Modifiers::exactly,
     [](MarkdownTextView& v, const QKeyEvent&) {
         v.toggleListPrefix(QStringLiteral("- [ ] "));
         return true;
     }},
    {{Qt::Key_Equal, Qt::Key_Plus},
     command,
     Modifiers::shiftOptional,
     [](MarkdownTextView& v, const QKeyEvent&) {
         // Shift is optional because the plus sign often shares a key with "=": Ctrl+= and
         // Ctrl+Shift+= both enlarge by one step.
         v.adjustEditorFontSize(1);
         return true;
     }},
    {{Qt::Key_Minus, 0},
     command,
     Modifiers::exactly,
     [](MarkdownTextView& v, const QKeyEvent&) {
         v.adjustEditorFontSize(-1);
         return true;
     }},
    {{Qt::Key_Return, 0},
     {},
     Modifiers::none,
     [](MarkdownTextView& v, const QKeyEvent&) { return v.handleAutoList(); }},
    {{Qt::Key_Tab, Qt::Key_Backtab},
     {},
     Modifiers::any,
     [](MarkdownTextView& v, const QKeyEvent& e) {
         // Both signs of Shift-Tab are accepted, the key code and the modifier, so the direction
         // does not depend on how the platform reports it.
         const bool outdent =
             e.key() == Qt::Key_Backtab || e.modifiers().testFlag(Qt::ShiftModifier);
         return v.indentSelectedLines(outdent);
     }},
}};

// The modifiers a row compares: the keypad counts, so keypad keys are other keys.
Qt::KeyboardModifiers heldModifiers(const QKeyEvent& event) {
    // The mask drops the keyboard-group modifier, which would upset an exact comparison. Keypad
    // minus with Ctrl keeps its keypad bit, so it does not equal the row for Ctrl+minus.
    return event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                Qt::MetaModifier | Qt::KeypadModifier);
}

// Returns a pointer into the constant table, valid for the life of the program, or null. A row
// whose key fits but whose modifiers do not is passed over.
const Shortcut* shortcutFor(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = heldModifiers(event);
    for (const Shortcut& row : shortcuts) {
        // The zero test matters because a key event may carry key code 0 when no known key caused
        // it; without it, such an event would match the unused second slot.
        if (event.key() != row.keys[0] && (row.keys[1] == 0 || event.key() != row.keys[1]))
            continue;
        bool matches = false;
        switch (row.rule) {
        case Modifiers::exactly:
            matches = held == row.modifiers;
            break;
        case Modifiers::shiftOptional:
            // Shift is taken out of what is held before comparing. Ctrl+Shift becomes Ctrl and
            // matches; Ctrl+Alt+Shift becomes Ctrl+Alt and does not.
            matches = (held & ~Qt::KeyboardModifiers(Qt::ShiftModifier)) == row.modifiers;
            break;
        case Modifiers::none:
            // Shift+Return therefore finds no row and is left to the base class.
            matches = held == Qt::NoModifier;
            break;
        case Modifiers::any:
            matches = true;
            break;
        }
        if (matches)
            return &row;
    }
    return nullptr;
}

// One state for the whole process, shared by the views.
struct PopSound {
    SoundPlayer* player = nullptr; // the system's when null
    // True once loading was tried, even without success, so a missing sound is looked up and
    // logged once per player.
    bool loaded = false;
    // Becomes null by itself when the application object deletes the sound, so no dangling pointer
    // is left here.
    QPointer<Sound> sound; // owned by the application object
};

// Built at the first call rather than at program start.
PopSound& popSoundState() {
    static PopSound state;
    return state;
}

} // namespace

// Says that a row matches, not that it will act: Return matches here, yet runShortcut can still
// give false when there is no list to continue.
bool MarkdownTextView::isShortcut(const QKeyEvent& event) {
    return shortcutFor(event) != nullptr;
}

// False covers both no matching row and a row that declined. The event's accepted flag is not
// touched.
bool MarkdownTextView::runShortcut(QKeyEvent* event) {
    const Shortcut* row = shortcutFor(*event);
    return row && row->run(*this, *event);
}

// The one way the commands below change the text. False means the view is read-only; true does not
// promise that the text differs.
bool MarkdownTextView::applyEdit(const EditingCommands::Edit& edit) {
    if (isReadOnly())
        return false;
    const qsizetype length = m_text.size();
    // The end is clamped from the start upwards, so the range cannot turn around. For a text of
    // 10, a range of 8 to 15 becomes 8 to 10, and one of 12 to 15 becomes the empty range at 10.
    const qsizetype from = std::clamp<qsizetype>(edit.range.location, 0, length);
    const qsizetype to = std::clamp<qsizetype>(edit.range.end(), from, length);
    // A command is a step of its own: typing before and after it does not merge with it.
    m_undo.breakMerging();
    QTextCursor cursor = rangeCursor(from, to);
    if (edit.replacement.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(DocumentText::fromNote(edit.replacement));
    m_undo.breakMerging();
    // Set after the edit, because its offsets count in the changed text. Without one, the
    // selection stays where the edit left it.
    if (edit.selection)
        setSelectedRange(*edit.selection);
    return true;
}

// EditingCommands works out an edit from the text and the selection and changes nothing itself;
// applyEdit carries it out. The commands that follow keep to this split.
void MarkdownTextView::wrapSelection(const QString& delimiter) {
    applyEdit(EditingCommands::wrapSelection(m_text, selectedRange(), delimiter));
}

void MarkdownTextView::insertLink() {
    applyEdit(EditingCommands::insertLink(m_text, selectedRange()));
}

void MarkdownTextView::toggleListPrefix(const QString& prefix) {
    applyEdit(EditingCommands::toggleListPrefix(m_text, selectedRange(), prefix));
}

void MarkdownTextView::cycleHeading() {
    applyEdit(EditingCommands::cycleHeading(m_text, selectedRange()));
}

// False when there is no checkbox at the location or the view is read-only. handleOverlayClick
// passes this on, so the click then goes to the text.
bool MarkdownTextView::toggleCheckbox(qsizetype location) {
    const std::optional<EditingCommands::Edit> edit =
        EditingCommands::toggleCheckbox(m_text, location);
    return edit && applyEdit(*edit);
}

// False lets Return insert its ordinary line break, which is what happens when continueList has
// nothing to offer.
bool MarkdownTextView::handleAutoList() {
    if (isReadOnly())
        return false;
    const std::optional<EditingCommands::Edit> edit =
        EditingCommands::continueList(m_text, selectedRange());
    return edit && applyEdit(*edit);
}

// Whether the key is taken and whether the text changes are separate answers: a handled Tab with
// no edit leaves the text alone and is still kept from the base class.
bool MarkdownTextView::indentSelectedLines(bool outdent) {
    if (isReadOnly())
        return false;
    const EditingCommands::Indentation result =
        EditingCommands::indentLines(m_text, selectedRange(), outdent);
    if (result.edit)
        applyEdit(*result.edit);
    return result.handled;
}

// transformCode decides whether the selection has code to change and gets the change as a
// function. Without an edit, nothing happens and no undo boundary is set. The next two commands
// differ just in the function passed.
void MarkdownTextView::toggleCommentInSelection() {
    if (auto edit =
            EditingCommands::transformCode(m_text, selectedRange(), EditingCommands::toggleComment))
        applyEdit(*edit);
}

void MarkdownTextView::indentSelectionInCodeBlock() {
    if (auto edit =
            EditingCommands::transformCode(m_text, selectedRange(), EditingCommands::indentCode))
        applyEdit(*edit);
}

void MarkdownTextView::outdentSelectionInCodeBlock() {
    if (auto edit =
            EditingCommands::transformCode(m_text, selectedRange(), EditingCommands::outdentCode))
        applyEdit(*edit);
}

// ---------------------------------------------------------------------------------------
// Links

Sound* MarkdownTextView::popSound() {
    // Loads at first use and keeps the result. The caller must not delete the sound and has to
    // expect null.
    PopSound& state = popSoundState();
    if (!state.loaded) {
        // Set before the attempt, so a failed load is not repeated at the next link.
        state.loaded = true;
        SoundPlayer& player = state.player ? *state.player : SoundPlayer::system();
        std::unique_ptr<Sound> sound = player.load(QStringLiteral("pop"), QStringLiteral("wav"));
        if (sound) {
            // The application object becomes the parent while the unique_ptr still holds the
            // sound; release then leaves the parent as its one owner.
            sound->setParent(QCoreApplication::instance());
            state.sound = sound.release();
        } else {
            DiagnosticLog::shared().append(
                QStringLiteral("pop.wav does not ship; links that cannot open make no sound"),
                QStringLiteral("sound"));
        }
    }
    return state.sound;
}

// The sound of the former player is deleted and the state starts afresh, so the next popSound
// loads from the new one. The player is not owned here and has to outlive its use.
void MarkdownTextView::setSoundPlayer(SoundPlayer* player) {
    PopSound& state = popSoundState();
    delete state.sound.data();
    state = PopSound{player, false, nullptr};
}

// An opener that is set replaces the desktop's. True means the URL was taken on, not that a page
// was shown.
bool MarkdownTextView::openWithOpener(const QUrl& url) {
    return linkOpener ? linkOpener(url) : QDesktopServices::openUrl(url);
}

void MarkdownTextView::openLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // "example.com" without a scheme parses as a relative path, so there is nothing that could
    // open it.
    if (scheme.isEmpty()) {
        showCannotOpen(url, false);
        return;
    }
    // Web and mail addresses open at once; anything else (a file, a program's own scheme) is
    // written by whoever wrote the note, so the user says first whether it opens.
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") {
        if (!openWithOpener(url))
            showCannotOpen(url, true);
        return;
    }
    askToOpen(url);
}

void MarkdownTextView::askToOpen(const QUrl& url) {
    if (!window()->isVisible())
        return;                                 // nobody to ask: it stays closed
    auto* question = new QMessageBox(window()); // deleted when closed
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setIcon(QMessageBox::Question);
    question->setText(QStringLiteral("Open this link?"));
    // Shown fully encoded, so spaces and characters outside ASCII appear as percent codes.
    question->setInformativeText(QStringLiteral("This link is not a web or mail address:\n") +
                                 url.toString(QUrl::FullyEncoded));
    QPushButton* open = question->addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
    QPushButton* cancel = question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel answers both Return and Escape; opening takes a deliberate choice of the other
    // button.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    question->setWindowModality(Qt::WindowModal);
    // The answer comes after this function has returned, so the URL is captured by value. With the
    // view as context, the connection ends if the view is destroyed first.
    connect(question, &QMessageBox::buttonClicked, this,
            [this, open, url](QAbstractButton* button) {
                if (button == open && !openWithOpener(url))
                    showCannotOpen(url, true);
            });
    m_linkQuestion = question;
    question->open();
}

// The flag picks the wording: true after an opener refused the URL, false when the link has no
// scheme. The sound comes before the visibility test, so it plays for a hidden window too.
void MarkdownTextView::showCannotOpen(const QUrl& url, bool failed) {
    if (AppSettings::boolDefaultingTrue(SettingsKey::soundEnabled)) {
        if (Sound* sound = popSound()) {
            if (sound->isPlaying())
                sound->stop();
            sound->play();
        }
    }
    if (!window()->isVisible())
        return;
    const QString informative =
        failed ? QStringLiteral("The link couldn't be opened:\n") + url.toString(QUrl::FullyEncoded)
               : QStringLiteral("This link has no URL scheme. Try something like "
                                "https://example.com between the parentheses.");
    auto* alert = new QMessageBox(window()); // deleted when closed
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Information);
    alert->setText(QStringLiteral("Can't open this link"));
    alert->setInformativeText(informative);
    alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert->setWindowModality(Qt::WindowModal);
    m_linkAlert = alert;
    // open() does not block; the dialog deletes itself once closed.
    alert->open();
}
