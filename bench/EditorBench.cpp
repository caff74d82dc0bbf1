// The live styling's cost: the whole pass over a 200,000-unit note and one keystroke's restyle
// in a 20,000-unit note, each beside a plain QTextDocument::setPlainText of the same text as
// the anchor measured in the same run; an editing command against a typed character in the
// same note; the format toolbar's decision on a long note with fenced blocks; the overlay's
// geometry pass (it runs at every paint) and a whole repaint against the styling pass.
#include "editor/MarkdownTextView.h"
#include "editor/StickyTextEditor.h"
#include "store/AppSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

const QString noteBlock = QStringLiteral(
    "# Weekend plan\n"
    "## Errands\n"
    "- [ ] Buy **fresh** bread and *good* coffee\n"
    "- [x] Return the library books\n"
    "1. Call the ~~plumber~~ electrician about the `fuse box`\n"
    "> Small steps, every day, and the rest follows.\n"
    "See [the map](https://example.com/map) and the colour #ff8800 for the door.\n"
    "Plain prose that goes on for a while so that lines wrap in a narrow note window.\n"
    "```python\n"
    "def greet(name):\n"
    "    # say hello\n"
    "    return f\"Hi {name}\"\n"
    "```\n"
    "---\n");

QString noteOf(qsizetype units) {
    QString text;
    while (text.size() < units)
        text += noteBlock;
    text.truncate(units);
    return text;
}

struct Editor {
    explicit Editor(const QString& text) {
        StickyTextEditor value;
        value.text = {[this] { return bound; }, [this](const QString& t) { bound = t; }};
        bound = text;
        host = std::make_unique<StickyTextEditorHost>(value);
        host->resize(320, 480);
        host->show();
        QApplication::processEvents();
    }
    MarkdownTextView* view() const { return host->textView(); }
    QString bound;
    std::unique_ptr<StickyTextEditorHost> host;
};

void BM_SetPlainText200k(benchmark::State& state) {
    const QString text = noteOf(200000);
    QTextDocument document;
    for (auto _ : state) {
        document.setPlainText(text);
        benchmark::DoNotOptimize(document.blockCount());
    }
}
BENCHMARK(BM_SetPlainText200k)->Unit(benchmark::kMillisecond);

// A change of the font size restyles every line from scratch.
void changeFontSize(MarkdownTextView* view, bool larger) {
    AppSettings::setValue(SettingsKey::editorFontSize, larger ? 13 : 12);
    view->applyMarkdownHighlighting();
}

void BM_WholeStylingPass200k(benchmark::State& state) {
    Editor editor(noteOf(200000));
    MarkdownTextView* view = editor.view();
    view->setSelectedRange({0, 0}); // reading from the top
    view->ensureCursorVisible();
    bool larger = false;
    for (auto _ : state) {
        larger = !larger;
        changeFontSize(view, larger);
        benchmark::DoNotOptimize(view->linesStyledByLastPass());
    }
}
BENCHMARK(BM_WholeStylingPass200k)->Unit(benchmark::kMillisecond);

// An ink flip keeps every line's styles and recolours them.
void BM_InkFlip200k(benchmark::State& state) {
    Editor editor(noteOf(200000));
    MarkdownTextView* view = editor.view();
    view->setSelectedRange({0, 0});
    view->ensureCursorVisible();
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        view->noteColorRef = dark ? NoteColor::black : NoteColor::yellow;
        view->applyMarkdownHighlighting();
        benchmark::DoNotOptimize(view->linesStyledByLastPass());
    }
}
BENCHMARK(BM_InkFlip200k)->Unit(benchmark::kMillisecond);

// The same, with the first screen painted.
void BM_WholeStylingPassAndRepaint200k(benchmark::State& state) {
    Editor editor(noteOf(200000));
    MarkdownTextView* view = editor.view();
    view->setSelectedRange({0, 0});
    view->ensureCursorVisible();
    bool larger = false;
    for (auto _ : state) {
        larger = !larger;
        changeFontSize(view, larger);
        view->viewport()->repaint();
    }
}
BENCHMARK(BM_WholeStylingPassAndRepaint200k)->Unit(benchmark::kMillisecond);

// The styling work alone: an editor never shown, whose document is not laid out, as the
// anchor's document is not.
void BM_StylingPassUnlaidOut200k(benchmark::State& state) {
    StickyTextEditor value;
    QString bound = noteOf(200000);
    value.text = {[&] { return bound; }, [&](const QString& t) { bound = t; }};
    StickyTextEditorHost host(value);
    MarkdownTextView* view = host.textView();
    bool larger = false;
    for (auto _ : state) {
        larger = !larger;
        changeFontSize(view, larger);
        benchmark::DoNotOptimize(view->linesStyledByLastPass());
    }
}
BENCHMARK(BM_StylingPassUnlaidOut200k)->Unit(benchmark::kMillisecond);

void BM_SetPlainText20k(benchmark::State& state) {
    const QString text = noteOf(20000);
    QTextDocument document;
    for (auto _ : state) {
        document.setPlainText(text);
        benchmark::DoNotOptimize(document.blockCount());
    }
}
BENCHMARK(BM_SetPlainText20k)->Unit(benchmark::kMicrosecond);

