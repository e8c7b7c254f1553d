#pragma once
// What a client may send: a token bucket for its frame rate, and a count of refused frames within a
// window. A client that keeps sending refused frames is disconnected.
#include <chrono>
#include <cstdint>

namespace zvs {

struct Limits {
    /// Frames a client may send per second on average, and in one burst.
    double ratePerSecond = 100;
    double burst = 200;
    /// Refused frames within `strikeWindow` that end the connection.
    int maxStrikes = 20;
    std::chrono::milliseconds strikeWindow{10000};
};

class Strikes {
public:
    using Clock = std::chrono::steady_clock;
    /// Takes one frame from the bucket; false when the client is over its rate.
    bool take(const Limits& l, Clock::time_point now);
    /// Counts a refused frame; true when the client has now had too many.
    bool strike(const Limits& l, Clock::time_point now);
    int count() const { return strikes_; }

private:
    double tokens_ = -1;  // filled to the burst on first use
    Clock::time_point refilled_{};
    int strikes_ = 0;
    Clock::time_point windowStart_{};
};

}  // namespace zvs
