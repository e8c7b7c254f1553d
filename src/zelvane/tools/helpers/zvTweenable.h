#pragma once
// A tween handle: hands its target to the tweening library, and runs single-property tweens of
// its own whose finishes it counts, with automatic release and the element's onTweenEnd.
#include <map>
#include <memory>

#include "platform/tween/Tweener.h"
#include "zelvane/zvObject.h"

class zvTweenT;

class zvTweenable : public zvObject {
    ZV_CLASS(zvTweenable, zvObject)
public:
    /// An empty name takes the target's own name.
    zvTweenable* setup(const std::shared_ptr<zvp::TweenTarget>& target, const std::string& handleName);
    std::shared_ptr<zvp::TweenTarget> target() const { return target_; }
    bool isTweening() const { return tweenCount_ != finishCount_; }
    int32_t tweenCount() const { return tweenCount_; }
    int32_t finishCount() const { return finishCount_; }

    zvTweenable* to(double seconds, zvp::TweenVars vars);
    zvTweenable* from(double seconds, zvp::TweenVars vars);
    zvTweenable* fromTo(double seconds, const zvp::TweenVars& start, zvp::TweenVars end);
    zvTweenable* autoRelease(int32_t count = 0);
    zvTweenable* prop(const std::string& property, double start, double end, double seconds = 1,
                      zvp::EaseFn ease = nullptr);
    zvTweenable* continueProp(const std::string& property, double end, double seconds = 1);
    zvTweenable* x(double start, double end, double seconds = 1, zvp::EaseFn e = nullptr) { return prop("x", start, end, seconds, e); }
    zvTweenable* y(double start, double end, double seconds = 1, zvp::EaseFn e = nullptr) { return prop("y", start, end, seconds, e); }
    zvTweenable* z(double start, double end, double seconds = 1, zvp::EaseFn e = nullptr) { return prop("z", start, end, seconds, e); }
    zvTweenable* alpha(double start, double end, double seconds = 1, zvp::EaseFn e = nullptr) { return prop("alpha", start, end, seconds, e); }
    zvTweenable* scaleX(double start, double end, double seconds = 1, zvp::EaseFn e = nullptr) { return prop("scaleX", start, end, seconds, e); }
    zvTweenable* scaleY(double start, double end, double seconds = 1, zvp::EaseFn e = nullptr) { return prop("scaleY", start, end, seconds, e); }
    zvTweenable* rotation(double start, double end, double seconds = 1, zvp::EaseFn e = nullptr) { return prop("rotation", start, end, seconds, e); }
    zvTweenable* scale(double start, double end, double seconds = 1, zvp::EaseFn e = nullptr);
    void clear();
    /// Property values and options of a record, as the by-name forms of to, from and fromTo take
    /// them: numbers are end (or start) values; `ease` (a curve's name), `delay`, `repeat`, `yoyo`,
    /// and `onStart` / `onComplete` (names of methods of the tool's element) are options.
    zvp::TweenVars varsOf(const zv::Value& record);
    void onPause();
    void onResume();
    void onRelease();

private:
    void usable(const char* what) const;
    void finished(const std::string& property, zvp::TweenId id);
    zvTweenT* tool() const;
    std::shared_ptr<zvp::TweenTarget> target_;
    std::map<std::string, zvp::TweenId> props_;
    int32_t tweenCount_ = 0, finishCount_ = 0, auto_ = -1;
    bool named_ = false, gone_ = false;
};
