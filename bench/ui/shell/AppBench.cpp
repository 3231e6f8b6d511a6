// The running application, timed: the real main window on Qt's offscreen
// platform, started as the program starts.
//
// 1. For each view, the cost of one 2049-record chunk as the capture hands it
//    over (append and bring into sight, then the repaint it causes), and of
//    the refill of a full 65535-record buffer after a layout switch.
// 2. The rate the program sustains with both ports streaming from the line
//    simulator's bulk mode and the list view live: records per second taken
//    in and shown, every one checked against the simulator's pattern (none
//    lost, none doubled, none out of order), and how long input waits for
//    the user-interface thread meanwhile.
// 3. The same with the frames layout live and Modbus RTU on: the frames'
//    bytes checked against the pattern likewise, the records the intake
//    lost, and the frames per second.
//
//   build/bench/vomar-app-bench [bytes-per-port] [rate-per-port]
//
// Not run by the test suite; the figures go to standard output.
#include "tests/support/AppTestSupport.h"

#include "res/ResourceIds.h"
#include "tools/linesim/LinePattern.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"
#include "ui/views/ComFramesView.h"
#include "ui/views/ComListModel.h"
#include "ui/views/ComListView.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kChunk = 2049;
constexpr int kBuffer = 65535;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::unique_ptr<CVomarApp> StartApp(const CScratchDir& dir, const std::string& strGeneral) {
    dir.WriteFile("VOMAR.INI",
                  TestSettings(dir.Path() + "/line1", dir.Path() + "/line2", strGeneral));
    auto pApp = std::make_unique<CVomarApp>(dir.Path(), dir.SettingsPath());
    if (!pApp->InitInstance({"-Embedding"}))
        return nullptr;
    pApp->m_pMainFrame->resize(1000, 640);
    PumpFor(200);
    return pApp;
}

// Fills the current buffer with nRecords records of both ports, as intake
// would.
void FillBuffer(CMainFrame& frame, int nRecords) {
    for (int i = 0; i < nRecords; ++i)
        frame.OnReceivedChar(ReceivedChar{static_cast<uint8_t>(1 + (i / 7) % 2), (i * 37) % 256,
                                          frame.GetTimeStamp()});
}

void BenchViews() {
    for (const char* pLayout : {"Horizontal", "Vertikal"}) {
        CScratchDir dir;
        auto pApp = StartApp(dir, std::string("Stop-Modus=1\nDarstellung=") + pLayout);
        if (!pApp) {
            std::printf("start-up failed\n");
            return;
        }
        CMainFrame& frame = *pApp->m_pMainFrame;
        FillBuffer(frame, kBuffer);

        // Chunks as the capture shows them, from an empty view on until the
        // view has passed its bound several times.
        std::vector<double> call, withPaint;
        QElapsedTimer timer;
        frame.OnClearView(false);
        for (int nRound = 0; nRound < 60; ++nRound) {
            const int nFirst = (nRound * kChunk) % (kBuffer - kChunk);
            timer.start();
            frame.AppendRecords(frame.GetCurrentBuffer() + nFirst, kChunk);
            const double dCall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            frame.repaint();
            QCoreApplication::processEvents();
            call.push_back(dCall);
            withPaint.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::vector<double> refill;
        for (int nRound = 0; nRound < 5; ++nRound) {
            frame.OnClearView(false);
            QCoreApplication::processEvents();
            timer.start();
            frame.RefillView();
            frame.repaint();
            QCoreApplication::processEvents();
            refill.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("%-10s view: 2049-record chunk %.2f ms (median; %.2f ms with its repaint, "
                    "worst %.2f ms); refill of %d records %.1f ms\n",
                    std::string(pLayout) == "Horizontal" ? "edit" : "list", Median(call),
                    Median(withPaint), *std::max_element(withPaint.begin(), withPaint.end()),
                    kBuffer, Median(refill));
    }
}

// Checks every shown record against the simulator's pattern, port by port.
class CPatternCheck {
  public:
    void Take(const ComRecord& record) {
        const int nPort = record.port;
        if (nPort < 1 || nPort > 2) {
            ++m_llBad;
            return;
        }
        uint64_t& nNext = m_llNext[nPort - 1];
        if (record.value != LinePatternByte(nPort, nNext))
            ++m_llBad;
        ++nNext;
    }
    uint64_t Count() const { return m_llNext[0] + m_llNext[1]; }
    uint64_t Bad() const { return m_llBad; }

  private:
    uint64_t m_llNext[2] = {0, 0};
    uint64_t m_llBad = 0;
};

// Input latency: how long an event posted every 20 ms waits for its turn.
class CLatencyProbe {
  public:
    explicit CLatencyProbe(const QElapsedTimer& clock) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &clock] {
            const qint64 nPosted = clock.nsecsElapsed();
            QMetaObject::invokeMethod(
                &m_timer,
                [this, &clock, nPosted] {
                    m_latency.push_back(static_cast<double>(clock.nsecsElapsed() - nPosted) / 1e6);
                },
                Qt::QueuedConnection);
        });
    }
    void Start() { m_timer.start(); }
    void Stop() { m_timer.stop(); }
    std::string Text() {
        std::sort(m_latency.begin(), m_latency.end());
        const double dP99 = m_latency.empty() ? 0 : m_latency[m_latency.size() * 99 / 100];
        char szText[128];
        std::snprintf(szText, sizeof szText,
                      "input waited %.1f ms median, %.1f ms p99, %.1f ms worst", Median(m_latency),
                      dP99, m_latency.empty() ? 0.0 : m_latency.back());
        return szText;
    }

  private:
    QTimer m_timer;
    std::vector<double> m_latency;
};

