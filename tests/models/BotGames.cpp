/*
 * Supplies content and board layouts for running bot games outside the app. JSON files from the
 * assets folder are converted to engine values and stored as globals under an owner, from which
 * the list of dreams is then derived. Two functions give the kind of card at each position of the
 * two tracks, and a last check tells whether the classes and message handlers for taking turns are
 * registered.
 */
#include "BotGames.h"  // same folder: the benchmarks build this file too

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "models/GameSession.h"
#include "zelvane/core/ClassInfo.h"
#include "zelvane/core/zvGlobals.h"

namespace botgames {
namespace {
// Recurses through objects and arrays. Numbers become doubles, integers included, and whatever
// matches no branch, such as a JSON null, becomes a null value.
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

bool loadShippedContent(const void* owner) {
    const std::filesystem::path dir = std::filesystem::path(ZV_ASSETS_DIR) / "gamedata";
    for (const char* f : {"vocab_en_us", "careers", "smalldeal", "bigdeal", "market", "doodads", "fasttrack"}) {
        std::ifstream in(dir / (std::string(f) + ".json"));
        // Stops at the first file that cannot be opened, leaving globals from earlier files set.
        // Malformed JSON does not return false: the parse throws.
        if (!in) return false;
        const nlohmann::json j = nlohmann::json::parse(in);
        for (auto it = j.begin(); it != j.end(); ++it) zv::Globals::set(it.key(), toValue(it.value()), owner);
    }
    zv::List dreams;
    // Must follow the loop, since it reads the fasttrack global stored there.
    const zv::List spaces = zv::Globals::get("fasttrack")["spaces"].asList();
    for (const zv::Value& s : spaces.items())
        if (s["type"] == zv::Value("dream")) dreams.push(s);
    zv::Globals::set("dreams", zv::Value(dreams), owner);
    return true;
}

std::map<uint32_t, std::string> ratRaceKinds() {
    std::map<uint32_t, std::string> k;
    // Fills the 24 spaces with deals first; the lines below overwrite 12 of them.
    for (uint32_t i = 0; i < 24; ++i) k[i] = "deal";
    for (uint32_t i : {5u, 13u, 21u}) k[i] = "payday";
    for (uint32_t i : {3u, 11u, 19u}) k[i] = "market";
    for (uint32_t i : {1u, 9u, 17u}) k[i] = "doodad";
    k[7] = "charity";
    k[15] = "baby";
    k[23] = "downsize";
    return k;
}

std::map<uint32_t, std::string> fastTrackKinds() {
    std::map<uint32_t, std::string> k;
    // No default is filled in here, so the lists together must cover positions 0 to 47 without a
    // gap.
    for (uint32_t i : {0u, 3u, 6u, 8u, 10u, 12u, 14u, 16u, 18u, 20u, 22u, 24u, 26u, 28u, 30u, 32u, 34u, 36u, 38u,
                       40u, 42u, 44u, 46u})
        k[i] = "dream";
    for (uint32_t i : {2u, 4u, 7u, 11u, 13u, 15u, 17u, 19u, 23u, 27u, 29u, 31u, 33u, 35u, 39u, 43u, 45u, 47u})
        k[i] = "deal";
    for (uint32_t i : {5u, 21u, 37u}) k[i] = "moneyfluxday";
    k[1] = "charity";
    k[9] = "tax";
    k[25] = "divorce";
    k[41] = "lawsuit";
    return k;
}

bool turnRulesPresent() {
    const zv::ClassInfo& s = GameSession::staticClass();
    return zv::ClassRegistry::byQualifiedName("directors::BeginTurn") &&
           zv::ClassRegistry::byQualifiedName("directors::ProcessCardClick") &&
           s.find(zv::Symbol::forMessage("EndTurn")) && s.find(zv::Symbol::forMessage("NextPlayer")) &&
           s.find(zv::Symbol::forMessage("CardClick"));
}

}  // namespace botgames
