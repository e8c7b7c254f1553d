/*
 * Passes reads and writes on to zv::Globals, naming this tool as the owner on each write. Release
 * and recycling both run clear, so its entries do not outlive its use.
 */
#include "zelvane/tools/zvGlobalsT.h"

#include "zelvane/core/zvGlobals.h"

ZV_REGISTER(zvGlobalsT, "zelvane.tools", zv::IRecyclable)

void zvGlobalsT::bind(zv::Binder<zvGlobalsT>& b) {
    b.method<&zvGlobalsT::set>("set", zv::Value(nullptr))
        .method<&zvGlobalsT::get>("get")
        .method<&zvGlobalsT::clear>("clear")
        .ZV_METHOD(zvGlobalsT, onRelease)
        .ZV_METHOD(zvGlobalsT, onRecycle);
}

void zvGlobalsT::set(const std::string& key, const zv::Value& value) { zv::Globals::set(key, value, this); }
// Reads are not limited by owner: a key set by another tool is found too.
zv::Value zvGlobalsT::get(const std::string& key) const { return zv::Globals::get(key); }
void zvGlobalsT::clear() { zv::Globals::clearOwnedBy(this); }