std::string RateText(long long nRate) {
    return nRate > 0 ? " at " + std::to_string(nRate) + " B/s each" : " at full speed";
}

// Starts the capture on the simulator's bulk mode and runs until shown()
// counts both ports' bytes; false when the simulator did not start.
bool Stream(CMainFrame& frame, const CScratchDir& dir, long long nBytes, long long nRate,
            QElapsedTimer& clock, CLatencyProbe& probe, const std::function<uint64_t()>& shown) {
    QStringList arguments{"--wait-open", "bulk", "--bytes", QString::number(nBytes)};
    if (nRate > 0)
        arguments << "--rate" << QString::number(nRate);
    CLineSim sim(dir.Path(), arguments);
    if (!sim.Started()) {
        std::printf("the line simulator did not start\n");
        return false;
    }
    clock.start();
    probe.Start();
    frame.FindCommand(ID_CAPTURE_STOP)->trigger(); // capture starts
    const uint64_t nExpected = 2 * static_cast<uint64_t>(nBytes);
    PumpUntil([&] { return shown() >= nExpected; }, 600000);
    probe.Stop();
    PumpFor(200);
    return true;
}

// The window for a streaming run in a layout: records shown after 50 ms of
// silence or once more than 2048 wait, so the view follows the stream
// chunk by chunk. strMore: further settings.
std::unique_ptr<CVomarApp> StartStreamingApp(const CScratchDir& dir, const std::string& strLayout,
                                             const std::string& strMore) {
    return StartApp(dir,
                    "Stop-Modus=1\nDarstellung=" + strLayout +
                        "\nAnzeige=Hexadezimal\nDatenanzeige=0\n"
                        "Anzeige nach Millisekunden=50\nAnzeige nach empfangenen Zeichen=2048\n"
                        "[SchnittstellenParameter]\nBaudRate=12000000" +
                        strMore);
}

// Hands each row the model inserts to take, noting when the first and the
// last came.
class CRowWatch {
  public:
    CRowWatch(QAbstractItemModel& model, const QElapsedTimer& clock,
              std::function<void(int)> take) {
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted,
            [this, &clock, take = std::move(take)](const QModelIndex&, int nFirst, int nLast) {
                if (m_nFirstNs < 0)
                    m_nFirstNs = clock.nsecsElapsed();
                for (int nRow = nFirst; nRow <= nLast; ++nRow)
                    take(nRow);
                m_nLastNs = clock.nsecsElapsed();
            });
    }
    ~CRowWatch() { QObject::disconnect(m_connection); }
    CRowWatch(const CRowWatch&) = delete;
    CRowWatch& operator=(const CRowWatch&) = delete;
    double Seconds() const { return static_cast<double>(m_nLastNs - m_nFirstNs) / 1e9; }

  private:
    QMetaObject::Connection m_connection;
    qint64 m_nFirstNs = -1;
    qint64 m_nLastNs = 0;
};

