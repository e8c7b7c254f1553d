/*
 * Refills the token bucket by elapsed time at each take, and counts strikes in a window that
 * starts at its first strike.
 */
#include "server/Strikes.h"

#include <algorithm>

namespace zvs {

bool Strikes::take(const Limits& l, Clock::time_point now) {
    if (tokens_ < 0) {
        tokens_ = l.burst;
        refilled_ = now;
    }
    const double seconds = std::chrono::duration<double>(now - refilled_).count();
    // With the defaults, 10 tokens and half a second give 60.
    tokens_ = std::min(l.burst, tokens_ + seconds * l.ratePerSecond);
    refilled_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
}

bool Strikes::strike(const Limits& l, Clock::time_point now) {
    if (strikes_ == 0 || now - windowStart_ > l.strikeWindow) {
        windowStart_ = now;
        strikes_ = 0;
    }
    return ++strikes_ > l.maxStrikes;
}

}  // namespace zvs
