/*
 * Turns XML text into zvXMLDoc objects by two routes. URL loads go through loads_, which is given
 * parseXML and finishXML as its stages: the first passes a pugi document on as a shared_ptr<void>,
 * the second adopts it into a zvXMLDoc. Embedded assets bypass loads_ and are parsed and delivered
 * within the embed call.
 */
#include "zelvane/tools/zvXMLT.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvXMLT, "zelvane.tools", 0)

namespace {
// Runs on a loader's worker; the document object is made on the main thread.
bool parseXML(std::string& text, std::shared_ptr<void>& out, std::string& error) {
    std::shared_ptr<pugi::xml_document> doc = zvXMLDoc::read(text, error);
    if (!doc) {
        error = "invalid XML: " + error;
        return false;
    }
    out = std::move(doc);
    return true;
}
zv::Value finishXML(zvTool& tool, std::shared_ptr<void> parsed) {
    // The cast back from void is unchecked, so it must name the very type parseXML stored.
    zvXMLDoc* doc = zvXMLDoc::adopt(&tool, std::static_pointer_cast<pugi::xml_document>(std::move(parsed)));
    return doc ? zv::Value(static_cast<zvObject*>(doc)) : zv::Value();
}
}  // namespace

void zvXMLT::bind(zv::Binder<zvXMLT>& b) {
    b.raw("load",
          [](zvXMLT& t, zv::Args a) {
              // Caching is on unless a second argument is present and false; the size test comes
              // first so that a[1] is read only when it exists.
              if (!a.empty()) t.load(a[0].toString(), a.size() < 2 || a[1].isAbsent() || a[1].toBool());
              return zv::Value();
          })
        .raw("loadURL",
             [](zvXMLT& t, zv::Args a) {
                 if (!a.empty()) t.loadURL(a[0].toString(), a.size() < 2 || a[1].isAbsent() || a[1].toBool());
                 return zv::Value();
             })
        .ZV_METHOD(zvXMLT, embed)
        .ZV_METHOD(zvXMLT, cancel)
        .ZV_METHOD(zvXMLT, onPreRelease);
}

zvXMLT::zvXMLT() : loads_(*this, "xml io error", zv::Symbol::intern("onXMLLoad"), &parseXML, &finishXML) {}

void zvXMLT::load(const std::string& url, bool cache) { loads_.load(url, cache, false); }
void zvXMLT::loadURL(const std::string& url, bool cache) { loads_.load(url, cache, true); }

void zvXMLT::embed(const zv::ClassInfo* asset) {
    if (!asset) return;
    zvObject* o = zvFactory::create(asset, this);
    if (!o) return;
    const zv::Symbol textOp = ZV_SYM("text");
    // The text is copied into a string here because the temporary asset object is released before
    // parsing.
    const std::string text = o->publishes(textOp) ? o->call(textOp).toString() : o->toString();
    o->release();
    std::string error;
    zvXMLDoc* doc = zvXMLDoc::parse(this, text, error);
    if (!doc) {
        // Malformed text ends in this log line, without a call to the element.
        zv::log("xml io error", "invalid XML: " + error + ". Asset: " + asset->qualifiedName());
        return;
    }
    if (zvElement* e = element()) e->call(ZV_SYM("onXMLLoad"), zv::Value(static_cast<zvObject*>(doc)));
}
