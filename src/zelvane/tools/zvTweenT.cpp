#include "zelvane/tools/zvTweenT.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/helpers/zvTweenable.h"

ZV_REGISTER(zvTweenT, "zelvane.tools", 0)

namespace {
void stepTweens(double seconds) { zvp::Tweener::global().step(seconds); }
}  // namespace

void zvTweenT::bind(zv::Binder<zvTweenT>& b) {
    b.ZV_METHOD(zvTweenT, onCreate).ZV_METHOD(zvTweenT, clear).method<&zvTweenT::get>("get");
}

// The tweening library runs on the frame clock from the first tween tool on.
void zvTweenT::onCreate() { zvTime::addTickHook(&stepTweens); }

zvTweenable* zvTweenT::add(const std::shared_ptr<zvp::TweenTarget>& target, const std::string& n) {
    auto* h = static_cast<zvTweenable*>(zvFactory::create(&zvTweenable::staticClass(), this));
    return h ? h->setup(target, n) : nullptr;
}

void zvTweenT::clear() { releaseCreatedObjects(&zvTweenable::staticClass()); }

zvTweenable* zvTweenT::get(const std::string& n) const {
    auto it = byName_.find(n);
    return it == byName_.end() ? nullptr : it->second;
}

void zvTweenT::forget(const std::string& n, const zvTweenable* t) {
    auto it = byName_.find(n);
    if (it != byName_.end() && it->second == t) byName_.erase(it);
}
