/*
 * Records what worker threads send to their owner, so that a test can check it afterwards. Workers
 * append under one mutex and wake the condition variable; the test thread waits for a total and
 * then takes copies of the records.
 */
#pragma once
#include "platform/CTimeSource.h"
#include "serial/CWorkerOwner.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

// A capture controller for the thread tests: keeps every burst and every
// range it is sent, and lets the test wait for them.
class CFakeWorkerOwner : public CWorkerOwner {
  public:
    int64_t GetTimeStamp() const override { return m_clock.GetTimeStamp(); }

    bool PostReceivedChars(std::vector<ReceivedChar>&& burst) override {
        {
            std::lock_guard lock(m_mutex);
            // Counted before the move, which leaves the burst's contents unspecified.
            m_nItems += burst.size();
            m_bursts.push_back(std::move(burst));
        }
        m_cv.notify_all();
        return true;
    }

    void SendShowRecords(int first, int last) override {
        std::lock_guard lock(m_mutex);
        m_shown.emplace_back(first, last);
        m_cv.notify_all();
    }

    // Separate from m_mutex, so a test can hold the display lock while bursts are still being
    // recorded.
    std::timed_mutex& GetDisplayLock() override { return m_display; }

    // Waits (at most a generous while) until n items have been posted.
    bool WaitForItems(size_t n,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
        std::unique_lock lock(m_mutex);
        // The total runs from construction, so earlier items count: after bursts of 3 and 2,
        // waiting for 5 returns at once. False means the timeout passed first.
        return m_cv.wait_for(lock, timeout, [&] { return m_nItems >= n; });
    }
    bool WaitForShown(size_t n) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_shown.size() >= n; });
    }
    // Returns a copy, which stays stable while workers go on posting.
    std::vector<std::vector<ReceivedChar>> Bursts() {
        std::lock_guard lock(m_mutex);
        return m_bursts;
    }
    std::vector<ReceivedChar> Items() {
        std::lock_guard lock(m_mutex);
        std::vector<ReceivedChar> all;
        for (const auto& b : m_bursts) {
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    }
    std::vector<std::pair<int, int>> Shown() {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

  private:
    CTimeSource m_clock;
    std::timed_mutex m_display;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    size_t m_nItems = 0;
    std::vector<std::vector<ReceivedChar>> m_bursts;
    std::vector<std::pair<int, int>> m_shown;
};
