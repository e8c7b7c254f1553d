/*
 * Creates and looks up tween handles, which are zvTweenable objects made by the factory with this
 * tool passed as second argument. The other add overloads wrap their argument with
 * zvTweenTargets::of and end in the TweenTarget overload, which creates the handle and lets
 * setup() finish it. Lookups go through byName_, a map of plain pointers, so an entry must be gone
 * before its handle dies.
 */
#include "zelvane/tools/zvTweenT.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/helpers/zvTweenTargets.h"
#include "zelvane/tools/helpers/zvTweenable.h"

ZV_REGISTER(zvTweenT, "zelvane.tools", 0)

namespace {
void stepTweens(double seconds) { zvp::Tweener::global().step(seconds); }
}  // namespace

void zvTweenT::bind(zv::Binder<zvTweenT>& b) {
    b.ZV_METHOD(zvTweenT, onCreate)
        .ZV_METHOD(zvTweenT, clear)
        .raw("get",
             [](zvTweenT& t, zv::Args a) {
                 zvTweenable* h = a.empty() ? nullptr : t.get(a[0].toString());
                 return h ? zv::Value(static_cast<zvObject*>(h)) : zv::Value();
             })
        // By name a target is a framework object (a node, a die).
        .raw("add", [](zvTweenT& t, zv::Args a) {
            zvObject* target = a.empty() ? nullptr : a[0].asObject();
            if (!target) {
                t.log("[ZV] zvTweenT.add: no object to tween");
                return zv::Value();
            }
            // A missing or nothing-valued name becomes an empty string, the same default the C++
            // overloads declare.
            const std::string n = a.size() > 1 && !a[1].isNothing() ? a[1].toString() : std::string();
            return zv::Value(static_cast<zvObject*>(t.add(target, n)));
        });
}

// The tweening library runs on the frame clock from the first tween tool on.
void zvTweenT::onCreate() { zvTime::addTickHook(&stepTweens); }

zvTweenable* zvTweenT::add(const std::shared_ptr<zvp::TweenTarget>& target, const std::string& n) {
    auto* h = static_cast<zvTweenable*>(zvFactory::create(&zvTweenable::staticClass(), this));
    // Callers get what setup() returns, or null when the factory makes no handle.
    return h ? h->setup(target, n) : nullptr;
}

zvTweenable* zvTweenT::add(zvObject* target, const std::string& n) { return add(zvTweenTargets::of(target), n); }

zvTweenable* zvTweenT::add(const std::shared_ptr<zvp::DisplayObject>& target, const std::string& n) {
    return add(zvTweenTargets::of(target), n);
}

zvTweenable* zvTweenT::add(const std::shared_ptr<zvp::g2d::Node>& target, const std::string& n) {
    return add(zvTweenTargets::of(target), n);
}

void zvTweenT::clear() { releaseCreatedObjects(&zvTweenable::staticClass()); }

zvTweenable* zvTweenT::get(const std::string& n) const {
    auto it = byName_.find(n);
    return it == byName_.end() ? nullptr : it->second;
}

void zvTweenT::forget(const std::string& n, const zvTweenable* t) {
    auto it = byName_.find(n);
    // The pointer check matters once a name has passed to another handle: if "a" now maps to h2,
    // forget("a", h1) leaves that entry alone.
    if (it != byName_.end() && it->second == t) byName_.erase(it);
}
