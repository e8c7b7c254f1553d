/*
 * Drives the tweens of one target through the global Tweener. to, from and fromTo hand their work
 * straight to the library, while prop and the forms built on it keep one tween id per property and
 * count starts and finishes. When such a tween completes, finished reports onTweenEnd to the
 * tool's element and, if automatic release is due, releases the handle. setup has to run first to
 * supply the target and name; after onRelease, starting a tween throws.
 */
#include "zelvane/tools/helpers/zvTweenable.h"

#include <stdexcept>

#include "zelvane/tools/helpers/zvTweenTargets.h"
#include "zelvane/tools/zvTweenT.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvTweenable, "zelvane.tools.helpers", 0)

namespace {
zv::Value self(zvTweenable* t) { return zv::Value(static_cast<zvObject*>(t)); }
// Absent and nothing are treated alike: both take the default d.
double num(zv::Args a, size_t i, double d) { return i < a.size() && !a[i].isNothing() ? a[i].toNumber() : d; }
// Null means no ease was chosen, which prop replaces with quadInOut.
zvp::EaseFn easeArg(zv::Args a, size_t i) { return i < a.size() && a[i].isText() ? zvp::ease::byName(a[i].text()) : nullptr; }
// The single-property forms by name: (start, end, seconds = 1, ease name).
template <zvTweenable* (zvTweenable::*M)(double, double, double, zvp::EaseFn)>
zv::Value shorthand(zvTweenable& t, zv::Args a) {
    return self((t.*M)(num(a, 0, 0), num(a, 1, 0), num(a, 2, 1), easeArg(a, 3)));
}
}  // namespace

void zvTweenable::bind(zv::Binder<zvTweenable>& b) {
    b.method<&zvTweenable::isTweening>("isTweening")
        .ZV_METHOD(zvTweenable, clear)
        .ZV_METHOD(zvTweenable, onPause)
        .ZV_METHOD(zvTweenable, onResume)
        .ZV_METHOD(zvTweenable, onRelease)
        .raw("target", [](zvTweenable& t, zv::Args) { return t.target_ ? zvTweenTargets::objectOf(*t.target_) : zv::Value(); })
        .raw("to", [](zvTweenable& t, zv::Args a) { return self(t.to(num(a, 0, 0), t.varsOf(a.size() > 1 ? a[1] : zv::Value()))); })
        .raw("from",
             [](zvTweenable& t, zv::Args a) { return self(t.from(num(a, 0, 0), t.varsOf(a.size() > 1 ? a[1] : zv::Value()))); })
        .raw("fromTo",
             [](zvTweenable& t, zv::Args a) {
                 // The first record holds the start values, the second the end values and options.
                 return self(t.fromTo(num(a, 0, 0), t.varsOf(a.size() > 1 ? a[1] : zv::Value()),
                                      t.varsOf(a.size() > 2 ? a[2] : zv::Value())));
             })
        .raw("auto", [](zvTweenable& t, zv::Args a) { return self(t.autoRelease(static_cast<int32_t>(num(a, 0, 0)))); })
        .raw("prop",
             [](zvTweenable& t, zv::Args a) {
                 return self(t.prop(a.empty() ? std::string() : a[0].toString(), num(a, 1, 0), num(a, 2, 0), num(a, 3, 1),
                                    easeArg(a, 4)));
             })
        .raw("continueProp",
             [](zvTweenable& t, zv::Args a) {
                 return self(t.continueProp(a.empty() ? std::string() : a[0].toString(), num(a, 1, 0), num(a, 2, 1)));
             })
        .raw("x", &shorthand<&zvTweenable::x>)
        .raw("y", &shorthand<&zvTweenable::y>)
        .raw("z", &shorthand<&zvTweenable::z>)
        .raw("alpha", &shorthand<&zvTweenable::alpha>)
        .raw("scaleX", &shorthand<&zvTweenable::scaleX>)
        .raw("scaleY", &shorthand<&zvTweenable::scaleY>)
        .raw("rotation", &shorthand<&zvTweenable::rotation>)
        .raw("scale", &shorthand<&zvTweenable::scale>);
}

zvTweenT* zvTweenable::tool() const { return dynamic_cast<zvTweenT*>(creator()); }