// A typed character (and its removal) through the text view: the edit, the binding write and
// the restyle; with `repaint`, the repaint of the visible text too.
void keystrokes(benchmark::State& state, bool repaint) {
    Editor editor(noteOf(20000));
    MarkdownTextView* view = editor.view();
    // In prose near the middle, away from fences.
    view->setSelectedRange({view->text().indexOf(QStringLiteral("Plain prose"), 10000) + 5, 0});
    view->ensureCursorVisible();
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        QKeyEvent press(QEvent::KeyPress, typed ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                        typed ? QStringLiteral("a") : QString());
        QApplication::sendEvent(view, &press);
        if (repaint)
            view->viewport()->repaint();
        benchmark::DoNotOptimize(view->linesStyledByLastPass());
    }
}

void BM_Keystroke20k(benchmark::State& state) {
    keystrokes(state, false);
}
BENCHMARK(BM_Keystroke20k)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeAndRepaint20k(benchmark::State& state) {
    keystrokes(state, true);
}
BENCHMARK(BM_KeystrokeAndRepaint20k)->Unit(benchmark::kMicrosecond);

void sendKey(MarkdownTextView* view, int key, Qt::KeyboardModifiers modifiers,
             const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(view, &press);
}

// Ctrl+B on a word, alternately wrapping it and taking the delimiters away again.
void BM_CommandBold20k(benchmark::State& state) {
    Editor editor(noteOf(20000));
    MarkdownTextView* view = editor.view();
    const qsizetype word = view->text().indexOf(QStringLiteral("Plain prose"), 10000);
    view->setSelectedRange({word, 5});
    view->ensureCursorVisible();
    for (auto _ : state) {
        sendKey(view, Qt::Key_B, Qt::ControlModifier);
        benchmark::DoNotOptimize(view->linesStyledByLastPass());
    }
}
BENCHMARK(BM_CommandBold20k)->Unit(benchmark::kMicrosecond);

// Return at the end of a task continues the list; the undo between runs is not measured.
void BM_CommandReturnInList20k(benchmark::State& state) {
    Editor editor(noteOf(20000));
    MarkdownTextView* view = editor.view();
    const QString item = QStringLiteral("good* coffee");
    const qsizetype end = view->text().indexOf(item, 10000) + item.size();
    view->ensureCursorVisible();
    for (auto _ : state) {
        state.PauseTiming();
        view->setSelectedRange({end, 0});
        state.ResumeTiming();
        sendKey(view, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        state.PauseTiming();
        view->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommandReturnInList20k)->Unit(benchmark::kMicrosecond);

// Which toolbar a settled selection gets, and where: fenced blocks over the whole text.
void BM_ToolbarDecision200k(benchmark::State& state) {
    Editor editor(noteOf(200000));
    MarkdownTextView* view = editor.view();
    const qsizetype word = view->text().indexOf(QStringLiteral("Plain prose"), 100000);
    view->setSelectedRange({word, 5});
    view->ensureCursorVisible();
    for (auto _ : state) {
        view->updateFormatToolbar();
        benchmark::DoNotOptimize(view->formatToolbar());
    }
}
BENCHMARK(BM_ToolbarDecision200k)->Unit(benchmark::kMicrosecond);

// The whole styling pass of a 20,000-unit note, the anchor of the overlay's figures there.
void BM_WholeStylingPass20k(benchmark::State& state) {
    Editor editor(noteOf(20000));
    MarkdownTextView* view = editor.view();
    view->setSelectedRange({0, 0});
    bool larger = false;
    for (auto _ : state) {
        larger = !larger;
        changeFontSize(view, larger);
        benchmark::DoNotOptimize(view->linesStyledByLastPass());
    }
}
BENCHMARK(BM_WholeStylingPass20k)->Unit(benchmark::kMicrosecond);

// The view scrolled to the middle of the note, the caret there.
MarkdownTextView* scrolledToMiddle(Editor& editor) {
    MarkdownTextView* view = editor.view();
    const qsizetype middle =
        view->text().indexOf(QStringLiteral("Plain prose"), view->text().size() / 2);
    view->setSelectedRange({middle, 0});
    view->ensureCursorVisible();
    QApplication::processEvents();
    return view;
}

void overlayGeometry(benchmark::State& state, qsizetype units) {
    Editor editor(noteOf(units));
    MarkdownTextView* view = scrolledToMiddle(editor);
    for (auto _ : state) {
        view->recomputeLinkBadgeOverlayGeometry();
        benchmark::DoNotOptimize(view->badgeOverlay().badgeRects.size());
    }
}

BENCHMARK_CAPTURE(overlayGeometry, 200k, 200000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(overlayGeometry, 20k, 20000)->Unit(benchmark::kMicrosecond);

// A whole paint of the visible text: the text, the overlay's geometry and drawing, the caret.
void repaint(benchmark::State& state, qsizetype units) {
    Editor editor(noteOf(units));
    MarkdownTextView* view = scrolledToMiddle(editor);
    for (auto _ : state)
        view->viewport()->repaint();
}

BENCHMARK_CAPTURE(repaint, 200k, 200000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(repaint, 20k, 20000)->Unit(benchmark::kMicrosecond);

// The first paint after an edit, when what the overlay reads of the whole text is read again;
// the note stays below the styling limit while it is typed in.
void BM_KeystrokeAndRepaint190k(benchmark::State& state) {
    Editor editor(noteOf(190000));
    MarkdownTextView* view = scrolledToMiddle(editor);
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        QKeyEvent press(QEvent::KeyPress, typed ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                        typed ? QStringLiteral("a") : QString());
        QApplication::sendEvent(view, &press);
        view->viewport()->repaint();
    }
}
BENCHMARK(BM_KeystrokeAndRepaint190k)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    AppSettings::useFile(settings.filePath(QStringLiteral("bench.conf")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
