#pragma once
// Property tweens over anything whose numeric properties can be read and written by name.
// Targets are held weakly: a target that goes away is never written again. Nothing allocates
// while tweens are stepped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zvp {

using EaseFn = double (*)(double t);  // t in [0, 1] -> progress

namespace ease {
double linear(double t);
double quadIn(double t);
double quadOut(double t);
double quadInOut(double t);
double cubicIn(double t);
double cubicOut(double t);
double cubicInOut(double t);
double quintIn(double t);
double quintOut(double t);
double quintInOut(double t);
/// The curve of a name ("linear", "quadIn", "cubicInOut", "quintOut", "strongOut" = quintOut ...),
/// or null for a name it does not know.
EaseFn byName(std::string_view name);
}  // namespace ease

class TweenTarget {
public:
    virtual ~TweenTarget() = default;
    virtual bool getTweenProperty(const std::string& name, double& value) const = 0;
    virtual bool setTweenProperty(const std::string& name, double value) = 0;
    /// The name of what is tweened, as handles take it when given none.
    virtual std::string tweenName() const { return {}; }
};

struct TweenProp {
    std::string name;
    double value = 0;
    bool relative = false;  // value is added to the start
};

struct TweenVars {
    std::vector<TweenProp> props;
    double delay = 0;  // seconds
    EaseFn ease = ease::quadInOut;
    int repeat = 0;    // further runs; -1 for ever
    bool yoyo = false; // every other run goes back
    std::function<void()> onStart;
    std::function<void()> onComplete;
};

using TweenId = uint64_t;

class Tweener {
public:
    static Tweener& global();

    TweenId to(const std::shared_ptr<TweenTarget>& target, double seconds, TweenVars vars);
    /// From the given values to the present ones.
    TweenId from(const std::shared_ptr<TweenTarget>& target, double seconds, TweenVars vars);
    TweenId fromTo(const std::shared_ptr<TweenTarget>& target, double seconds, const TweenVars& start, TweenVars end);

    struct ThrowProp {
        std::string name;
        double velocity = 0;  // units per second
        double min = -1e300, max = 1e300;
    };
    struct ThrowOptions {
        EaseFn ease = ease::quadOut;
        double minDuration = 0.3, maxDuration = 10;  // seconds
        /// How long a value may run past a bound before it comes back to it (0: it stops there).
        double overshootTolerance = 0;
    };
    /// Moves each property on at its velocity, slowed by `resistance` (units per second squared),
    /// and brings it to rest within its bounds; with an overshoot tolerance, a throw past a bound
    /// runs on beyond it for a while and then comes back.
    TweenId throwProps(const std::shared_ptr<TweenTarget>& target, const std::vector<ThrowProp>& props,
                       double resistance, std::function<void()> onComplete = nullptr);
    TweenId throwProps(const std::shared_ptr<TweenTarget>& target, const std::vector<ThrowProp>& props,
                       double resistance, const ThrowOptions& options, std::function<void()> onComplete = nullptr);

    /// Stops a tween without its completion.
    void kill(TweenId id);
    void killTweensOf(const TweenTarget* target);
    /// Stops only the named property of a target's tweens.
    void killProperty(const TweenTarget* target, const std::string& prop);
    void pause(TweenId id);
    void resume(TweenId id);
    bool isActive(TweenId id) const;
    size_t activeCount() const;

    void step(double seconds);
    void clear();

private:
    struct Channel {
        std::string name;
        double start = 0, end = 0;
        bool relative = false;
        bool fromCurrent = false;  // start read when the tween starts
        bool live = true;
    };
    struct Tween {
        TweenId id = 0;
        std::weak_ptr<TweenTarget> target;
        const TweenTarget* raw = nullptr;
        std::vector<Channel> channels;
        double duration = 0, elapsed = 0, delay = 0;
        EaseFn ease = ease::quadInOut;
        int repeat = 0;
        bool yoyo = false, backwards = false, started = false, paused = false, dead = false;
        std::function<void()> onStart, onComplete;
    };
    TweenId add(const std::shared_ptr<TweenTarget>& target, double seconds, const TweenVars& vars, bool fromMode,
                const TweenVars* start);
    Tween* find(TweenId id);
    const Tween* find(TweenId id) const;
    void apply(Tween& t, double progress);

    std::vector<Tween> tweens_;
    std::vector<Tween> added_;  // tweens made while stepping join after the step
    bool stepping_ = false;
    TweenId next_ = 0;
};

}  // namespace zvp
