#pragma once
// The static factory: type registry, singletons, pools, alive counts and the census.
#include <string>
#include <string_view>

#include "zelvane/core/ClassInfo.h"

class zvObject;
class zvHolder;

class zvFactory {
public:
    static void registerType(std::string_view name, const zv::ClassInfo& cls);
    static bool isRegistered(std::string_view name);
    /// The registry first, else the class of that qualified name (dots allowed); logs when neither.
    static const zv::ClassInfo* STYPE(std::string_view name);

    static zvObject* create(const zv::ClassInfo* type, zvHolder* creator);
    static zvObject* create(std::string_view typeName, zvHolder* creator);
    static void add(zvObject* o);
    static void release(zvObject* o);
    static void recycle(zvObject* o);
    /// End of tick: objects recycled since the last tick go into their pools.
    static void poolRecycledObjects();
    static void precache(const zv::ClassInfo& type);
    static void flush(const zv::ClassInfo& type);
    static void flushAll();
    static std::string reportString();

    /// Frees the memory of objects released since the last call. Runs only at safe points (end of
    /// tick, end of a runtime event), so an object may release itself inside its own handler.
    static void collectGarbage();

    static int32_t aliveCount(const zv::ClassInfo& type) { return type.alive; }
    static zvObject* singletonOf(const zv::ClassInfo& type) { return type.singleton; }
    static size_t poolSize(const zv::ClassInfo& type) { return type.pool.size(); }

    /// Drops every object and all process-wide framework state (roots, singletons, pools, bus,
    /// counters, the random generator's seed), for tests that boot more than once per process.
    static void resetForTests();
};
