/*
 * Moves named number properties of targets over time, driven by calls to step with the seconds
 * gone by. The public starters all go through add, which turns the wanted properties into channels
 * with a start and an end; step then uses up the delay, fixes starts that were left open, and lets
 * apply write the eased values. Targets are held weakly, so a tween whose target is gone dies
 * quietly. Killing only marks a tween dead, and step sweeps the marked ones out at its end,
 * because callbacks may add or kill tweens while the list is being walked.
 */
#include "platform/tween/Tweener.h"

#include <algorithm>
#include <cmath>

namespace zvp {

namespace ease {
// The curves take progress from 0 to 1 and give 0 at 0 and 1 at 1; apply clamps the progress
// before it calls them.
double linear(double t) { return t; }
double quadIn(double t) { return t * t; }
double quadOut(double t) { return t * (2 - t); }
// The halves must meet in the middle: at t = 0.5 the second gives -1 + (4 - 1) * 0.5 = 0.5, as 2 *
// t * t does.
double quadInOut(double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }
double cubicIn(double t) { return t * t * t; }
double cubicOut(double t) {
    const double u = t - 1;
    return u * u * u + 1;
}
double cubicInOut(double t) { return t < 0.5 ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }
double quintIn(double t) { return t * t * t * t * t; }
double quintOut(double t) {
    const double u = t - 1;
    return u * u * u * u * u + 1;
}
double quintInOut(double t) {
    if (t < 0.5) return 16 * t * t * t * t * t;
    const double u = 2 * t - 2;
    return 0.5 * u * u * u * u * u + 1;
}
// Names must match exactly, including case. An unknown name gives null, which add and throwProps
// replace with a default curve.
EaseFn byName(std::string_view n) {
    static const struct {
        std::string_view name;
        EaseFn fn;
    } table[] = {{"linear", linear},       {"none", linear},          {"quadIn", quadIn},
                 {"quadOut", quadOut},     {"quadInOut", quadInOut},  {"easeIn", quadIn},
                 {"easeOut", quadOut},     {"easeInOut", quadInOut},  {"cubicIn", cubicIn},
                 {"cubicOut", cubicOut},   {"cubicInOut", cubicInOut}, {"quintIn", quintIn},
                 {"quintOut", quintOut},   {"quintInOut", quintInOut}, {"strongIn", quintIn},
                 {"strongOut", quintOut},  {"strongInOut", quintInOut}};
    for (const auto& e : table)
        if (e.name == n) return e.fn;
    return nullptr;
}
}  // namespace ease

Tweener& Tweener::global() {
    static Tweener t;
    return t;
}

// Builds a tween in one of three ways: with `start` both ends are fixed now, with `fromMode` the
// present value becomes the end, and otherwise the start is left open until the delay is over.
// Gives 0 when there is no target.
TweenId Tweener::add(const std::shared_ptr<TweenTarget>& target, double seconds, const TweenVars& vars,
                     bool fromMode, const TweenVars* start) {
    if (!target) return 0;
    Tween t;
    t.id = ++next_;
    t.target = target;
    // Kept only to compare addresses in killTweensOf and killProperty; the target itself is
    // reached through the weak pointer.
    t.raw = target.get();
    t.duration = std::max(0.0, std::isfinite(seconds) ? seconds : 0.0);
    t.delay = std::max(0.0, std::isfinite(vars.delay) ? vars.delay : 0.0);
    t.ease = vars.ease ? vars.ease : ease::quadInOut;
    t.repeat = vars.repeat;
    t.yoyo = vars.yoyo;
    t.onStart = vars.onStart;
    t.onComplete = vars.onComplete;
    for (const TweenProp& p : vars.props) {
        Channel c;
        c.name = p.name;
        double now = 0;
        target->getTweenProperty(p.name, now);
        if (start) {
            c.start = now;
            // Only properties listed in `vars` get a channel; one missing from `start` begins at
            // its present value. With now = 10, a relative start of 5 gives 15, and a relative end
            // of 20 then gives 35.
            for (const TweenProp& s : start->props)
                if (s.name == p.name) c.start = s.relative ? now + s.value : s.value;
            c.end = p.relative ? c.start + p.value : p.value;
        } else if (fromMode) {
            // A relative value is an offset from the present one: with now = 10 and -4 the
            // property runs from 6 back to 10.
            c.start = p.relative ? now + p.value : p.value;
            c.end = now;
        } else {
            c.fromCurrent = true;  // read when the delay is over
            // For a relative tween this is still the bare offset; step adds the start value to it.
            c.end = p.value;
            c.relative = p.relative;
        }
        t.channels.push_back(std::move(c));
    }
    // From-tweens show their start values at once, as the target waits out the delay.
    if (fromMode || start)
        for (Channel& c : t.channels) target->setTweenProperty(c.name, c.start);
    // The id is saved before the tween is moved away. During a step the tween goes to `added_`, as
    // growing `tweens_` could move the elements that step holds references to; it first advances
    // in the next step.
    const TweenId id = t.id;
    (stepping_ ? added_ : tweens_).push_back(std::move(t));
    return id;
}

TweenId Tweener::to(const std::shared_ptr<TweenTarget>& target, double seconds, TweenVars vars) {
    return add(target, seconds, vars, false, nullptr);
}

TweenId Tweener::from(const std::shared_ptr<TweenTarget>& target, double seconds, TweenVars vars) {
    return add(target, seconds, vars, true, nullptr);
}

TweenId Tweener::fromTo(const std::shared_ptr<TweenTarget>& target, double seconds, const TweenVars& start,
                        TweenVars end) {
    return add(target, seconds, end, false, &start);
}

TweenId Tweener::throwProps(const std::shared_ptr<TweenTarget>& target, const std::vector<ThrowProp>& props,
                            double resistance, std::function<void()> onComplete) {
    ThrowOptions o;
    o.minDuration = 0;
    o.maxDuration = 1e300;
    return throwProps(target, props, resistance, o, std::move(onComplete));
}

// Models a throw slowed evenly by `resistance`: speed v stops after |v| / r seconds, having gone v
// * |v| / (2 * r). With v = 600 and r = 1000 that is 0.6 s and 180 units, and quadOut over that
// time also sets off at 600. All properties share the longest duration.
TweenId Tweener::throwProps(const std::shared_ptr<TweenTarget>& target, const std::vector<ThrowProp>& props,
                            double resistance, const ThrowOptions& options, std::function<void()> onComplete) {
    if (!target) return 0;
    const double r = resistance > 0 && std::isfinite(resistance) ? resistance : 1;
    double duration = 0;
    for (const ThrowProp& p : props) {
        const double v = std::isfinite(p.velocity) ? p.velocity : 0;
        duration = std::max(duration, std::fabs(v) / r);
    }
    // Something out of bounds with no speed still eases back in.
    if (duration <= 0) duration = 0.3;
    duration = std::clamp(duration, std::max(0.0, options.minDuration), std::max(options.minDuration, options.maxDuration));
    TweenVars run, back;
    run.ease = options.ease ? options.ease : ease::quadOut;
    back.ease = ease::quadInOut;
    bool overshoots = false;
    for (const ThrowProp& p : props) {
        double now = 0;
        target->getTweenProperty(p.name, now);
        const double v = std::isfinite(p.velocity) ? p.velocity : 0;
        const double natural = now + v * std::fabs(v) / (2 * r);
        const double rest = std::clamp(natural, p.min, p.max);
        double end = rest;
        // Only a property that starts within its bounds may overshoot; one already outside goes
        // straight to the nearer bound. From 0 with v = 600, r = 1000, a maximum of 100 and a
        // tolerance of 0.5, the natural end is 180 and the reach 75, so it runs to 175 and then
        // returns to 100.
        if (options.overshootTolerance > 0 && natural != rest && now >= p.min && now <= p.max) {
            // Past a bound it runs on for as long as the tolerance allows at its speed there, then comes back.
            const double reach = std::fabs(v) * options.overshootTolerance * 0.25;
            end = natural > rest ? std::min(natural, rest + reach) : std::max(natural, rest - reach);
            overshoots = overshoots || end != rest;
        }
        run.props.push_back(TweenProp{p.name, end, false});
        back.props.push_back(TweenProp{p.name, rest, false});
    }
    if (!overshoots) {
        run.onComplete = std::move(onComplete);
        return add(target, duration, run, false, nullptr);
    }
    std::weak_ptr<TweenTarget> weak = target;
    const double backSeconds = std::min(options.overshootTolerance, 0.5);
    // The way back is a second tween with an id of its own, started when the first completes, and
    // the caller's onComplete waits for it. If the target is gone by then, neither happens.
    run.onComplete = [this, weak, back = std::move(back), backSeconds, done = std::move(onComplete)]() mutable {
        auto t = weak.lock();
        if (!t) return;
        back.onComplete = std::move(done);
        add(t, backSeconds, back, false, nullptr);
    };
    return add(target, duration, run, false, nullptr);
}

// Dead tweens count as not found even before they are swept out. The pointer holds only until the
// lists change.
Tweener::Tween* Tweener::find(TweenId id) {
    for (auto* list : {&tweens_, &added_})
        for (Tween& t : *list)
            if (t.id == id && !t.dead) return &t;
    return nullptr;
}

const Tweener::Tween* Tweener::find(TweenId id) const { return const_cast<Tweener*>(this)->find(id); }

void Tweener::kill(TweenId id) {
    if (Tween* t = find(id)) t->dead = true;
}

void Tweener::killTweensOf(const TweenTarget* target) {
    for (auto* list : {&tweens_, &added_})
        for (Tween& t : *list)
            if (t.raw == target) t.dead = true;
}

// The tween's other channels run on; when its last live channel goes, the whole tween dies without
// calling onComplete.
void Tweener::killProperty(const TweenTarget* target, const std::string& prop) {
    for (auto* list : {&tweens_, &added_})
        for (Tween& t : *list) {
            if (t.raw != target || t.dead) continue;
            bool anyLive = false;
            for (Channel& c : t.channels) {
                if (c.name == prop) c.live = false;
                anyLive = anyLive || c.live;
            }
            if (!anyLive) t.dead = true;
        }
}

// A paused tween uses up neither delay nor duration, yet still counts as active.
void Tweener::pause(TweenId id) {
    if (Tween* t = find(id)) t->paused = true;
}
void Tweener::resume(TweenId id) {
    if (Tween* t = find(id)) t->paused = false;
}
bool Tweener::isActive(TweenId id) const { return find(id) != nullptr; }

size_t Tweener::activeCount() const {
    size_t n = 0;
    for (auto* list : {&tweens_, &added_})
        for (const Tween& t : *list) n += !t.dead;
    return n;
}

void Tweener::apply(Tween& t, double progress) {
    auto target = t.target.lock();
    if (!target) {
        t.dead = true;
        return;
    }
    const double k = t.ease(std::clamp(progress, 0.0, 1.0));
    for (const Channel& c : t.channels)
        if (c.live) target->setTweenProperty(c.name, c.start + (c.end - c.start) * k);
}

void Tweener::step(double seconds) {
    // Written as a negation so that NaN is caught too. A step of 0 still starts tweens that have
    // no delay left and completes those of zero duration.
    if (!(seconds >= 0) || !std::isfinite(seconds)) seconds = 0;
    stepping_ = true;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = tweens_[i];
        if (t.dead || t.paused) continue;
        double dt = seconds;
        if (t.delay > 0) {
            // Time left over from the delay goes into the tween: a delay of 0.1 in a step of 0.25
            // leaves 0.15 to run.
            const double used = std::min(t.delay, dt);
            t.delay -= used;
            dt -= used;
            if (t.delay > 0) continue;
        }
        if (!t.started) {
            t.started = true;
            if (auto target = t.target.lock()) {
                for (Channel& c : t.channels)
                    if (c.fromCurrent) {
                        double now = 0;
                        target->getTweenProperty(c.name, now);
                        c.start = now;
                        if (c.relative) c.end = now + c.end;
                        // Cleared so that the start is read once; repeats run between the same two
                        // values.
                        c.fromCurrent = false;
                    }
            }
            if (t.onStart) {
                auto cb = t.onStart;  // callbacks may add or kill tweens
                cb();
                if (tweens_[i].dead) continue;
            }
        }
        // Fetched afresh by index after the callback.
        Tween& u = tweens_[i];
        u.elapsed += dt;
        const bool done = u.duration <= 0 || u.elapsed >= u.duration;
        const double p = done ? 1.0 : u.elapsed / u.duration;
        apply(u, u.backwards ? 1 - p : p);
        if (!done || u.dead) continue;
        // A negative count repeats without end, and 2 means three runs in all. Time past the end
        // of a run is dropped, and onComplete waits for the last run.
        if (u.repeat != 0) {
            if (u.repeat > 0) --u.repeat;
            u.elapsed = 0;
            if (u.yoyo) u.backwards = !u.backwards;
            continue;
        }
        // Marked before the callback, so that inside it isActive already gives false for this id.
        u.dead = true;
        if (u.onComplete) {
            auto cb = std::move(u.onComplete);
            cb();
        }
    }
    stepping_ = false;
    // The sweep comes after the walk, since erasing earlier would shift the indices; then the
    // tweens added by callbacks join the list.
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
    if (!added_.empty()) {
        for (Tween& t : added_)
            if (!t.dead) tweens_.push_back(std::move(t));
        added_.clear();
    }
}

// Drops the tweens outright instead of marking them; no onComplete is called, and the properties
// keep their last values.
void Tweener::clear() {
    tweens_.clear();
    added_.clear();
}

}  // namespace zvp
