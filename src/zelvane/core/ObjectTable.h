#pragma once
// Every framework object has a slot here for as long as its memory lives. A handle is a slot and a
// generation; the generation moves on whenever the object is released or created again, so old
// handles read as null instead of reaching a released or reused object.
#include <cstdint>
#include <vector>

class zvObject;

namespace zv {

struct Handle {
    uint32_t slot = 0;
    uint32_t gen = 0;
};

class ObjectTable {
public:
    static uint32_t add(zvObject* o);         // gives the slot
    static void remove(uint32_t slot);        // the object's memory is going
    static void bump(uint32_t slot);          // handles made so far go stale
    static Handle handleOf(const zvObject* o);
    static zvObject* resolve(Handle h);
    /// Every object whose memory is alive, in slot order (for the test reset).
    static std::vector<zvObject*> all();
    static size_t liveCount();

    struct Slot {
        zvObject* obj = nullptr;
        uint32_t gen = 1;
    };
    struct Table {
        std::vector<Slot> slots;  // slot 0 is never used (put there by the first add)
        std::vector<uint32_t> free;
        size_t live = 0;
    };
    // Initialised before any code runs (and so gone after every other static object), and read
    // without a guard: every handle an object holds is resolved through it, inline.
    static Table table_;
};

inline zvObject* ObjectTable::resolve(Handle h) {
    const std::vector<Slot>& slots = table_.slots;
    if (h.slot == 0 || h.slot >= slots.size()) return nullptr;
    const Slot& s = slots[h.slot];
    return s.gen == h.gen ? s.obj : nullptr;
}

}  // namespace zv
