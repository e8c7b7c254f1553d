/*
 * Makes, reuses and disposes of objects by class record, keeping each class's pool, singleton and
 * live count in that record. Creation returns the singleton if there is one, else a pooled object,
 * else a new one. Release runs the object's hooks and parks it: recyclable objects wait in one
 * list until poolRecycledObjects moves them to their pools, others in a graveyard until
 * collectGarbage deletes them.
 */
#include "zelvane/core/zvFactory.h"

#include <algorithm>

#include "zelvane/core/ObjectTable.h"
#include "zelvane/core/zvBus.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/zvApp.h"
#include "zelvane/zvObject.h"
#include "zelvane/utils/zvNull.h"

namespace {

struct FactoryState {
    std::vector<zvObject*> recycled;   // recycled since the end of the last tick, in release order
    std::vector<zvObject*> graveyard;  // released for good, freed at the next safe point
};

FactoryState& state() {
    static FactoryState s;
    return s;
}

zv::ClassInfo& mut(const zv::ClassInfo& c) { return const_cast<zv::ClassInfo&>(c); }

}  // namespace

void zvFactory::registerType(std::string_view name, const zv::ClassInfo& cls) {
    zv::ClassRegistry::registerName(name, &cls);
}

bool zvFactory::isRegistered(std::string_view name) { return zv::ClassRegistry::isRegisteredName(name); }

const zv::ClassInfo* zvFactory::STYPE(std::string_view name) {
    if (const zv::ClassInfo* c = zv::ClassRegistry::byName(name)) return c;
    zv::log(std::string(name) + " not found using STYPE");
    return nullptr;
}

zvObject* zvFactory::create(std::string_view typeName, zvHolder* creator) {
    return create(STYPE(typeName), creator);
}

zvObject* zvFactory::create(const zv::ClassInfo* type, zvHolder* creator) {
    if (!type) return nullptr;
    zv::ClassInfo& c = mut(*type);
    // An existing singleton comes before any pool, and the creator passed in is ignored: no second
    // setCreator or listen.
    if (c.singleton) return c.singleton;
    zvObject* o = nullptr;
    if (!c.pool.empty()) {
        // Newest first: if A and then B were pooled, this gives B. Its class was set when it was
        // built, so only new objects need _class below.
        o = c.pool.back();
        c.pool.pop_back();
    } else {
        o = c.construct();
        if (!o) {
            zv::log("[ZV] cannot construct", c.qualifiedName());
            return nullptr;
        }
        o->_class = &c;
    }
    if (creator) {
        o->setCreator(creator);
        // Listening starts after the creation hooks: a message sent from onCreate does not reach it.
        if (c.is(zv::IListener) && !o->released) o->listen();
    } else if (!c.is(zv::IRecyclable)) {
        state().graveyard.push_back(o);  // unattached: nobody owns it past the next safe point
    }
    return o;
}

void zvFactory::add(zvObject* o) {
    zv::ClassInfo& c = mut(o->cls());
    if (c.is(zv::ISingleton)) c.singleton = o;
    ++c.alive;
    c.everAlive = true;
}

void zvFactory::release(zvObject* o) {
    if (!o || o->released) return;
    // Set before the hooks, so a hook that releases the same object again returns at the check
    // above.
    o->released = true;
    if (o->cls().is(zv::IRecyclable)) {
        recycle(o);
        return;
    }
    o->_prerelease();
    o->_release();
    o->_postrelease();
    state().graveyard.push_back(o);
}

void zvFactory::recycle(zvObject* o) {
    zv::ClassInfo& c = mut(o->cls());
    c.hasPool = true;
    // Kept out of the class pool for now, or a create before poolRecycledObjects could hand out an
    // object that callers still hold.
    state().recycled.push_back(o);
    o->released = true;
    o->_prerecycle();
    o->_recycle();
    o->_postrelease();
}

void zvFactory::poolRecycledObjects() {
    auto& r = state().recycled;
    for (zvObject* o : r) mut(o->cls()).pool.push_back(o);
    r.clear();
}

