// Rich paste to Markdown, step by step, on 200,000-character inputs. For HTML the anchor is Qt's
// own HTML reader, which the conversion cannot avoid: the walk of the read document and the
// conversion of its runs should each cost a small fraction of it. For RTF the reader is ours,
// so its figure and the conversion's are the whole cost.
#include "editor/RichPasteToMarkdown.h"
#include "editor/RtfReader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype inputSize = 200000;

QString repeatTo(const QString& unit) {
    QString text;
    text.reserve(inputSize + unit.size());
    while (text.size() < inputSize)
        text += unit;
    text.truncate(inputSize);
    return text;
}

const QString& html() {
    static const QString text = [] {
        QString body = repeatTo(QStringLiteral(
            "<h2>Section</h2><p>Some <b>bold</b>, <i>italic</i> and <code>code</code> with "
            "<a href=\"https://example.org\">a link</a>.</p><ul><li>one</li><li>two<ol>"
            "<li>inner</li></ol></li></ul>"));
        return QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>");
    }();
    return text;
}

const QByteArray& rtf() {
    static const QByteArray data = [] {
        QByteArray body = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;"
                          "\\f1\\fmodern Courier;}\n";
        const QByteArray unit = "\\pard\\fs36 Section\\par\\fs24 Some \\b bold\\b0 , \\i italic"
                                "\\i0  and {\\f1 code} with caf\\'e9 and \\u8364 ?.\\par"
                                "\\ls1\\ilvl0{\\listtext \\'95\\tab}an item\\par\n";
        while (body.size() < inputSize)
            body += unit;
        return body + "}";
    }();
    return data;
}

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
