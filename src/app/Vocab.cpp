#include "app/Vocab.h"

#include "zelvane/core/zvGlobals.h"
#include "zelvane/zvObject.h"

std::string Vocab::copy(const std::string& group, const std::string& key) {
    const zv::Value g = zv::Globals::get("vocab")[group];
    if (!g.isRecord()) {
        zv::log("[Vocab] missing group", group);
        return {};
    }
    const zv::Value t = g[key];
    if (!t.isText()) {
        zv::log("[Vocab] missing key", group + "." + key);
        return {};
    }
    return t.text();
}
