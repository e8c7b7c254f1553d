#include "zelvane/tools/zvJSONT.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvJSONT, "zelvane.tools", 0)

namespace {
bool parseJSON(zvTool&, const std::string& text, zv::Value& out, std::string& error) {
    if (zvJSONCodec::parse(text, out, error)) return true;
    error = "invalid JSON: " + error;
    return false;
}
}  // namespace

void zvJSONT::bind(zv::Binder<zvJSONT>& b) {
    b.method<&zvJSONT::load>("load", true)
        .method<&zvJSONT::loadURL>("loadURL", true)
        .ZV_METHOD(zvJSONT, embed)
        .ZV_METHOD(zvJSONT, cancel)
        .ZV_METHOD(zvJSONT, onPreRelease);
}

zvJSONT::zvJSONT() : loads_(*this, "json io error", zv::Symbol::intern("onJSONLoad"), &parseJSON) {}

void zvJSONT::load(const std::string& url, bool cache) { loads_.load(url, cache, false); }
void zvJSONT::loadURL(const std::string& url, bool cache) { loads_.load(url, cache, true); }

void zvJSONT::embed(const zv::ClassInfo* asset) {
    if (!asset) return;
    zvObject* o = zvFactory::create(asset, this);
    if (zvElement* e = element()) e->call(ZV_SYM("onJSONLoad"), zv::Value(o));
}
