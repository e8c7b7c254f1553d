/*
 * Gives the tweening library one way to read and write numeric properties by name on three kinds
 * of object. Framework objects are reached through their published operations, display objects of
 * either kind through a name table and direct access. Targets do not keep display objects alive,
 * and once the object can no longer be reached, reads and writes return false. The of functions
 * share one cache per target type, keyed by the object's address, so that asking twice for an
 * object yields the same target while someone still holds it.
 */
#include "zelvane/tools/helpers/zvTweenTargets.h"

#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/gpu2d/Display.h"
#include "zelvane/zvObject.h"

namespace {

// Properties by name without building a string per frame: the names the interface tweens.
enum class Prop { X, Y, Alpha, ScaleX, ScaleY, Rotation, Width, Height, BlurX, BlurY, Other };
// Compares the name with each table entry in turn and returns Other when none fits, which both
// display targets answer with false.
Prop propOf(std::string_view n) {
    static const std::pair<std::string_view, Prop> table[] = {
        {"x", Prop::X},           {"y", Prop::Y},          {"alpha", Prop::Alpha},     {"scaleX", Prop::ScaleX},
        {"scaleY", Prop::ScaleY}, {"rotation", Prop::Rotation}, {"width", Prop::Width}, {"height", Prop::Height},
        {"blurX", Prop::BlurX},   {"blurY", Prop::BlurY}};
    for (const auto& [name, p] : table)
        if (name == n) return p;
    return Prop::Other;
}

// An object's property through its operation of that name: the getter without arguments, the
// setter with the value (the scene nodes' x, y, alpha, width... and any numeric property).
class ObjectTarget final : public zvp::TweenTarget {
public:
    // The object is kept as a value and asked for again on each access, so every method below has
    // to handle null.
    explicit ObjectTarget(zvObject* o) : object_(static_cast<const zvObject*>(o)) {}
    bool getTweenProperty(const std::string& name, double& value) const override {
        zvObject* o = object_.asObject();
        // One number has to stand for both axes, so reading "scale" reads scaleX. Writing "scale"
        // calls the object's own operation of that name.
        const zv::Symbol s = symbol(name == "scale" ? "scaleX" : name);
        // False means the property is unavailable, and value is left untouched.
        if (!o || !o->publishes(s)) return false;
        value = o->call(s).toNumber();
        return true;
    }
    bool setTweenProperty(const std::string& name, double value) override {
        zvObject* o = object_.asObject();
        const zv::Symbol s = symbol(name);
        if (!o || !o->publishes(s)) return false;
        o->call(s, value);
        return true;
    }
    std::string tweenName() const override {
        zvObject* o = object_.asObject();
        // The name falls back in steps: the object's own name, then its "nid" operation, then an
        // empty string.
        if (!o) return {};
        if (!o->name.empty()) return o->name;
        static const zv::Symbol nid = zv::Symbol::intern("nid");
        return o->publishes(nid) ? o->call(nid).toString() : std::string();
    }
    const zv::Value& object() const { return object_; }

private:
    // Remembers each name's symbol, so a property written on every frame is interned once per
    // target. The scan is linear, as a target has few distinct names; the list is mutable because
    // the const getter fills it too.
    zv::Symbol symbol(const std::string& name) const {
        for (const auto& [n, s] : symbols_)
            if (n == name) return s;
        symbols_.emplace_back(name, zv::Symbol::intern(name));
        return symbols_.back().second;
    }
    zv::Value object_;
    mutable std::vector<std::pair<std::string, zv::Symbol>> symbols_;
};

// The blur part of a classic object's first filter (a blur, glow or shadow).
bool classicBlur(const zvp::DisplayObject& d, Prop p, double& v) {
    // No filter reads as a blur of 0, which gives a tween a starting value; the setter adds a
    // filter when one is needed.
    if (d.filters.empty()) {
        v = 0;
        return true;
    }
    v = p == Prop::BlurX ? d.filters[0].blurX : d.filters[0].blurY;
    return true;
}

class ClassicTarget final : public zvp::TweenTarget {
public:
    explicit ClassicTarget(const std::shared_ptr<zvp::DisplayObject>& d) : object_(d) {}
    bool getTweenProperty(const std::string& name, double& v) const override {
        auto d = object_.lock();
        if (!d) return false;
        switch (propOf(name)) {
            case Prop::X: v = d->x; return true;
            case Prop::Y: v = d->y; return true;
            case Prop::Alpha: v = d->alpha; return true;
            case Prop::ScaleX: v = d->scaleX; return true;
            case Prop::ScaleY: v = d->scaleY; return true;
            case Prop::Rotation: v = d->rotation; return true;
            case Prop::Width: v = d->width(); return true;
            case Prop::Height: v = d->height(); return true;
            case Prop::BlurX:
            // Both blur names share this branch, so the property is passed on to pick the axis.
            case Prop::BlurY: return classicBlur(*d, propOf(name), v);
            case Prop::Other: return false;
        }
        return false;
    }
    bool setTweenProperty(const std::string& name, double value) override {
        auto d = object_.lock();
        if (!d) return false;
        // Tweens compute in double, display objects store float.
        const auto f = static_cast<float>(value);
        switch (propOf(name)) {
            case Prop::X: d->x = f; return true;
            case Prop::Y: d->y = f; return true;
            case Prop::Alpha: d->alpha = f; return true;
            case Prop::ScaleX: d->scaleX = f; return true;
            case Prop::ScaleY: d->scaleY = f; return true;
            case Prop::Rotation: d->rotation = f; return true;
            case Prop::Width: d->setWidth(f); return true;
            case Prop::Height: d->setHeight(f); return true;
            case Prop::BlurX:
            case Prop::BlurY:
                // A blur tweened on an object without a filter gives it a plain blur.
                if (d->filters.empty()) d->filters.push_back(zvp::Filter::blur(0, 0));
                (propOf(name) == Prop::BlurX ? d->filters[0].blurX : d->filters[0].blurY) = f;
                return true;
            case Prop::Other: return false;
        }
        return false;
    }
    std::string tweenName() const override {
        auto d = object_.lock();
        return d ? d->name : std::string();
    }
    // An expired object locks to null and so cannot match the non-null address the cache asks
    // about.
    bool holds(const void* p) const { return object_.lock().get() == p; }

private:
    std::weak_ptr<zvp::DisplayObject> object_;
};

class GpuTarget final : public zvp::TweenTarget {
public:
    explicit GpuTarget(const std::shared_ptr<zvp::g2d::Node>& n) : node_(n) {}
    bool getTweenProperty(const std::string& name, double& v) const override {
        auto n = node_.lock();
        if (!n) return false;
        switch (propOf(name)) {
            case Prop::X: v = n->x; return true;
            case Prop::Y: v = n->y; return true;
            case Prop::Alpha: v = n->alpha; return true;
            case Prop::ScaleX: v = n->scaleX; return true;
            case Prop::ScaleY: v = n->scaleY; return true;
            case Prop::Rotation: v = n->rotation; return true;
            case Prop::Width: v = n->width(); return true;
            case Prop::Height: v = n->height(); return true;
            case Prop::BlurX:
            // Both names read the same radius, and a node without a filter reads as 0.
            case Prop::BlurY: v = n->filter ? n->filter->radius : 0; return true;
            case Prop::Other: return false;
        }
        return false;
    }
    bool setTweenProperty(const std::string& name, double value) override {
        auto n = node_.lock();
        if (!n) return false;
        const auto f = static_cast<float>(value);
        switch (propOf(name)) {
            case Prop::X: n->x = f; return true;
            case Prop::Y: n->y = f; return true;
            case Prop::Alpha: n->alpha = f; return true;
            case Prop::ScaleX: n->scaleX = f; return true;
            case Prop::ScaleY: n->scaleY = f; return true;
            case Prop::Rotation: n->rotation = f; return true;
            case Prop::Width: n->setWidth(f); return true;
            case Prop::Height: n->setHeight(f); return true;
            case Prop::BlurX:
            case Prop::BlurY:
                // The framework's blur has one radius for both directions.
                if (!n->filter) n->filter = zvp::g2d::BlurFilter{0};
                // Tweening blurX and blurY together writes the same field twice, so the later
                // write decides the radius.
                n->filter->radius = f;
                return true;
            case Prop::Other: return false;
        }
        return false;
    }
    std::string tweenName() const override {
        auto n = node_.lock();
        return n ? n->name : std::string();
    }
    bool holds(const void* p) const { return node_.lock().get() == p; }

private:
    std::weak_ptr<zvp::g2d::Node> node_;
};

// One live target per object: a target is kept while a handle or a running tween holds it.
template <class T>
struct Cache {
    // Weak entries do not keep a target alive. An expired one stays in the map until a sweep
    // removes it or the same address is asked for again.
    std::map<const void*, std::weak_ptr<T>> live;
    // The number of entries at which the next sweep runs; it never falls below 64.
    size_t pruneAt = 64;
    template <class Alive, class Make>
    std::shared_ptr<zvp::TweenTarget> get(const void* key, Alive alive, Make make) {
        // A freed object's address can be reused by a new one. A hit therefore counts only if the
        // target still lives and alive confirms that it refers to the object being asked for;
        // otherwise a new target is made.
        if (auto it = live.find(key); it != live.end())
            if (auto t = it->second.lock(); t && alive(*t)) return t;
        if (live.size() >= pruneAt) {
            std::erase_if(live, [](const auto& e) { return e.second.expired(); });
            // Waiting for the map to double keeps sweeps rare. If 50 of 64 entries survive, the
            // next sweep comes at 100; if 10 survive, it stays at 64.
            pruneAt = std::max<size_t>(64, live.size() * 2);
        }
        std::shared_ptr<T> t = make();
        // Overwrites an expired or stale entry at this address.
        live[key] = t;
        return t;
    }
};

template <class T>
Cache<T>& cache() {
    // A separate instance for each target type, so addresses of different kinds of object never
    // meet in one map.
    static Cache<T> c;
    return c;
}

}  // namespace

