#pragma once
// What the framework asks of the runtime it runs on; the platform backend fills it in at start-up.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zvp {
class DisplayObject;
}

namespace zv {

struct RuntimeInfo {
    bool supportsTouch = false;
    /// Multitouch input as touch points (set once the first touch forwarder exists).
    bool touchPointMode = false;
    /// The launch parameters (from the command line: --path=..., --userID=..., --gameHandle=...).
    std::map<std::string, std::string> launchParams;
    /// Asks the runtime to end the app; false where the platform cannot quit.
    std::function<bool()> requestQuit;
    /// The runtime's stage, the top of the classic display list: a click or touch anywhere reaches it.
    std::weak_ptr<zvp::DisplayObject> stage;
};

RuntimeInfo& runtime();

}  // namespace zv
