/*
 * Runs the passes of the main thread and holds the queue through which other threads hand it work.
 * Only that queue and the waker are guarded by the mutex; jobs and the waker are called with the
 * lock released, so they may post again without a deadlock.
 */
#include "zelvane/core/zvMainLoop.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvTime.h"

namespace zv {
namespace {
struct Posted {
    std::mutex m;
    std::vector<std::function<void()>> jobs;
    std::vector<std::function<void()>> running;  // reused between passes
    std::function<void()> waker;
};
Posted& posted() {
    static Posted p;
    return p;
}
}  // namespace

void MainLoop::post(std::function<void()> work) {
    Posted& p = posted();
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(p.m);
        p.jobs.push_back(std::move(work));
        // Copied under the lock, because setWaker may replace it while this thread calls it.
        wake = p.waker;
    }
    if (wake) wake();
}

size_t MainLoop::drainPosted() {
    Posted& p = posted();
    {
        std::lock_guard<std::mutex> lock(p.m);
        if (p.jobs.empty()) return 0;
        // The running list was cleared by the previous drain, so the swap leaves an empty queue. A
        // job posted by a running job lands there and waits for the next drain.
        p.running.swap(p.jobs);
    }
    const size_t n = p.running.size();
    for (auto& job : p.running) job();
    p.running.clear();
    return n;
}

double MainLoop::runOnce(const std::function<void()>& pump) {
    const double next = zvTime::runDueTimers();
    drainPosted();
    if (pump) pump();
    zvFactory::collectGarbage();
    return next;
}

void MainLoop::advance(ManualClock& clock, double ms, const std::function<void()>& pump) {
    const double end = clock.nowMs() + ms;
    // The first pass runs before the clock moves. With timers due at 16.67 and 33.33, advancing 40
    // ms from 0 makes passes at 0, 16.67, 33.33 and 40.
    for (;;) {
        runOnce(pump);
        if (clock.nowMs() >= end) break;
        // Land exactly on the due time, so that rounding never leaves a timer a hair short.
        clock.set(std::min(zvTime::nextDueMs(), end));
    }
}

void MainLoop::run(const std::function<bool()>& running, const std::function<void(double)>& wait,
                   const std::function<void()>& pump) {
    while (running()) {
        const double next = runOnce(pump);
        if (next > 0) wait(next);
    }
}

void MainLoop::setWaker(std::function<void()> waker) {
    std::lock_guard<std::mutex> lock(posted().m);
    posted().waker = std::move(waker);
}

void MainLoop::reset() {
    Posted& p = posted();
    std::lock_guard<std::mutex> lock(p.m);
    p.jobs.clear();
    p.waker = nullptr;
}

}  // namespace zv
