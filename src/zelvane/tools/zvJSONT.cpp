/*
 * Loads JSON through zvURLLoads, which gets two functions: parseJSON turns the text into a value,
 * and finishJSON hands that value over. load and loadURL share this loader and differ in one flag.
 * embed bypasses it and passes a newly created object straight to the element.
 */
#include "zelvane/tools/zvJSONT.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvJSONT, "zelvane.tools", 0)

namespace {
// Runs on a loader's worker: the values it builds belong to nobody else until they are handed over.
bool parseJSON(std::string& text, std::shared_ptr<void>& out, std::string& error) {
    auto value = std::make_shared<zv::Value>();
    if (!zvJSONCodec::parse(text, *value, error)) {
        error = "invalid JSON: " + error;
        return false;
    }
    // The shared_ptr<void> hides the type but still destroys a zv::Value; finishJSON must cast
    // back to that same type.
    out = std::move(value);
    return true;
}
zv::Value finishJSON(zvTool&, std::shared_ptr<void> parsed) {
    if (!parsed) return zv::Value();
    // Moves the value out instead of copying it, so the parsed result can be taken only once.
    return std::move(*std::static_pointer_cast<zv::Value>(parsed));
}
}  // namespace

void zvJSONT::bind(zv::Binder<zvJSONT>& b) {
    b.raw("load",
          [](zvJSONT& t, zv::Args a) {
              // Caching is on unless a second argument is given and false: load(url) caches,
              // load(url, false) does not. With no arguments nothing is loaded.
              if (!a.empty()) t.load(a[0].toString(), a.size() < 2 || a[1].isAbsent() || a[1].toBool());
              return zv::Value();
          })
        .raw("loadURL",
             [](zvJSONT& t, zv::Args a) {
                 if (!a.empty()) t.loadURL(a[0].toString(), a.size() < 2 || a[1].isAbsent() || a[1].toBool());
                 return zv::Value();
             })
        .ZV_METHOD(zvJSONT, embed)
        .ZV_METHOD(zvJSONT, cancel)
        .ZV_METHOD(zvJSONT, onPreRelease);
}

zvJSONT::zvJSONT() : loads_(*this, "json io error", zv::Symbol::intern("onJSONLoad"), &parseJSON, &finishJSON) {}

void zvJSONT::load(const std::string& url, bool cache) { loads_.load(url, cache, false); }
void zvJSONT::loadURL(const std::string& url, bool cache) { loads_.load(url, cache, true); }

void zvJSONT::embed(const zv::ClassInfo* asset) {
    if (!asset) return;
    zvObject* o = zvFactory::create(asset, this);
    // The call is made before embed returns, unlike a load; without an element the created object
    // is not announced.
    if (zvElement* e = element()) e->call(ZV_SYM("onJSONLoad"), zv::Value(o));
}
