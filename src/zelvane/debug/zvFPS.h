#pragma once
// A debug overlay (see the console's command debug): one text field in the classic layer "FPS",
// refreshed on every frame-clock tick while the state "FPSUpdate" is active.
#include <memory>
#include <string>

#include "zelvane/zvElement.h"

namespace zvp {
class TextField;
}

class zvFPS : public zvElement {
    ZV_CLASS(zvFPS, zvElement)
public:
    /// The live overlay of this kind, or null.
    static zvFPS* instance();
    void onCreate();
    void onPreRelease();
    void onRelease();
    void onFPSUpdate();
    const std::shared_ptr<zvp::TextField>& field() const { return field_; }
    /// Milliseconds between the two latest display frames (0 until two were drawn).
    double interval() const { return interval_; }
    /// The text for an interval: the whole frames per second, "0" for no interval.
    static std::string fpsText(double intervalMs);

private:
    std::shared_ptr<zvp::TextField> field_;
    uint64_t frameListener_ = 0;
    double lastFrame_ = -1, interval_ = 0;
};