void zvFactory::precache(const zv::ClassInfo& type) {
    zv::ClassInfo& c = mut(type);
    zvObject* o = c.construct();
    if (!o) return;
    // Needed here too, since create does not set the class on objects it takes from a pool.
    o->_class = &c;
    if (c.is(zv::IRecyclable)) {
        c.hasPool = true;
        c.pool.push_back(o);
    } else {
        delete o;
    }
}

void zvFactory::flush(const zv::ClassInfo& type) {
    zv::ClassInfo& c = mut(type);
    std::vector<zvObject*> pool;
    // Emptying the pool first keeps the walks valid if a hook creates or pools objects of this
    // class. All hooks run before the first delete, so no hook sees a deleted pool mate.
    pool.swap(c.pool);
    for (zvObject* o : pool) o->_flush();
    for (zvObject* o : pool) delete o;
}

void zvFactory::flushAll() {
    for (zv::ClassInfo* c : zv::ClassRegistry::all()) flush(*c);
}

std::string zvFactory::reportString() {
    struct Row {
        std::string t;
        int32_t a;
        size_t l;
        bool pooled;
    };
    std::vector<Row> rows;
    int64_t aliveTotal = 0;
    size_t pooledTotal = 0;
    for (zv::ClassInfo* c : zv::ClassRegistry::all()) {
        pooledTotal += c->pool.size();
        if (!c->everAlive) continue;
        aliveTotal += c->alive;
        // With 3 alive and 2 pooled, l goes from 3 to 5 and the line reads "(pool) Name: [3/5]". A
        // negative count gives l = 0.
        Row r{c->qualifiedName(), c->alive, static_cast<size_t>(std::max(0, c->alive)), c->hasPool};
        if (c->hasPool) {
            r.l += c->pool.size();
            r.t = "(pool) " + r.t;
        }
        if (r.l > 0) rows.push_back(std::move(r));
    }
    // Descending, so the "(pool)" rows come last: the bracket sorts below letters.
    std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.t > y.t; });
    std::string out;
    for (const Row& r : rows) {
        // A row of one object is left out, though the totals below still count it.
        if (r.l <= 1) continue;
        if (r.pooled) out += r.t + ": [" + std::to_string(r.a) + "/" + std::to_string(r.l) + "]\n";
        else out += r.t + ": " + std::to_string(r.l) + "\n";
    }
    const int64_t all = aliveTotal + static_cast<int64_t>(pooledTotal);
    if (pooledTotal == 0) out += "Total: " + std::to_string(all) + "\n";
    else out += "Total: [" + std::to_string(aliveTotal) + "/" + std::to_string(all) + "]\n";
    return out;
}

void zvFactory::collectGarbage() {
    auto& g = state().graveyard;
    // A destructor may release further objects into the graveyard; the swap keeps the walk valid,
    // and the loop repeats until nothing is added.
    while (!g.empty()) {
        std::vector<zvObject*> batch;
        batch.swap(g);
        for (zvObject* o : batch) delete o;
    }
}

void zvFactory::resetForTests() {
    FactoryState& s = state();
    // Only the pointers are dropped here; the deleting is done below, from the object table.
    s.recycled.clear();
    s.graveyard.clear();
    zvApp::resetRoot();
    zvNull::reset();
    // Forget every object's ties first so that deleting them in any order is safe.
    std::vector<zvObject*> objects = zv::ObjectTable::all();
    for (zvObject* o : objects) {
        o->_listening = false;
        o->_creator = nullptr;
        o->_createdObjects.clear();
    }
    for (zvObject* o : objects) delete o;
    for (zv::ClassInfo* c : zv::ClassRegistry::all()) {
        c->singleton = nullptr;
        c->alive = 0;
        c->everAlive = false;
        c->hasPool = false;
        c->pool.clear();
    }
    zv::ClassRegistry::clearRegisteredNames();
    zvBus::reset();
    zvLog::reset();
    zv::Random::seed(0x5eed);
    zvObject::resetUidCounter();
}
