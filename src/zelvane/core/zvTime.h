#pragma once
// The one frame clock of the process: the tick (update list, late-update list, then pooling of
// recycled objects) at the frame rate, and the fixed tick every 16.666666666666668 ms.
#include <cstddef>
#include <cstdint>
#include <vector>

class zvTime {
public:
    /// A callable without arguments: a function and its subject (compared as a pair).
    struct Callable {
        void (*fn)(void*) = nullptr;
        void* self = nullptr;
        friend bool operator==(const Callable&, const Callable&) = default;
    };

    static constexpr double kFixedDelayMs = 1000.0 / 60.0;

    static void start();
    static void reset();
    static bool started();
    /// Frame rate, clamped to 1..60; non-finite values are ignored.
    static void setFps(double fps);
    static int32_t fps();
    static double tickDelayMs();

    static double deltaT();
    static double realDeltaT();
    static double fixedDeltaT();
    static double deltaTS() { return deltaT() * 0.001; }
    static double fixedDeltaTS() { return fixedDeltaT() * 0.001; }
    static double instantDeltaT();
    static double instantRealDeltaT() { return realDeltaT() + instantDeltaT(); }

    static void addUpdate(Callable f);
    static void addLateUpdate(Callable f);
    static void addFixedUpdate(Callable f);
    static void removeUpdate(Callable f);
    static void removeLateUpdate(Callable f);
    static void removeFixedUpdate(Callable f);
    static size_t updateCount();

    /// Called on every tick after the update lists, with the tick's deltaT in seconds (the
    /// tweening library steps here). Added once; kept for the run.
    static void addTickHook(void (*hook)(double seconds));

    static void update();
    static void lateUpdate();
    static void fixedUpdate();

    /// The tick and the fixed tick, as their timers fire them.
    static void onUpdate();
    static void onFixedUpdate();
    static void onThrottle(const char* state, double targetFrameRate);

    /// Runs whichever timers are due at the clock's present time; gives the milliseconds until the
    /// next one is due (what the main loop may wait).
    static double runDueTimers();
    /// The clock time at which the next timer is due (infinity before start).
    static double nextDueMs();
    /// Forgets everything (test reset).
    static void shutdown();
};
