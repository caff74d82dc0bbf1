// The editor's text functions on 200,000-character inputs. The anchor is one split of the note
// into lines, the least any line-by-line function has to do; compare each median with it.
#include "editor/CalendarDrop.h"
#include "editor/CaretLine.h"
#include "editor/CodeCommentToggle.h"
#include "editor/CodeDetect.h"
#include "editor/CodeIndent.h"
#include "editor/ColorFormats.h"
#include "editor/FencedBlockDetector.h"
#include "editor/HeadingCycle.h"
#include "editor/HexColorDetector.h"
#include "editor/LineMarker.h"
#include "editor/MarkdownAutoFormat.h"
#include "editor/PasteTitle.h"
#include "editor/PlainURLDetector.h"
#include "editor/SyntaxTokens.h"

#include "BenchTextInputs.h"

#include <QGuiApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

using namespace BenchTextInputs;

// A note with every construct the functions look for.
const QString& note() {
    // Built on the first call and kept, so every benchmark reads the same string by reference and
    // later calls cost no more than a check that it exists.
    static const QString text = repeatTo(QStringLiteral(
        "## Plan for the week\n"
        "- [ ] Write the **release notes** for *version 2*\n"
        "- [x] Review the ~~old~~ colours #ff8800 and #1e3 with `inline code`\n"
        "  1. Read [the guide](https://example.org/guide) and https://docs.example.com/a\n"
        "> A quoted line about __nothing__ in particular.\n"
        "Plain prose that goes on for a while so that the line is of a usual length.\n"
        "```swift\n"
        "let x = 1 // a comment\n"
        "/* block */ func f() -> Int { x }\n"
        "```\n"
        "---\n"));
    return text;
}

const QString& code() {
    // None of these lines starts with a comment sign that Swift knows: the first carries its
    // comment at the end, the second goes on with code after the block comment, and # opens no
    // comment there.
    static const QString text =
        repeatTo(QStringLiteral("    let total = values.reduce(0, +) // sum\n"
                                "    /* a block comment */ print(total)\n"
                                "    # not a swift comment\n"));
    return text;
}

// Prose with bullets, numbers, domains and addresses, which no language rule takes for code.
const QString& prose() {
    // The three trailing spaces and the run of three empty lines are part of the input, as are the
    // underlined title, the round bullet and the number with a bracket: forms of plain notes that
    // note() doesn't have.
    static const QString text =
        repeatTo(QStringLiteral("Meeting notes\n"
                                "=============\n"
                                "• Ask ann@example.com about the visit to example.org next month.\n"
                                "2) Book the rooms through bookings.example.net before Friday.\n"
                                "A longer paragraph of plain words that says nothing much at all,\n"
                                "written the way people write when they take notes in a hurry.   \n"
                                "\n\n\n"));
    return text;
}

const QString& calendar() {
    // One event whose description fills the text. Title and start come after it, so a reader has
    // to get through the whole description to reach them.
    static const QString text = [] {
        QString ics = QStringLiteral("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDESCRIPTION:");
        // Each piece ends in a line break and a space, which in iCalendar continues the line
        // before, so all the pieces form a single folded property. A piece is 57 characters, so
        // the loop passes inputSize by 56 at most.
        while (ics.size() < inputSize)
            ics += QStringLiteral("a long folded description line with an escaped\\, comma\r\n ");
        return ics + QStringLiteral("\r\nSUMMARY:Review\r\nDTSTART;TZID=Europe/Berlin:"
                                    "20260310T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }();
    return text;
}

// The list and its strings are made and freed within each iteration, so the anchor includes that
// allocation.
void BM_Anchor_SplitIntoLines(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(note().split(u'\n'));
}
BENCHMARK(BM_Anchor_SplitIntoLines);

// The split is done before the loop and is not in this figure, unlike in the anchor.
void BM_LineMarker_SplitEveryLine(benchmark::State& state) {
    const QStringList lines = note().split(u'\n');
    for (auto _ : state) {
        for (const QString& line : lines) {
            const LineMarker::Parts parts = LineMarker::split(line);
            // The marker is optional, and both questions need one, so a line without a marker
            // costs the split alone.
            if (parts.marker) {
                benchmark::DoNotOptimize(LineMarker::headingLevel(*parts.marker));
                benchmark::DoNotOptimize(LineMarker::isListMarker(*parts.marker));
            }
        }
    }
}
BENCHMARK(BM_LineMarker_SplitEveryLine);

void BM_HeadingCycle_EveryLine(benchmark::State& state) {
    const QStringList lines = note().split(u'\n');
    for (auto _ : state) {
        for (const QString& line : lines)
            benchmark::DoNotOptimize(HeadingCycle::next(line));
    }
}
BENCHMARK(BM_HeadingCycle_EveryLine);

void BM_FencedBlockDetector_Blocks(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(FencedBlockDetector::blocks(note()));
}
BENCHMARK(BM_FencedBlockDetector_Blocks);

void BM_FencedBlockDetector_EnclosingBlock(benchmark::State& state) {
    // A range of length 0 is a bare caret, here in the middle of the note.
    const TextRange caret{note().size() / 2, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(FencedBlockDetector::enclosingBlock(caret, note()));
}
BENCHMARK(BM_FencedBlockDetector_EnclosingBlock);

void BM_SyntaxTokens_CommentRanges(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SyntaxTokens::commentRanges(code(), QStringLiteral("pascal")));
}
BENCHMARK(BM_SyntaxTokens_CommentRanges);

void BM_HexColorDetector_Matches(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(HexColorDetector::matches(note()));
}
BENCHMARK(BM_HexColorDetector_Matches);

void BM_ColorFormats_EveryLiteral(benchmark::State& state) {
    // Found once outside the timing: the loop measures only the building of the formats from each
    // match.
    const auto matches = HexColorDetector::matches(note());
    for (auto _ : state) {
        for (const HexColorDetector::Match& match : matches)
            benchmark::DoNotOptimize(ColorFormats(match.hex, match.color));
    }
}
BENCHMARK(BM_ColorFormats_EveryLiteral);

void BM_PlainURLDetector_Matches(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainURLDetector::matches(note()));
}
BENCHMARK(BM_PlainURLDetector_Matches);

// The result is dropped, so every iteration toggles the same untouched text in the same direction
// and never undoes the one before.
void BM_CodeCommentToggle_Toggle(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CodeCommentToggle::toggle(code(), QStringLiteral("swift")));
}
BENCHMARK(BM_CodeCommentToggle_Toggle);

