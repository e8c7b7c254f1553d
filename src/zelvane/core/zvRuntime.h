#pragma once
// What the framework asks of the runtime it runs on; the platform backend fills it in at start-up.
#include <functional>

namespace zv {

struct RuntimeInfo {
    bool supportsTouch = false;
    /// Multitouch input as touch points (set once the first touch forwarder exists).
    bool touchPointMode = false;
    /// Asks the runtime to end the app; false where the platform cannot quit.
    std::function<bool()> requestQuit;
};

RuntimeInfo& runtime();

}  // namespace zv
