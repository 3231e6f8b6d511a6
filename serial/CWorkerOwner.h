#pragma once
#include "records/ReceivedChar.h"

#include <cstdint>
#include <mutex>
#include <vector>

// What the worker threads need of the capture controller they work for.
// Workers never touch a window: readers post, the refresh thread sends.
class CWorkerOwner {
  public:
    virtual ~CWorkerOwner() = default;

    // The capture clock; fixed after creation, callable from any thread.
    virtual int64_t GetTimeStamp() const = 0;

    // Reader threads: hand over one wake-up's items in arrival order. The
    // owner takes each item in as one message, on its own thread; it may
    // block a while until its thread has room for them. Returns false when
    // the items could not be delivered (they are lost). The
    // owner may move or swap the items out or copy them; whatever storage
    // it leaves in burst goes back to the reader, which clears and reuses it.
    virtual bool PostReceivedChars(std::vector<ReceivedChar>&& burst) = 0;

    // Refresh thread: blocks until the owner's thread has shown records
    // first..last of the display buffer.
    virtual void SendShowRecords(int first, int last) = 0;

    // The display lock: the refresh thread holds it while feeding a range.
    virtual std::timed_mutex& GetDisplayLock() = 0;
};
