#pragma once
// Work posted from any thread, run later on the main thread in the order it came.
#include <deque>
#include <functional>
#include <mutex>

namespace zvp {

class PostQueue {
public:
    // Thread-safe.
    void post(std::function<void()> work);
    bool empty() const;
    // Runs what was queued when the drain began; work posted while draining waits for the next drain,
    // so a task that re-posts itself cannot starve the loop.
    int drain();

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> work_;
};

}  // namespace zvp
