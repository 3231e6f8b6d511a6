// What a display update costs each view: one chunk of 2049 records as the
// refresh thread hands them over during a capture, and the refill of a full
// buffer of 65535 records after a layout switch, delivered as 32 chunks.
// With "paint" 1 each update is followed by a turn of the event loop, in
// which the view lays itself out and repaints, as it does on screen; with 0
// only the view's own work is timed. With "follow" 0 the user has scrolled
// away before the chunks come, so each update keeps the rows or lines in
// sight and the caret where they were.
#include "bench/ui/BenchSupport.h"
#include "render/ValueFormat.h"
#include "ui/views/ComEditText.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComListView.h"
#include "ui/views/ViewText.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kChunk = 2049;
constexpr int kBuffer = 65535;

const QStringList kHeaders = {"Nr.", "Zeit", "Abstand", "Port", "Wert", "ASCII", "Basis"};

// Traffic of two ports in alternating bursts, in the default display mode.
const std::vector<ComRecord>& Records() {
    static const std::vector<ComRecord> records = MakeBenchRecords(kBuffer, false);
    return records;
}

template <typename View> void ShowView(View& view) {
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
}

// Feeds chunks in a loop over the buffer, as a long capture would, and
// shows each as the main frame does.
template <typename View> void AppendChunks(benchmark::State& state, View& view) {
    const bool bPaint = state.range(0) != 0;
    const std::vector<ComRecord>& records = Records();
    // Warm up into the steady state: the list near its bound, the text at
    // its limit so every display also cuts.
    int nFirst = 0;
    for (int i = 0; i < 24; ++i) {
        view.AppendRecords(records.data() + nFirst, kChunk);
        view.ShowNewest();
        nFirst = (nFirst + kChunk) % (kBuffer - kChunk);
    }
    QCoreApplication::processEvents();
    if (state.range(1) == 0) {
        QScrollBar* pBar = view.verticalScrollBar();
        pBar->setValue(pBar->maximum() / 2);
    }
    for (auto _ : state) {
        view.AppendRecords(records.data() + nFirst, kChunk);
        view.ShowNewest();
        if (bPaint) {
            QCoreApplication::processEvents();
        }
        nFirst = (nFirst + kChunk) % (kBuffer - kChunk);
    }
    state.SetItemsProcessed(state.iterations() * kChunk);
}

template <typename View> void Refill(benchmark::State& state, View& view, bool bPaint) {
    const std::vector<ComRecord>& records = Records();
    for (auto _ : state) {
        view.ClearView(false);
        for (int nFirst = 0; nFirst < kBuffer; nFirst += kChunk) {
            view.AppendRecords(records.data() + nFirst, std::min(kChunk, kBuffer - nFirst));
        }
        view.ScrollToEnd();
        if (bPaint) {
            QCoreApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBuffer);
}

void BM_ListAppendChunk(benchmark::State& state) {
    ComListView view(kHeaders);
    ShowView(view);
    AppendChunks(state, view);
}
BENCHMARK(BM_ListAppendChunk)
    ->ArgNames({"paint", "follow"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

void BM_ListRefill(benchmark::State& state) {
    ComListView view(kHeaders);
    ShowView(view);
    Refill(state, view, state.range(0) != 0);
}
BENCHMARK(BM_ListRefill)->ArgName("paint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EditAppendChunk(benchmark::State& state) {
    ComEditView view;
    ShowView(view);
    AppendChunks(state, view);
}
BENCHMARK(BM_EditAppendChunk)
    ->ArgNames({"paint", "follow"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

void BM_EditRefill(benchmark::State& state) {
    ComEditView view;
    ShowView(view);
    Refill(state, view, state.range(0) != 0);
}
BENCHMARK(BM_EditRefill)->ArgName("paint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// For comparison: the same chunks shown by giving the widget its whole text
// every time, which is what the edits in place avoid.
void BM_EditAppendChunkWholeText(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.setFont(CreateViewFont());
    edit.setUndoRedoEnabled(false);
    edit.setReadOnly(true);
    ShowView(edit);
    ComEditText text;
    text.SetLineChars(120);
    const std::vector<ComRecord>& records = Records();
    int nFirst = 0;
    for (int i = 0; i < 24; ++i) {
        text.AppendRecords(records.data() + nFirst, kChunk);
        text.ShowText();
        nFirst = (nFirst + kChunk) % (kBuffer - kChunk);
    }
    for (auto _ : state) {
        text.AppendRecords(records.data() + nFirst, kChunk);
        text.ShowText();
        const std::string strControl = text.GetControlText();
        edit.setPlainText(
            ViewTextFromWin1252(ComEditText::ToWidgetText(strControl, 0, strControl.size())));
        edit.moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
        nFirst = (nFirst + kChunk) % (kBuffer - kChunk);
    }
    state.SetItemsProcessed(state.iterations() * kChunk);
}
BENCHMARK(BM_EditAppendChunkWholeText)->Unit(benchmark::kMicrosecond);

// The text alone, without any widget.
void BM_EditTextAppendChunk(benchmark::State& state) {
    ComEditText text;
    text.SetLineChars(120);
    const std::vector<ComRecord>& records = Records();
    int nFirst = 0;
    for (auto _ : state) {
        text.AppendRecords(records.data() + nFirst, kChunk);
        text.ShowText();
        benchmark::DoNotOptimize(text.TakeUpdate());
        nFirst = (nFirst + kChunk) % (kBuffer - kChunk);
    }
    state.SetItemsProcessed(state.iterations() * kChunk);
}
BENCHMARK(BM_EditTextAppendChunk)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
