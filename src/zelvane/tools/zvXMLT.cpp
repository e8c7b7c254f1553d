#include "zelvane/tools/zvXMLT.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvXMLT, "zelvane.tools", 0)

namespace {
bool parseXML(zvTool& tool, const std::string& text, zv::Value& out, std::string& error) {
    zvXMLDoc* doc = zvXMLDoc::parse(&tool, text, error);
    if (!doc) {
        error = "invalid XML: " + error;
        return false;
    }
    out = zv::Value(static_cast<zvObject*>(doc));
    return true;
}
}  // namespace

void zvXMLT::bind(zv::Binder<zvXMLT>& b) {
    b.method<&zvXMLT::load>("load", true)
        .method<&zvXMLT::loadURL>("loadURL", true)
        .ZV_METHOD(zvXMLT, embed)
        .ZV_METHOD(zvXMLT, cancel)
        .ZV_METHOD(zvXMLT, onPreRelease);
}

zvXMLT::zvXMLT() : loads_(*this, "xml io error", zv::Symbol::intern("onXMLLoad"), &parseXML) {}

void zvXMLT::load(const std::string& url, bool cache) { loads_.load(url, cache, false); }
void zvXMLT::loadURL(const std::string& url, bool cache) { loads_.load(url, cache, true); }

void zvXMLT::embed(const zv::ClassInfo* asset) {
    if (!asset) return;
    zvObject* o = zvFactory::create(asset, this);
    if (!o) return;
    const zv::Symbol textOp = ZV_SYM("text");
    const std::string text = o->publishes(textOp) ? o->call(textOp).toString() : o->toString();
    o->release();
    std::string error;
    zvXMLDoc* doc = zvXMLDoc::parse(this, text, error);
    if (!doc) {
        zv::log("xml io error", "invalid XML: " + error + ". Asset: " + asset->qualifiedName());
        return;
    }
    if (zvElement* e = element()) e->call(ZV_SYM("onXMLLoad"), zv::Value(static_cast<zvObject*>(doc)));
}
