#pragma once
// The process's one dispatcher: per event symbol, the listeners in the order they began to listen.
// A dispatch reaches the entries that were registered when it began; entries removed meanwhile stay
// in place as tombstones stamped with the time of removal, so that a dispatch already under way
// still reaches them, and are swept out once no dispatch walks their list.
#include <cstdint>
#include <vector>

#include "zelvane/core/ClassInfo.h"

class zvObject;

class zvBus {
public:
    static void add(zvObject* o, const zv::Method* m);
    static void remove(zvObject* o, zv::Symbol event);
    static zv::Values dispatch(zv::Symbol event, zv::Args args);
    static std::vector<zvObject*> ping(zv::Symbol event);
    /// Listeners currently registered for an event (tombstones excluded).
    static size_t listenerCount(zv::Symbol event);
    static void reset();
};