// One figure for two passes; the second works on the indented text that the first returns.
void BM_CodeIndent_IndentAndOutdent(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CodeIndent::outdent(CodeIndent::indent(code())));
}
BENCHMARK(BM_CodeIndent_IndentAndOutdent);

// The caret stays in the middle of the text while the line moves, and contains gets the whole text
// with every line. If it read all of that text on each call, the time would grow with the square
// of the note's size.
void BM_CaretLine_EveryLine(benchmark::State& state) {
    const QString& text = note();
    const QStringList lines = text.split(u'\n');
    for (auto _ : state) {
        qsizetype location = 0;
        for (const QString& line : lines) {
            benchmark::DoNotOptimize(
                CaretLine::contains(inputSize / 2, TextRange{location, line.size() + 1}, text));
            // The 1 is the newline that split took away. After a first line of 20 characters the
            // next one starts at 21; without it each range would slip back by one more character
            // per line.
            location += line.size() + 1;
        }
    }
}
BENCHMARK(BM_CaretLine_EveryLine);

void BM_CodeDetect_Prose(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CodeDetect::detect(prose()));
}
BENCHMARK(BM_CodeDetect_Prose);

void BM_CodeDetect_Code(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CodeDetect::detect(code()));
}
BENCHMARK(BM_CodeDetect_Code);

void BM_MarkdownAutoFormat_Prose(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownAutoFormat::format(prose()));
}
BENCHMARK(BM_MarkdownAutoFormat_Prose);

// Input that is Markdown already, against the plain notes of the benchmark above.
void BM_MarkdownAutoFormat_Note(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownAutoFormat::format(note()));
}
BENCHMARK(BM_MarkdownAutoFormat_Note);

void BM_PasteTitle_Prose(benchmark::State& state) {
    // Read once, so the clock is not in the timing and each iteration derives from the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(PasteTitle::derive(prose(), now));
}
BENCHMARK(BM_PasteTitle_Prose);

// Rich paste (HTML and RTF to Markdown) is measured step by step in bench_rich_paste.

void BM_CalendarDrop_ParseAndLabel(benchmark::State& state) {
    // Zone and locale are fixed so that the machine's own settings don't change the work. The
    // event starts at 09:00 in Berlin, which on its day is 08:00 UTC and 04:00 in New York.
    const QTimeZone zone("America/New_York");
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    for (auto _ : state) {
        const auto event = CalendarDrop::parse(calendar(), zone);
        // The event is dereferenced without a test, so calendar() has to remain a text that parse
        // accepts.
        benchmark::DoNotOptimize(CalendarDrop::label(*event, locale, zone));
    }
}
BENCHMARK(BM_CalendarDrop_ParseAndLabel);

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin as it is
    // constructed; with offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Runs after the application has taken Qt's own options out of argc and argv, leaving the
    // benchmark flags to be read here.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
