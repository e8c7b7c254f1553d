#include "models/IFinancialAsset.h"

#include "models/Investment.h"
#include "models/Property.h"
#include "models/Stocks.h"
#include "zelvane/zvObject.h"

#include <atomic>

namespace {
std::atomic<uint64_t> g_assetRevision{1};
}  // namespace

uint64_t IFinancialAsset::revision() { return g_assetRevision.load(std::memory_order_relaxed); }
void IFinancialAsset::changed() { g_assetRevision.fetch_add(1, std::memory_order_relaxed); }

IFinancialAsset* IFinancialAsset::of(const zv::Value& v) {
    zvObject* o = v.asObject();
    if (!o) return nullptr;
    // The asset kinds by their own class first: the sums of every turn walk the assets, and a cast
    // across the hierarchy costs far more. Anything else (a kind made elsewhere) is cast.
    // The class records are looked up once: each lookup passes a guard of its own.
    struct Kinds {
        const zv::ClassInfo* stocks = &Stocks::staticClass();
        const zv::ClassInfo* property = &Property::staticClass();
        const zv::ClassInfo* investment = &Investment::staticClass();
    };
    static const Kinds kinds;
    const zv::ClassInfo* c = &o->classInfo();
    if (c == kinds.stocks) return static_cast<Stocks*>(o);
    if (c == kinds.property) return static_cast<Property*>(o);
    if (c == kinds.investment) return static_cast<Investment*>(o);
    return dynamic_cast<IFinancialAsset*>(o);
}
