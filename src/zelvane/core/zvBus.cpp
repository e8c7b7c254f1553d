#include "zelvane/core/zvBus.h"

#include "zelvane/zvObject.h"

namespace {

struct Entry {
    zvObject* obj;
    const zv::Method* method;
    uint64_t removedAt;  // 0 while registered
};

struct ListenerList {
    std::vector<Entry> entries;
    uint32_t walking = 0;     // dispatches under way over this list
    uint32_t tombstones = 0;
};

struct Bus {
    std::vector<ListenerList*> lists;  // by symbol id
    uint64_t clock = 0;                // stamps dispatch starts and removals
    ~Bus() { for (auto* l : lists) delete l; }
};

// Initialised before any code runs (and so gone after every other static object): every shout
// and every listen reads it, without a guard.
constinit Bus g_bus;

inline Bus& bus() { return g_bus; }

// The list of an event, or null when nobody ever listened to it.
inline ListenerList* listFor(zv::Symbol event) {
    const uint32_t id = event.id();
    return id < g_bus.lists.size() ? g_bus.lists[id] : nullptr;
}

ListenerList& makeListFor(zv::Symbol event) {
    Bus& b = bus();
    const uint32_t id = event.id();
    if (id >= b.lists.size()) b.lists.resize(id + 1 + id / 2, nullptr);
    ListenerList*& l = b.lists[id];
    if (!l) l = new ListenerList;
    return *l;
}

void sweep(ListenerList& l) {
    std::erase_if(l.entries, [](const Entry& e) { return e.removedAt != 0; });
    l.tombstones = 0;
}

}  // namespace

void zvBus::add(zvObject* o, const zv::Method* m) {
    makeListFor(m->name).entries.push_back(Entry{o, m, 0});
}

void zvBus::remove(zvObject* o, zv::Symbol event) {
    ListenerList* l = listFor(event);
    if (!l) return;
    // Short-lived listeners are the usual ones to go: search from the newest.
    for (size_t i = l->entries.size(); i-- > 0;) {
        Entry& e = l->entries[i];
        if (e.obj == o && e.removedAt == 0) {
            if (l->walking == 0) {
                l->entries.erase(l->entries.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                e.removedAt = ++bus().clock;
                ++l->tombstones;
            }
            return;
        }
    }
}

zv::Values zvBus::dispatch(zv::Symbol event, zv::Args args) {
    zv::Values replies;
    ListenerList* l = listFor(event);
    if (!l || l->entries.empty()) return replies;
    const uint64_t start = ++bus().clock;
    const size_t n = l->entries.size();  // listeners added during the dispatch are not reached
    ++l->walking;
    for (size_t i = 0; i < n; ++i) {
        const Entry e = l->entries[i];
        if (e.removedAt != 0 && e.removedAt < start) continue;
        if (!e.obj->answersCalls()) continue;  // released earlier in this dispatch
        zv::Value r = e.method->invoke(*e.method, e.obj, args);
        if (!r.isNothing()) replies.push_back(std::move(r));
    }
    if (--l->walking == 0 && l->tombstones) sweep(*l);
    return replies;
}

std::vector<zvObject*> zvBus::ping(zv::Symbol event) {
    std::vector<zvObject*> found;
    ListenerList* l = listFor(event);
    if (!l) return found;
    for (const Entry& e : l->entries)
        if (e.removedAt == 0 && e.obj->answersCalls() && e.obj->publishes(event)) found.push_back(e.obj);
    return found;
}

size_t zvBus::listenerCount(zv::Symbol event) {
    ListenerList* l = listFor(event);
    if (!l) return 0;
    size_t n = 0;
    for (const Entry& e : l->entries) n += e.removedAt == 0;
    return n;
}

void zvBus::reset() {
    Bus& b = bus();
    for (auto*& l : b.lists) {
        delete l;
        l = nullptr;
    }
    b.clock = 0;
}