zvTweenable* zvTweenable::setup(const std::shared_ptr<zvp::TweenTarget>& target, const std::string& handleName) {
    target_ = target;
    named_ = true;
    name = handleName.empty() && target ? target->tweenName() : handleName;
    if (zvTweenT* t = tool()) {
        // The first handle keeps the name; a later one with the same name still works but is not
        // entered in the tool's table.
        if (t->byName_.count(name)) log("duplicate zvTweenable name:", name);
        else t->byName_[name] = this;
    }
    return this;
}

void zvTweenable::usable(const char*) const {
    // gone_ is set in onRelease, so code that kept a pointer to a released handle gets an error
    // instead of a tween without a target.
    if (gone_) throw std::logic_error("A Tween is being used after it is cleaned up");
}

zvTweenable* zvTweenable::to(double seconds, zvp::TweenVars vars) {
    usable("to");
    zvp::Tweener::global().to(target_, seconds, std::move(vars));
    return this;
}

zvTweenable* zvTweenable::from(double seconds, zvp::TweenVars vars) {
    usable("from");
    zvp::Tweener::global().from(target_, seconds, std::move(vars));
    return this;
}

zvTweenable* zvTweenable::fromTo(double seconds, const zvp::TweenVars& start, zvp::TweenVars end) {
    usable("fromTo");
    zvp::Tweener::global().fromTo(target_, seconds, start, std::move(end));
    return this;
}

zvTweenable* zvTweenable::autoRelease(int32_t count) {
    // auto_ is -1 while automatic release is off, 0 to wait for all counted tweens, and n above 0
    // to release at the nth finish. Once set, it stays until a release that comes due resets it.
    if (auto_ != -1) {
        log("auto release already set previously on zvTweenable");
        return this;
    }
    auto_ = count < 0 ? 0 : count;
    return this;
}

zvTweenable* zvTweenable::prop(const std::string& property, double start, double end, double seconds,
                               zvp::EaseFn ease) {
    usable("prop");
    zvp::Tweener& tw = zvp::Tweener::global();
    // A property has at most one running tween here. Counting the replaced one as finished keeps
    // the totals able to meet: starting x twice gives 2 starts and 1 finish, and the second
    // tween's end makes it 2 and 2.
    if (auto it = props_.find(property); it != props_.end()) {
        tw.kill(it->second);  // replaced: no longer writes, reports no finish, counts as finished
        props_.erase(it);
        ++finishCount_;
    }
    ++tweenCount_;
    zvp::TweenVars vars;
    vars.props.push_back(zvp::TweenProp{property, end, false});
    vars.ease = ease ? ease : zvp::ease::quadInOut;
    // A handle is an object of the tree: the finish finds it again through a checked handle.
    const zv::Value self(static_cast<zvObject*>(this));
    // The callback has to exist before fromTo returns the id, so both share this cell, which is
    // filled in afterwards.
    auto id = std::make_shared<zvp::TweenId>(0);
    vars.onComplete = [self, property, id]() {
        if (auto* h = self.as<zvTweenable>()) h->finished(property, *id);
    };
    zvp::TweenVars startVars;
    startVars.props.push_back(zvp::TweenProp{property, start, false});
    *id = tw.fromTo(target_, seconds, startVars, std::move(vars));
    props_[property] = *id;
    return this;
}

zvTweenable* zvTweenable::continueProp(const std::string& property, double end, double seconds) {
    auto it = props_.find(property);
    // Continues only a property that prop is still running; otherwise nothing happens.
    if (it == props_.end() || !target_) return this;
    double now = 0;
    // The current value is read before prop kills the running tween. If x is at 40 on its way to
    // 100, continuing to 200 runs from 40 to 200.
    target_->getTweenProperty(property, now);
    return prop(property, now, end, seconds);
}

zvTweenable* zvTweenable::scale(double start, double end, double seconds, zvp::EaseFn e) {
    // These are two counted tweens, so the element hears two finishes, one for each axis.
    prop("scaleX", start, end, seconds, e);
    return prop("scaleY", start, end, seconds, e);
}

