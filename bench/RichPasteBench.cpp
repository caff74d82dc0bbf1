// Rich paste to Markdown, step by step, on 200,000-character inputs. For HTML the anchor is Qt's
// own HTML reader, which the conversion cannot avoid: the walk of the read document and the
// conversion of its runs should each cost a small fraction of it. For RTF the reader is ours,
// so its figure and the conversion's are the whole cost.
#include "editor/RichPasteToMarkdown.h"
#include "editor/RtfReader.h"

#include "BenchTextInputs.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

using namespace BenchTextInputs;

void BM_Anchor_QtHtmlReader(benchmark::State& state) {
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html());
        benchmark::DoNotOptimize(document.blockCount());
    }
}
BENCHMARK(BM_Anchor_QtHtmlReader);

void BM_Html_Walk(benchmark::State& state) {
    QTextDocument document;
    document.setHtml(html());
    for (auto _ : state)
        benchmark::DoNotOptimize(RichPasteToMarkdown::fromDocument(document));
}
BENCHMARK(BM_Html_Walk);

void BM_Html_Convert(benchmark::State& state) {
    const RichText text = RichPasteToMarkdown::fromHtml(html());
    for (auto _ : state)
        benchmark::DoNotOptimize(RichPasteToMarkdown::convert(text));
}
BENCHMARK(BM_Html_Convert);

// Reader, walk and conversion together, and the tag rewrite before the reader.
void BM_Html_Whole(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RichPasteToMarkdown::convert(RichPasteToMarkdown::fromHtml(html())));
}
BENCHMARK(BM_Html_Whole);

void BM_Rtf_Read(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfReader::read(rtf()));
}
BENCHMARK(BM_Rtf_Read);

void BM_Rtf_Convert(benchmark::State& state) {
    const RichText text = *RtfReader::read(rtf());
    for (auto _ : state)
        benchmark::DoNotOptimize(RichPasteToMarkdown::convert(text));
}
BENCHMARK(BM_Rtf_Convert);

void BM_Rtf_Whole(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RichPasteToMarkdown::convert(*RtfReader::read(rtf())));
}
BENCHMARK(BM_Rtf_Whole);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
