/*
 * Describes classes at run time and finds them by name. A ClassInfo holds its own methods and
 * fields and points to its base; the first need for its members runs finalize(), which calls the
 * bind function and builds a hash table of own and inherited methods. Lists are merged from the
 * base downwards, so an override keeps the place of what it replaces. The lookups by name share
 * one process-wide registry, which holds pointers to the class objects and does not own them.
 */
#include "zelvane/core/ClassInfo.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "zelvane/core/TextHash.h"

namespace zv {
namespace {

// Adds the markers that others imply. The order matters: IDirector gives ISingleton, which a later
// line turns into IListener, so testing ISingleton first would leave directors without IListener.
uint32_t normalise(uint32_t m) {
    if (m & IDirector) m |= ISingleton;
    if (m & (IGUIScreen | IGUIWidget | IGUIModalWidget)) m |= ISingleton;
    if (m & ISingleton) m |= IListener;
    if (m & IAutoRecyclable) m |= IRecyclable;
    return m;
}

// The transparent hash and comparison let a string_view be looked up without building a string.
// `order` keeps the sequence of registration, which the maps lose.
struct Registry {
    std::unordered_map<std::string, ClassInfo*, TextHash, std::equal_to<>> byQualified;
    std::unordered_map<std::string, const ClassInfo*, TextHash, std::equal_to<>> byRegisteredName;
    std::vector<ClassInfo*> order;
};

// Built on first use, so classes registering during static initialisation in other source files
// find it ready.
Registry& registry() {
    static Registry r;
    return r;
}

std::string dotted(std::string_view name) {
    std::string s(name);
    std::replace(s.begin(), s.end(), '/', '.');
    return s;
}

}  // namespace

// Reads the base's markers at once, so the base must be constructed before the classes derived
// from it.
ClassInfo::ClassInfo(std::string_view package, std::string_view name, const ClassInfo* base, uint32_t markers,
                     Factory factory, void (*bindFn)(ClassInfo&))
    : name_(name), base_(base), markers_(normalise(markers | (base ? base->markers() : 0))),
      factory_(factory), bind_(bindFn) {
    qualified_ = package.empty() ? std::string(name) : std::string(package) + "::" + std::string(name);
}


zvObject* ClassInfo::construct() const { return factory_ ? factory_() : nullptr; }

Method& ClassInfo::addMethod(std::string_view name) {
    Method& m = own_.emplace_back();
    m.name = Symbol::intern(name);
    return m;
}

Field& ClassInfo::addField(std::string_view name) {
    Field& f = ownFields_.emplace_back();
    f.name = std::string(name);
    return f;
}

std::vector<const Field*> ClassInfo::fields() const {
    if (!final_) finalize();
    std::vector<const Field*> out;
    if (base_) out = base_->fields();
    for (const Field& f : ownFields_) {
        auto it = std::find_if(out.begin(), out.end(), [&](const Field* x) { return x->name == f.name; });
        if (it != out.end()) *it = &f;
        else out.push_back(&f);
    }
    return out;
}

void ClassInfo::finalize() const {
    if (final_) return;
    // Must run before own_ is read, as it may add the methods. final_ is still false here, so a
    // bind function that asks this class for methods() or fields() would enter finalize() again.
    if (bind_) bind_(const_cast<ClassInfo&>(*this));
    std::vector<const Method*> all;
    if (base_) all = base_->methods();
    for (const Method& m : own_) {
        auto it = std::find_if(all.begin(), all.end(), [&](const Method* x) { return x->name == m.name; });
        if (it != all.end()) *it = &m;  // an override takes the base's place
        else all.push_back(&m);
    }
    // Keeps the table under half full, so probing always meets an empty slot: 3 methods fit in 8
    // slots, while 4 need 10 and get 16.
    uint32_t cap = 8;
    while (cap < all.size() * 2 + 2) cap *= 2;
    mask_ = cap - 1;
    table_.assign(cap, nullptr);
    for (const Method* m : all) {
        uint32_t i = (m->name.id() * 2654435761u) & mask_;
        while (table_[i]) i = (i + 1) & mask_;
        table_[i] = m;
    }
    final_ = true;
}

// Remembers the lookup for a fixed slot, a miss included: the known bit is set either way, the
// present bit only on a hit. The slot must be below 32, the width of the masks.
const Method* ClassInfo::findFixedFirst(uint32_t slot, Symbol name) const {
    const Method* m = find(name);
    fixed_[slot] = m;
    fixedKnown_ |= 1u << slot;
    if (m) fixedPresent_ |= 1u << slot;
    return m;
}

std::vector<const Method*> ClassInfo::methods() const {
    if (!final_) finalize();
    std::vector<const Method*> out;
    // Keep the order of declaration: bases first, then own operations.
    if (base_) out = base_->methods();
    for (const Method& m : own_) {
        auto it = std::find_if(out.begin(), out.end(), [&](const Method* x) { return x->name == m.name; });
        if (it != out.end()) *it = &m;
        else out.push_back(&m);
    }
    return out;
}

const std::vector<const Method*>& ClassInfo::handlers() const {
    if (!handlersFound_) {
        for (const Method* m : methods())
            if (m->name.isHandlerName()) handlers_.push_back(m);
        handlersFound_ = true;
    }
    return handlers_;
}

// Adding the same object again changes nothing; another object under a taken name throws, and the
// first stays registered.
void ClassRegistry::add(ClassInfo& c) {
    Registry& r = registry();
    auto [it, fresh] = r.byQualified.emplace(c.qualifiedName(), &c);
    if (!fresh && it->second != &c) throw std::logic_error("duplicate class name " + c.qualifiedName());
    if (fresh) r.order.push_back(&c);
}

void ClassRegistry::registerName(std::string_view name, const ClassInfo* c) {
    registry().byRegisteredName[std::string(name)] = c;
}

bool ClassRegistry::isRegisteredName(std::string_view name) {
    return registry().byRegisteredName.count(name) != 0;
}

void ClassRegistry::clearRegisteredNames() { registry().byRegisteredName.clear(); }

const ClassInfo* ClassRegistry::byQualifiedName(std::string_view name) {
    Registry& r = registry();
    auto it = r.byQualified.find(name);
    return it == r.byQualified.end() ? nullptr : it->second;
}

// Tries registered names first, so one can hide a qualified name. The last resort walks every
// class: "a/b/C" becomes "a.b.C" and matches the class "a.b::C".
const ClassInfo* ClassRegistry::byName(std::string_view name) {
    Registry& r = registry();
    if (auto it = r.byRegisteredName.find(name); it != r.byRegisteredName.end()) return it->second;
    if (const ClassInfo* c = byQualifiedName(name)) return c;
    // The name may be written with dots only: "zelvane.core.zvDevice".
    const std::string d = dotted(name);
    for (ClassInfo* c : r.order) {
        std::string q = c->qualifiedName();
        if (auto p = q.find("::"); p != std::string::npos) q.replace(p, 2, ".");
        if (q == d) return c;
    }
    return nullptr;
}

std::vector<ClassInfo*> ClassRegistry::all() { return registry().order; }

}  // namespace zv
