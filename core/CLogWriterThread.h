#pragma once
#include "records/ComRecord.h"
#include "serial/CWorkerThread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Appends captured records to the log file at the lowest priority while the
// capture goes on. Every request brings its own copy of the records, so the
// capture buffers can be reused at once; requests are written one after the
// other in the order they were made, each to the file named when it was
// made. The file is open only while a request is being written.
class CLogWriterThread : public CWorkerThread {
  public:
    // Called on the writer's thread when a request's file cannot be opened
    // or written: the file name and the errno. A failure like the one of the
    // request before is not reported again until a request succeeds, so a
    // full disk or a wrong name gives one report, not one per buffer.
    using FailureReport = std::function<void(const std::string& strFileName, int nError)>;

    explicit CLogWriterThread(int64_t llFrequency, FailureReport reportFailure = {});
    // The stop request: the request in progress ends before its next
    // record, the lines gathered so far are written, the file is closed;
    // requests not yet begun are dropped.
    ~CLogWriterThread() override;

    // Queues a copy of nRecords records for the file strFileName. Refused
    // (false) when records are still waiting and these would bring them
    // above nBacklogLimit; a request that finds the writer idle is always
    // taken. Records refused are not lost without a trace: the file gets
    // the gap line of LogGapLine in their place, one for a run of refusals.
    bool Enqueue(const std::string& strFileName, const ComRecord* pRecords, int nRecords,
                 int nBacklogLimit);
    // Records queued or being written.
    int PendingRecords() const;
    // Blocks until every queued request has been written.
    void WaitUntilWritten();

  protected:
    void Run() override;
    void WakeForStop() override;

  private:
    struct CRequest {
        std::string strFileName;
        std::vector<ComRecord> records; // none for a gap alone
        int64_t llMissingBefore = 0;    // records refused just before these
    };
    // Copies that were written keep their memory for the next requests, so
    // a full buffer's copy costs no fresh pages; a few are enough.
    static constexpr size_t kSpareCopies = 2;

    const int64_t m_llFrequency;
    const FailureReport m_reportFailure;
    // The last failure reported; the writer's thread alone uses these.
    std::string m_strFailedFile;
    int m_nFailedError = 0;
    mutable std::mutex m_mutexQueue;
    std::condition_variable m_cvQueue;
    std::deque<CRequest> m_queue; // the front one is being written
    int m_nPending = 0;
    std::vector<std::vector<ComRecord>> m_spareCopies; // under m_mutexQueue
    // The writer's thread alone: the block its lines are gathered in.
    std::string m_strBlock;
};
