/*
 * Moves a playhead along a timeline of numbered frames and runs a frame's action on arrival.
 * Jumps, single steps and the playing clock all end in enter, which clamps the frame and ignores a
 * move to the current one. The jumps and nextFrame set the playing flag before they enter, so an
 * action can still overrule it. A process-wide map of makers builds clips by name.
 */
#include "platform/display/MovieClip.h"

#include <algorithm>

namespace zvp {
namespace {
std::map<std::string, std::function<std::shared_ptr<MovieClip>()>>& types() {
    static std::map<std::string, std::function<std::shared_ptr<MovieClip>()>> t;
    return t;
}
}  // namespace

MovieClip::MovieClip(int totalFrames) : totalFrames_(std::max(1, totalFrames)) {}

void MovieClip::setTotalFrames(int n) {
    // At least one frame is kept, because clamp needs an upper bound of 1 or more. A playhead
    // beyond the new end moves back without running an action.
    totalFrames_ = std::max(1, n);
    current_ = std::min(current_, totalFrames_);
}

void MovieClip::addLabel(const std::string& name, int frame) {
    frame = std::clamp(frame, 1, totalFrames_);
    // A new label goes after those already on its frame, so currentLabel reports the one added
    // last.
    auto at = std::upper_bound(labels_.begin(), labels_.end(), frame,
                               [](int f, const FrameLabel& l) { return f < l.frame; });
    labels_.insert(at, FrameLabel{name, frame});
}

std::string MovieClip::currentLabel() const {
    std::string label;
    for (const FrameLabel& l : labels_) {
        if (l.frame > current_) break;
        label = l.name;
    }
    return label;
}

void MovieClip::enter(int frame) {
    frame = std::clamp(frame, 1, totalFrames_);
    if (frame == current_) return;
    // Set before the action runs, so a jump made inside the action stands when it returns.
    current_ = frame;
    // A copy: the action may replace or remove itself.
    if (auto it = actions_.find(frame); it != actions_.end()) {
        const std::function<void()> action = it->second;
        action();
    }
}

void MovieClip::gotoAndStop(int frame) {
    playing_ = false;
    enter(frame);
}

void MovieClip::gotoAndPlay(int frame) {
    playing_ = true;
    enter(frame);
}

void MovieClip::nextFrame() {
    playing_ = false;
    enter(current_ + 1);
}

void MovieClip::stopAll() {
    stop();
    for (const auto& child : children())
        if (auto* clip = dynamic_cast<MovieClip*>(child.get())) clip->stopAll();
        else if (auto* c = dynamic_cast<Container*>(child.get()))
            for (const auto& inner : c->children())
                if (auto* nested = dynamic_cast<MovieClip*>(inner.get())) nested->stopAll();
}

void MovieClip::advance() {
    if (!playing_) return;
    enter(current_ >= totalFrames_ ? 1 : current_ + 1);
}

void MovieClip::setFrameAction(int frame, std::function<void()> action) {
    if (action) actions_[frame] = std::move(action);
    else actions_.erase(frame);
}

bool MovieClip::hasFrameAction(int frame) const { return actions_.count(frame) != 0; }

void MovieClip::registerType(const std::string& name, std::function<std::shared_ptr<MovieClip>()> make) {
    types()[name] = std::move(make);
}

std::shared_ptr<MovieClip> MovieClip::createType(const std::string& name) {
    auto it = types().find(name);
    return it == types().end() ? nullptr : it->second();
}

}  // namespace zvp