std::shared_ptr<zvp::TweenTarget> zvTweenTargets::of(zvObject* o) {
    if (!o) return nullptr;
    // The lambdas capture o directly because get runs them before it returns.
    return cache<ObjectTarget>().get(
        o, [o](const ObjectTarget& t) { return t.object().asObject() == o; },
        [o] { return std::make_shared<ObjectTarget>(o); });
}

std::shared_ptr<zvp::TweenTarget> zvTweenTargets::of(const zv::Value& v) { return of(v.asObject()); }

std::shared_ptr<zvp::TweenTarget> zvTweenTargets::of(const std::shared_ptr<zvp::DisplayObject>& d) {
    if (!d) return nullptr;
    return cache<ClassicTarget>().get(
        d.get(), [&d](const ClassicTarget& t) { return t.holds(d.get()); },
        [&d] { return std::make_shared<ClassicTarget>(d); });
}

std::shared_ptr<zvp::TweenTarget> zvTweenTargets::of(const std::shared_ptr<zvp::g2d::Node>& n) {
    if (!n) return nullptr;
    return cache<GpuTarget>().get(
        n.get(), [&n](const GpuTarget& t) { return t.holds(n.get()); },
        [&n] { return std::make_shared<GpuTarget>(n); });
}

zv::Value zvTweenTargets::objectOf(const zvp::TweenTarget& t) {
    // zvTweenable tells the two cases apart by this result: a finish carries an event record only
    // when a framework object was moved.
    if (auto* o = dynamic_cast<const ObjectTarget*>(&t)) return o->object();
    return zv::Value();
}
