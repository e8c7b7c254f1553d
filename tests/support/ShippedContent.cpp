#include "support/ShippedContent.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "zelvane/core/zvGlobals.h"

namespace shipped {
namespace {
zv::Value toValue(const nlohmann::json& j) {
    if (j.is_object()) {
        zv::Record r;
        for (auto it = j.begin(); it != j.end(); ++it) r.set(it.key(), toValue(it.value()));
        return zv::Value(r);
    }
    if (j.is_array()) {
        zv::List l;
        for (const auto& e : j) l.push(toValue(e));
        return zv::Value(l);
    }
    if (j.is_string()) return zv::Value(j.get<std::string>());
    if (j.is_boolean()) return zv::Value(j.get<bool>());
    if (j.is_number()) return zv::Value(j.get<double>());
    return zv::Value(nullptr);
}
}  // namespace

bool loadContent(const void* owner) {
    const std::filesystem::path dir = std::filesystem::path(ZV_ASSETS_DIR) / "gamedata";
    for (const char* f : {"vocab_en_us", "careers", "smalldeal", "bigdeal", "market", "doodads", "fasttrack"}) {
        std::ifstream in(dir / (std::string(f) + ".json"));
        if (!in) return false;
        const nlohmann::json j = nlohmann::json::parse(in);
        for (auto it = j.begin(); it != j.end(); ++it) zv::Globals::set(it.key(), toValue(it.value()), owner);
    }
    zv::List dreams;
    const zv::List spaces = zv::Globals::get("fasttrack")["spaces"].asList();
    for (const zv::Value& s : spaces.items())
        if (s["type"] == zv::Value("dream")) dreams.push(s);
    zv::Globals::set("dreams", zv::Value(dreams), owner);
    return true;
}

}  // namespace shipped
