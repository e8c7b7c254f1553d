/*
 * Records the field values of one instance per auto-recyclable class and writes them back into
 * later ones. Both steps walk the class's reflected fields and share a map keyed by the class's
 * address. Records and lists are kept only as marker texts, which are turned into new empty
 * containers at each restore, so that no two instances share one.
 */
#include "zelvane/core/zvFieldSnapshot.h"

#include <map>
#include <vector>

#include "zelvane/zvObject.h"

namespace {
constexpr const char* kNewRecord = "new Object()";
constexpr const char* kNewList = "new Array()";

struct Entry {
    const zv::Field* field;
    zv::Value recorded;  // the value, or one of the two markers for a fresh record or list
};

// Keyed by class: one class per qualified name.
std::map<const zv::ClassInfo*, std::vector<Entry>>& snapshots() {
    static std::map<const zv::ClassInfo*, std::vector<Entry>> s;
    return s;
}

zv::Value fresh(const zv::Value& recorded) {
    if (recorded == zv::Value(kNewRecord)) return zv::Value(zv::Record());
    if (recorded == zv::Value(kNewList)) return zv::Value(zv::List());
    return recorded;
}
}  // namespace

void zvFieldSnapshot::take(zvObject& o) {
    const zv::ClassInfo& cls = o.classInfo();
    // The first snapshot stands until resetForTests; later instances leave here.
    if (!cls.is(zv::IAutoRecyclable) || snapshots().count(&cls)) return;
    // The map entry is made before any field is read, so a class without fields also counts as
    // taken.
    std::vector<Entry>& entries = snapshots()[&cls];
    zv::log(cls.qualifiedName(), "auto recycle");
    zv::log("------------------------------------:)");
    for (const zv::Field* f : cls.fields()) {
        const zv::Value v = f->get(&o);
        const zv::Value recorded = v.isNothing() ? zv::Value(nullptr)
                                   : v.isRecord() ? zv::Value(kNewRecord)
                                   : v.isList()   ? zv::Value(kNewList)
                                                  : v;
        entries.push_back(Entry{f, recorded});
        zv::log(f->name, "=", recorded);
    }
}

void zvFieldSnapshot::restore(zvObject& o) {
    auto it = snapshots().find(&o.classInfo());
    // An object whose class has no snapshot keeps its fields.
    if (it == snapshots().end()) return;
    for (const Entry& e : it->second) {
        zv::log(e.field->name, "- current:", e.field->get(&o), "new:", e.recorded);
        e.field->set(&o, fresh(e.recorded));
    }
}

bool zvFieldSnapshot::taken(const zv::ClassInfo& cls) { return snapshots().count(&cls) != 0; }

void zvFieldSnapshot::resetForTests() { snapshots().clear(); }
