/*
 * Times one append to the shared diagnostic log, with its echo off and the same short message each
 * iteration.
 */
#include "store/DiagnosticLog.h"

#include <benchmark/benchmark.h>

static void BM_DiagnosticLogAppend(benchmark::State& state) {
    DiagnosticLog::shared().setEchoEnabled(false);
    const QString message = QStringLiteral("Saved note Shopping list.md");
    for (auto _ : state)
        DiagnosticLog::shared().append(message, QStringLiteral("save"));
}
BENCHMARK(BM_DiagnosticLogAppend);

BENCHMARK_MAIN();
