#pragma once
// What the framework asks of the runtime it runs on; the platform backend fills it in at start-up.
#include <functional>

namespace zv {

struct RuntimeInfo {
    bool supportsTouch = false;
    /// Asks the runtime to end the app; false where the platform cannot quit.
    std::function<bool()> requestQuit;
};

RuntimeInfo& runtime();

}  // namespace zv
