#pragma once
// The frame-rate and memory monitor: a small panel at the stage's top-left corner in the classic
// layer "STATS" that refreshes itself on every drawn frame.
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "zelvane/zvElement.h"

/// The monitor panel: frames per second over the last second, and the memory in use.
class zvStatsPanel : public zvp::Container {
public:
    zvStatsPanel();
    /// One drawn frame at the given time (milliseconds).
    void frame(double nowMs);
    const std::string& text() const { return text_->text; }

private:
    std::shared_ptr<zvp::Shape> bg_;
    std::shared_ptr<zvp::TextField> text_;
    double windowStart_ = -1;
    int frames_ = 0;
    int fps_ = 0;
};

class zvStats : public zvElement {
    ZV_CLASS(zvStats, zvElement)
public:
    static zvStats* instance();
    void onCreate();
    void onPreRelease();
    const std::shared_ptr<zvStatsPanel>& panel() const { return panel_; }

private:
    std::shared_ptr<zvStatsPanel> panel_;
    uint64_t frameListener_ = 0;
};