void zvTweenable::finished(const std::string& property, zvp::TweenId id) {
    if (gone_) return;
    auto it = props_.find(property);
    // Compares ids as well as names, so a finish from a tween that has since been replaced is
    // ignored.
    if (it == props_.end() || it->second != id) return;
    props_.erase(it);
    ++finishCount_;
    // With three tweens started, auto_ = 0 is due at the third finish, while auto_ = 2 is due at
    // the second, even though one is still running.
    const bool due = (auto_ > 0 && finishCount_ == auto_) || (auto_ == 0 && finishCount_ == tweenCount_);
    static const zv::Symbol onTweenEnd = zv::Symbol::intern("onTweenEnd");
    if (zvTweenT* t = tool())
        if (zvElement* e = t->element()) {
            // A framework object moves through its own setters, which move what it shows: the
            // finish then carries its event, as for every tween that moved another object.
            const zv::Value moved = target_ ? zvTweenTargets::objectOf(*target_) : zv::Value();
            // Reads where the target actually stands now, not the end value that was requested.
            double end = 0;
            if (target_) target_->getTweenProperty(property, end);
            zv::Record r{{"name", name},
                         {"prop", property},
                         {"tween", static_cast<double>(id)},
                         {"tweenable", moved.isNothing() ? zv::Value(nullptr) : moved},
                         {"auto", due}};
            if (!moved.isNothing())
                r.set("event", zv::Record{{"type", "motionFinish"}, {"prop", property}, {"position", end}, {"target", moved}});
            // The element may release this handle inside onTweenEnd, which is why gone_ is tested
            // again below.
            e->call(onTweenEnd, r);
        }
    if (due && !gone_) {
        auto_ = -1;
        // Takes the finished tweens out of both counts before releasing: 3 started and 2 finished
        // leaves 1 and 0.
        tweenCount_ -= finishCount_;
        finishCount_ = 0;
        release();
    }
}

zvp::TweenVars zvTweenable::varsOf(const zv::Value& v) {
    zvp::TweenVars vars;
    const zv::Record r = v.asRecord();
    // Anything but a record yields no properties and default options.
    if (!r) return vars;
    // A callback is a method of the tool's element, found by name when it is due.
    auto callback = [this](const zv::Value& method) -> std::function<void()> {
        if (!method.isText() || method.text().empty()) return nullptr;
        zvTweenT* t = tool();
        // The callback holds the element as a value rather than this handle, so it does not depend
        // on the handle still existing, and it does nothing when the element is gone.
        const zv::Value element(static_cast<const zvObject*>(t ? t->element() : nullptr));
        const zv::Symbol s = zv::Symbol::intern(method.text());
        return [element, s] {
            if (zvObject* e = element.asObject()) e->callMethod(s);
        };
    };
    // Keys that are not options become properties if their value is a number and are otherwise
    // skipped: x = 100 with delay = 2 gives one property and a delay.
    for (const auto& [key, value] : r.entries()) {
        if (key == "ease") {
            vars.ease = value.isText() ? zvp::ease::byName(value.text()) : nullptr;
            if (!vars.ease) {
                log("[ZV] zvTweenable: no such ease:", value);
                vars.ease = zvp::ease::quadInOut;
            }
        } else if (key == "delay") {
            vars.delay = value.toNumber();
        } else if (key == "repeat") {
            vars.repeat = value.toInt();
        } else if (key == "yoyo") {
            vars.yoyo = value.toBool();
        } else if (key == "onStart") {
            vars.onStart = callback(value);
        } else if (key == "onComplete") {
            vars.onComplete = callback(value);
        } else if (value.isNumber()) {
            vars.props.push_back(zvp::TweenProp{key, value.toNumber(), false});
        }
    }
    return vars;
}

void zvTweenable::clear() {
    zvp::Tweener& tw = zvp::Tweener::global();
    for (auto& [p, id] : props_) tw.kill(id);
    props_.clear();
    // Also stops tweens started through to, from and fromTo, whose ids are not kept, and those of
    // any other handle on the same target.
    if (target_) tw.killTweensOf(target_.get());
}

void zvTweenable::onPause() {
    // Covers the tweens started through prop, since only their ids are in props_.
    for (auto& [p, id] : props_) zvp::Tweener::global().pause(id);
}

void zvTweenable::onResume() {
    for (auto& [p, id] : props_) zvp::Tweener::global().resume(id);
}

void zvTweenable::onRelease() {
    // The order matters: forget needs the name, and clear needs target_ to stop its tweens, so the
    // target is dropped only afterwards.
    if (zvTweenT* t = tool()) t->forget(name, this);
    clear();
    target_.reset();
    gone_ = true;
}
