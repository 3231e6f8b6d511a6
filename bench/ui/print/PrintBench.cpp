// Laying out the printout of a full buffer of 65535 records, in the table
// and in the block layout: onto a PDF printer (the file written to a
// temporary directory) and into the print preview, whose pages are
// recorded pictures. The "pages/s" counter says how fast pages are made.
#include "bench/ui/BenchSupport.h"
#include "platform/CResourceModule.h"
#include "ui/print/CPrintCommands.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBuffer = 65535;

struct CBench {
    CBench() {
        const char* pDir = std::getenv("VOMAR_BIN_DIR");
        const std::string strDir = pDir != nullptr ? pDir : VOMAR_DEFAULT_BIN_DIR;
        if (!module.Load(strDir + "/English.DLL"))
            std::fprintf(stderr, "bench_print: no English.DLL in %s\n", strDir.c_str());
        commands =
            std::make_unique<CPrintCommands>(nullptr, module, QStringLiteral("Vomar"), [this] {
                return std::span<const ComRecord>(records);
            });
        QPrinter& printer = commands->GetPrinter();
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }
    CResourceModule module;
    std::vector<ComRecord> records = MakeBenchRecords(kBuffer, true);
    std::unique_ptr<CPrintCommands> commands;
    QTemporaryDir dir;
};

CBench& Bench() {
    static CBench* pBench = new CBench;
    return *pBench;
}

void BM_PrintToPdf(benchmark::State& state) {
    CBench& bench = Bench();
    QPrinter& printer = bench.commands->GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(bench.dir.filePath(QStringLiteral("bench.pdf")));
    const int nLayout = static_cast<int>(state.range(0));
    int64_t nPages = 0;
    for (auto _ : state) {
        bench.commands->PrintPages(printer, nLayout);
        nPages += bench.commands->GetJob().GetPages();
    }
    state.counters["pages"] = static_cast<double>(bench.commands->GetJob().GetPages());
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(nPages), benchmark::Counter::kIsRate);
}

// The preview's own path: its widget asks for the pages and records them.
void BM_PrintPreview(benchmark::State& state) {
    CBench& bench = Bench();
    QPrinter& printer = bench.commands->GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString());
    const int nLayout = static_cast<int>(state.range(0));
    QPrintPreviewWidget preview(&printer);
    QObject::connect(
        &preview, &QPrintPreviewWidget::paintRequested,
        [&bench, nLayout](QPrinter* pPrinter) { bench.commands->PrintPages(*pPrinter, nLayout); });
    int64_t nPages = 0;
    for (auto _ : state) {
        preview.updatePreview();
        nPages += preview.pageCount();
    }
    state.counters["pages"] = static_cast<double>(preview.pageCount());
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(nPages), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_PrintToPdf)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintPreview)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
