/*
 * Steps through a list of pictures by elapsed time and puts the current one on screen through
 * Image::show. Time comes in by advanceTime, which carries the unused part of a step into the next
 * frame, while setCurrentFrame and stop drop it. The current index stays inside the list, or at 0
 * while the list is empty.
 */
#include "platform/gpu2d/Clip.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zvp::g2d {
namespace {
std::map<std::string, Clip::Factory>& types() {
    static std::map<std::string, Clip::Factory> t;
    return t;
}
}  // namespace

Clip::Clip(std::vector<Picture> frames, double fps) : Image(nullptr), frames_(std::move(frames)) {
    setFps(fps);
    showFrame();
}

void Clip::addFrame(const Picture& frame) {
    frames_.push_back(frame);
    if (frames_.size() == 1) showFrame();
}

void Clip::setCurrentFrame(int frame) {
    current_ = frames_.empty() ? 0 : std::clamp(frame, 0, numFrames() - 1);
    frameTime_ = 0;
    showFrame();
}

void Clip::setFps(double fps) {
    if (std::isfinite(fps) && fps > 0) fps_ = fps;
}

double Clip::totalTime() const { return numFrames() / fps_; }

void Clip::stop() {
    playing_ = false;
    setCurrentFrame(0);
}

bool Clip::isComplete() const {
    return !loop && !frames_.empty() && current_ == numFrames() - 1 && frameTime_ >= 1.0 / fps_;
}

void Clip::advanceTime(double seconds) {
    // Written as !(seconds > 0) so that NaN is turned away along with zero and negative steps.
    if (!playing_ || frames_.empty() || !(seconds > 0) || isComplete()) return;
    const double perFrame = 1.0 / fps_;
    const int before = current_;
    frameTime_ += seconds;
    bool lapped = false;
    // One long step may cross several frames: at 10 fps, 0.25 s from the start of frame 0 ends on
    // frame 2 with 0.05 s spent.
    while (frameTime_ >= perFrame) {
        if (current_ == numFrames() - 1) {
            lapped = true;
            if (!loop) {
                frameTime_ = perFrame;  // holds the last frame, complete
                break;
            }
            current_ = 0;
        } else {
            ++current_;
        }
        frameTime_ -= perFrame;
    }
    if (current_ != before) showFrame();
    // Called once per advanceTime, however many laps the step covered, and after the new frame is
    // shown.
    if (lapped && onComplete) {
        const auto done = onComplete;  // the callback may drop this clip's handler
        done();
    }
}

void Clip::showFrame() {
    if (frames_.empty()) return;
    show(frames_[static_cast<size_t>(current_)], true);
}

void Clip::registerType(const std::string& name, Factory make) { types()[name] = std::move(make); }

std::shared_ptr<Clip> Clip::createType(const std::string& name) {
    auto it = types().find(name);
    return it == types().end() || !it->second ? nullptr : it->second();
}

void Clip::clearTypes() { types().clear(); }

}  // namespace zvp::g2d