void BenchStreaming(long long nBytes, long long nRate) {
    CScratchDir dir;
    auto pApp = StartStreamingApp(dir, "Vertikal", "");
    if (!pApp) {
        std::printf("start-up failed\n");
        return;
    }
    CMainFrame& frame = *pApp->m_pMainFrame;
    ComListModel& model = *frame.GetListView()->GetModel();
    CPatternCheck check;
    QElapsedTimer clock;
    CRowWatch watch(model, clock, [&](int nRow) { check.Take(model.GetRecord(nRow)); });

    CLatencyProbe probe(clock);
    if (!Stream(frame, dir, nBytes, nRate, clock, probe, [&] { return check.Count(); }))
        return;

    const double dSeconds = watch.Seconds();
    std::printf(
        "streaming, list view live, %lld bytes per port%s: %llu of %llu records shown, "
        "%llu out of pattern; %.0f records/s (%.2f MB/s per port) over %.2f s; %s\n",
        nBytes, RateText(nRate).c_str(), static_cast<unsigned long long>(check.Count()),
        static_cast<unsigned long long>(2 * nBytes), static_cast<unsigned long long>(check.Bad()),
        static_cast<double>(check.Count()) / dSeconds,
        static_cast<double>(check.Count()) / 2 / dSeconds / 1e6, dSeconds, probe.Text().c_str());
    frame.FindCommand(ID_CAPTURE_STOP)->trigger();
}

void BenchStreamingFrames(long long nBytes, long long nRate) {
    CScratchDir dir;
    // Frames of up to 4096 bytes, each CRC checked.
    auto pApp = StartStreamingApp(dir, "Rahmen", "\n[Rahmen]\nProtokoll=Modbus RTU");
    if (!pApp) {
        std::printf("start-up failed\n");
        return;
    }
    CMainFrame& frame = *pApp->m_pMainFrame;
    ComFramesModel& model = *frame.GetFramesView()->GetModel();
    CPatternCheck check;
    uint64_t nFrames = 0, nEvents = 0; // the entries of line events among them
    QElapsedTimer clock;
    CRowWatch watch(model, clock, [&](int nRow) {
        const ComFrame& shown = model.GetFrame(nRow);
        ++nFrames;
        ComRecord record;
        record.port = shown.nPort;
        for (const uint8_t b : shown.bytes) {
            record.value = b;
            check.Take(record);
        }
        nEvents += shown.IsEvent() ? 1 : 0;
    });
    CLatencyProbe probe(clock);
    if (!Stream(frame, dir, nBytes, nRate, clock, probe, [&] { return check.Count(); }))
        return;

    const double dSeconds = watch.Seconds();
    std::printf(
        "streaming, frames layout live (Modbus RTU), %lld bytes per port%s: %llu of %llu "
        "bytes shown in %llu frames (%llu line events), %llu out of pattern, %lld + %lld "
        "records lost in the intake; %.0f frames/s, %.2f MB/s per port over %.2f s; %s\n",
        nBytes, RateText(nRate).c_str(), static_cast<unsigned long long>(check.Count()),
        static_cast<unsigned long long>(2 * nBytes), static_cast<unsigned long long>(nFrames),
        static_cast<unsigned long long>(nEvents), static_cast<unsigned long long>(check.Bad()),
        static_cast<long long>(frame.GetRecordsLost(1)),
        static_cast<long long>(frame.GetRecordsLost(2)), static_cast<double>(nFrames) / dSeconds,
        static_cast<double>(check.Count()) / 2 / dSeconds / 1e6, dSeconds, probe.Text().c_str());
    frame.FindCommand(ID_CAPTURE_STOP)->trigger();
}

} // namespace

int main(int argc, char* argv[]) {
    if (BinDir().empty())
        qputenv("VOMAR_BIN_DIR", VOMAR_DEFAULT_BIN_DIR);
    TestApplication();
    CModalCloser closer;
    const long long nBytes = argc > 1 ? std::atoll(argv[1]) : 12'000'000;
    const long long nRate = argc > 2 ? std::atoll(argv[2]) : 0;
    BenchViews();
    BenchStreaming(nBytes, nRate);
    BenchStreamingFrames(nBytes, nRate);
    if (!closer.Texts().isEmpty())
        std::printf("messages: %s\n", closer.Texts().join(" | ").toStdString().c_str());
    return 0;
}
