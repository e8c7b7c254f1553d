/*
 * Members sit in two parallel vectors: weak references that do not prolong a member's life, and
 * raw pointers that are compared but not dereferenced. Removing or clearing blanks slots instead
 * of erasing them, so the index of a running pass stays right. `compact` closes the gaps once no
 * pass is running, which is why `advancing_` is a count: a member may call `advanceTime` again
 * from its own.
 */
#include "platform/gpu2d/AnimationClock.h"

#include <algorithm>

namespace zvp::g2d {

void AnimationClock::add(const std::shared_ptr<IAnimatable>& object) {
    if (!object || contains(object.get())) return;
    members_.push_back(object);
    keys_.push_back(object.get());
}

void AnimationClock::remove(const IAnimatable* object) {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == object) {
            keys_[i] = nullptr;
            members_[i].reset();
        }
    if (!advancing_) compact();
}

bool AnimationClock::contains(const IAnimatable* object) const {
    if (!object) return false;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == object && !members_[i].expired()) return true;
    // An expired slot does not match, so a new object at a reused address can still be added.
    return false;
}

size_t AnimationClock::size() const {
    return static_cast<size_t>(std::count_if(members_.begin(), members_.end(), [](const auto& w) { return !w.expired(); }));
}

void AnimationClock::advanceTime(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0)) return;
    elapsed_ += seconds;
    ++advancing_;
    const size_t n = members_.size();  // members added during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        if (!keys_[i]) continue;
        if (std::shared_ptr<IAnimatable> o = members_[i].lock()) o->advanceTime(seconds);
    }
    if (--advancing_ == 0) compact();
}

void AnimationClock::clear() {
    for (size_t i = 0; i < keys_.size(); ++i) {
        keys_[i] = nullptr;
        members_[i].reset();
    }
    if (!advancing_) compact();
}

void AnimationClock::compact() {
    size_t out = 0;
    for (size_t i = 0; i < members_.size(); ++i) {
        if (!keys_[i] || members_[i].expired()) continue;
        if (out != i) {
            members_[out] = std::move(members_[i]);
            keys_[out] = keys_[i];
        }
        ++out;
    }
    members_.resize(out);
    keys_.resize(out);
}

}  // namespace zvp::g2d
