#include "core/CLogWriterThread.h"

#include "core/LogFile.h"

CLogWriterThread::CLogWriterThread(int64_t llFrequency, FailureReport reportFailure)
    : m_llFrequency(llFrequency), m_reportFailure(std::move(reportFailure)) {}

CLogWriterThread::~CLogWriterThread() {
    StopAndWait();
}

bool CLogWriterThread::Enqueue(const std::string& strFileName, const ComRecord* pRecords,
                               int nRecords, int nBacklogLimit) {
    if (nRecords <= 0)
        return true;
    std::vector<ComRecord> copy;
    {
        std::lock_guard lock(m_mutexQueue);
        if (m_nPending > 0 && static_cast<int64_t>(m_nPending) + nRecords > nBacklogLimit) {
            // The gap goes where the records would have gone; refusals in a
            // row make one gap.
            if (m_queue.size() > 1 && m_queue.back().records.empty() &&
                m_queue.back().strFileName == strFileName)
                m_queue.back().llMissingBefore += nRecords;
            else
                m_queue.push_back(CRequest{strFileName, {}, nRecords});
            m_cvQueue.notify_all();
            return false;
        }
        if (!m_spareCopies.empty()) {
            copy = std::move(m_spareCopies.back());
            m_spareCopies.pop_back();
        }
    }
    // The copy is made outside the lock, so the writer is never held up by it.
    copy.assign(pRecords, pRecords + nRecords);
    {
        std::lock_guard lock(m_mutexQueue);
        m_queue.push_back(CRequest{strFileName, std::move(copy), 0});
        m_nPending += nRecords;
    }
    m_cvQueue.notify_all();
    return true;
}

int CLogWriterThread::PendingRecords() const {
    std::lock_guard lock(m_mutexQueue);
    return m_nPending;
}

void CLogWriterThread::WaitUntilWritten() {
    std::unique_lock lock(m_mutexQueue);
    m_cvQueue.wait(lock, [this] { return m_queue.empty() || m_bStop || IsDone(); });
}

void CLogWriterThread::WakeForStop() {
    { std::lock_guard lock(m_mutexQueue); }
    m_cvQueue.notify_all();
}

void CLogWriterThread::Run() {
    for (;;) {
        const CRequest* pRequest;
        {
            std::unique_lock lock(m_mutexQueue);
            m_cvQueue.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
            if (m_bStop)
                break;
            // Only this thread removes requests, so the front one stays put
            // while it is written outside the lock.
            pRequest = &m_queue.front();
        }
        int nError = 0;
        try {
            AppendLogRecords(pRequest->strFileName, pRequest->records.data(),
                             static_cast<int>(pRequest->records.size()), m_llFrequency, m_bStop,
                             nError, pRequest->llMissingBefore, &m_strBlock);
        } catch (...) {
            // Out of memory for the lines: this request is lost, the next
            // one may fare better.
        }
        if (nError == 0) {
            m_nFailedError = 0;
        } else if (nError != m_nFailedError || pRequest->strFileName != m_strFailedFile) {
            m_nFailedError = nError;
            m_strFailedFile = pRequest->strFileName;
            if (m_reportFailure)
                m_reportFailure(m_strFailedFile, nError);
        }
        {
            std::lock_guard lock(m_mutexQueue);
            std::vector<ComRecord>& records = m_queue.front().records;
            m_nPending -= static_cast<int>(records.size());
            if (records.capacity() > 0 && m_spareCopies.size() < kSpareCopies)
                m_spareCopies.push_back(std::move(records));
            m_queue.pop_front();
        }
        m_cvQueue.notify_all();
    }
    // Whoever waits for the queue must not wait for a writer that is gone.
    m_cvQueue.notify_all();
}
