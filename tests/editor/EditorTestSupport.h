/*
 * Gives the editor tests a shown, focused editor whose text binding reads and writes a string in
 * the fixture. Tests call open first, since the view belongs to the host created there, and then
 * use the helpers that find a place in the text by a search string and read its format.
 */
#pragma once

#include "FontTestSupport.h"

#include "editor/MarkdownTextView.h"
#include "editor/StickyTextEditor.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// One note editor in a window of its own, bound to a text the test keeps, with its own
// settings file. `writes` counts the binding writes.
class EditorFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FontTestSupport::registerShippedFonts(); }

    void open(const QString& text, NoteColor color = NoteColor::yellow, double opacity = 0.85) {
        bound = text;
        // Opening again builds the new host before the old one is destroyed. The write count isn't
        // reset.
        host = std::make_unique<StickyTextEditorHost>(editorValue(color, opacity));
        host->resize(360, 460);
        host->show();
        view()->setFocus();
    }

    StickyTextEditor editorValue(NoteColor color, double opacity) {
        StickyTextEditor editor;
        editor.text = {[this] { return bound; },
                       [this](const QString& t) {
                           bound = t;
                           ++writes;
                       }};
        editor.noteColor = color;
        editor.noteOpacity = opacity;
        return editor;
    }

    MarkdownTextView* view() const { return host->textView(); }

    void placeCaret(qsizetype position) { view()->setSelectedRange({position, 0}); }
    void placeCaretAt(const QString& needle, qsizetype offset = 0) {
        const qsizetype at = view()->text().indexOf(needle);
        // A failed ASSERT leaves only this helper; the calling test goes on with the old caret.
        ASSERT_GE(at, 0) << needle.toStdString();
        placeCaret(at + offset);
    }
    // No check for a missing needle: the result is then offset - 1.
    qsizetype positionOf(const QString& needle, qsizetype offset = 0) const {
        return view()->text().indexOf(needle) + offset;
    }

    QTextCharFormat formatAt(const QString& needle, qsizetype offset = 0) const {
        return view()->formatAt(positionOf(needle, offset));
    }
    double alphaAt(const QString& needle, qsizetype offset = 0) const {
        return formatAt(needle, offset).foreground().color().alphaF();
    }
    int pixelSizeAt(const QString& needle, qsizetype offset = 0) const {
        return formatAt(needle, offset).font().pixelSize();
    }

    ScopedSettingsFile settings;
    // Qt's offscreen platform says so for every window shown.
    TestEnvironment::ExpectedWarning sizeHints{QStringLiteral("propagateSizeHints")};
    QString bound;
    int writes = 0;
    // Declared last and so destroyed first, while the string and the counter that its binding
    // reaches through the fixture still exist.
    std::unique_ptr<StickyTextEditorHost> host;
};
