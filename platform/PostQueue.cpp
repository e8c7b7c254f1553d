/*
 * Posting appends under the mutex; draining swaps the queue out under it and runs the tasks
 * unlocked, so a task may itself post without deadlock.
 */
#include "platform/PostQueue.h"

namespace zvp {

void PostQueue::post(std::function<void()> work) {
    // Calling an empty function would throw in drain.
    if (!work) return;
    std::lock_guard<std::mutex> lock(mutex_);
    work_.push_back(std::move(work));
}

bool PostQueue::empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return work_.empty();
}

int PostQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(work_);
    }
    int ran = 0;
    for (auto& work : batch) {
        work();
        ++ran;
    }
    return ran;
}

}  // namespace zvp
