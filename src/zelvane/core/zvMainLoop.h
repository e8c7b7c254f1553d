#pragma once
// The one main loop: it waits for the next due tick or for an event, runs the frame clock's timers
// in a fixed order (fixed tick, then tick), drains the work that other threads posted, and frees
// released objects at the end of each pass.
#include <functional>

#include "zelvane/core/zvClock.h"

namespace zv {

class MainLoop {
public:
    /// Thread-safe: `work` runs on the main thread at the next pass.
    static void post(std::function<void()> work);
    /// Runs what was posted so far; gives how many jobs ran.
    static size_t drainPosted();

    /// One pass: due timers, posted work, runtime events (`pump`), then the safe point.
    /// Gives the milliseconds until the next timer is due.
    static double runOnce(const std::function<void()>& pump = nullptr);

    /// Headless: moves the manual clock forward by `ms`, stopping at every timer on the way.
    static void advance(ManualClock& clock, double ms, const std::function<void()>& pump = nullptr);

    /// The real loop: runs until `running` says no; `wait(ms)` blocks for at most ms or until an event.
    static void run(const std::function<bool()>& running, const std::function<void(double)>& wait,
                    const std::function<void()>& pump);

    /// Wakes a pending wait (set by the platform backend).
    static void setWaker(std::function<void()> waker);
    static void reset();
};

}  // namespace zv
