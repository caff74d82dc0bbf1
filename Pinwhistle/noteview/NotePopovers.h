#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QWidget;
class StickyNoteView;

// The contents of a note's title-bar popovers, each built when its popover opens and bound to
// its view: it reads the view's state and view model, and acts through the view and its
// callbacks.
namespace NotePopovers {

// "Rename Note", the name field (Return renames) and Cancel / Rename.
std::unique_ptr<QWidget> rename(StickyNoteView& view);
// `Delete "<title>"?` with Cancel / Delete; while it is on screen the view's delete key
// monitor is installed.
std::unique_ptr<QWidget> deleteConfirm(StickyNoteView& view);
// "Visible on all Spaces" and the button that takes the note to the current Space only.
std::unique_ptr<QWidget> allSpaces(StickyNoteView& view);
// The eight colour swatches and the intensity slider.
std::unique_ptr<QWidget> colorPicker(StickyNoteView& view);

// ---- Pieces the popovers share ----

enum class ButtonStyle {
    plain,       // the platform's own button
    prominent,   // filled with the accent colour
    destructive, // filled with red
};
// A button of the small control size.
QPushButton* button(const QString& text, ButtonStyle style, QWidget* parent);
// A plain-text label in the system font at `pixelSize` points, in the primary colour or, when
// `secondary`, in the palette's placeholder colour.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent,
              bool secondary = false);

} // namespace NotePopovers
