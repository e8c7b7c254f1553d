#include "zelvane/tools/helpers/zvTweenable.h"

#include <stdexcept>

#include "zelvane/tools/zvTweenT.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvTweenable, "zelvane.tools.helpers", 0)

void zvTweenable::bind(zv::Binder<zvTweenable>& b) {
    b.method<&zvTweenable::isTweening>("isTweening")
        .ZV_METHOD(zvTweenable, clear)
        .ZV_METHOD(zvTweenable, onPause)
        .ZV_METHOD(zvTweenable, onResume)
        .ZV_METHOD(zvTweenable, onRelease);
}

zvTweenT* zvTweenable::tool() const { return dynamic_cast<zvTweenT*>(creator()); }

zvTweenable* zvTweenable::setup(const std::shared_ptr<zvp::TweenTarget>& target, const std::string& handleName) {
    target_ = target;
    named_ = true;
    name = handleName;
    if (zvTweenT* t = tool()) {
        if (t->byName_.count(name)) log("duplicate zvTweenable name:", name);
        else t->byName_[name] = this;
    }
    return this;
}

void zvTweenable::usable(const char*) const {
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
    if (it == props_.end() || !target_) return this;
    double now = 0;
    target_->getTweenProperty(property, now);
    return prop(property, now, end, seconds);
}

zvTweenable* zvTweenable::scale(double start, double end, double seconds, zvp::EaseFn e) {
    prop("scaleX", start, end, seconds, e);
    return prop("scaleY", start, end, seconds, e);
}

void zvTweenable::finished(const std::string& property, zvp::TweenId id) {
    if (gone_) return;
    auto it = props_.find(property);
    if (it == props_.end() || it->second != id) return;
    props_.erase(it);
    ++finishCount_;
    const bool due = (auto_ > 0 && finishCount_ == auto_) || (auto_ == 0 && finishCount_ == tweenCount_);
    static const zv::Symbol onTweenEnd = zv::Symbol::intern("onTweenEnd");
    if (zvTweenT* t = tool())
        if (zvElement* e = t->element())
            e->call(onTweenEnd, zv::Record{{"name", name},
                                           {"prop", property},
                                           {"tween", static_cast<double>(id)},
                                           {"tweenable", static_cast<zvObject*>(this)},
                                           {"auto", due}});
    if (due && !gone_) {
        auto_ = -1;
        tweenCount_ -= finishCount_;
        finishCount_ = 0;
        release();
    }
}

void zvTweenable::clear() {
    zvp::Tweener& tw = zvp::Tweener::global();
    for (auto& [p, id] : props_) tw.kill(id);
    props_.clear();
    if (target_) tw.killTweensOf(target_.get());
}

void zvTweenable::onPause() {
    for (auto& [p, id] : props_) zvp::Tweener::global().pause(id);
}

void zvTweenable::onResume() {
    for (auto& [p, id] : props_) zvp::Tweener::global().resume(id);
}

void zvTweenable::onRelease() {
    if (zvTweenT* t = tool()) t->forget(name, this);
    clear();
    target_.reset();
    gone_ = true;
}
