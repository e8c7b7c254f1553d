/*
 * Keeps effect descriptions as text and parses each one only when it is loaded. Text and document
 * sit in two tables under the same id, so unloading drops the document and a later load can parse
 * the text again.
 */
#include "tarnelle/externals/gpu/tnGpuParticleEffectLibrary.h"

#include <map>
#include <pugixml.hpp>

#include "zelvane/zv.h"

namespace {
struct Tables {
    std::map<std::string, std::string> descriptions;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> parsed;
};
Tables& tables() {
    static Tables t;
    return t;
}
// Registers reset during static initialisation; the tables are built on first use, so they do not
// depend on that order.
const bool kReset = zv::addResetHook(&tnGpuParticleEffectLibrary::reset);
}  // namespace

void tnGpuParticleEffectLibrary::addEffect(const std::string& description, const std::string& id) {
    tables().descriptions[id] = description;
    tables().parsed.erase(id);
}

bool tnGpuParticleEffectLibrary::loadEffect(const std::string& id) {
    Tables& t = tables();
    if (t.parsed.count(id)) return true;
    auto it = t.descriptions.find(id);
    if (it == t.descriptions.end()) {
        zv::log("[Tarnelle] no particle effect", id);
        return false;
    }
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result r = doc->load_string(it->second.c_str());
    if (!r) {
        zv::log("[Tarnelle] particle effect", id, "is not readable:", r.description());
        return false;
    }
    // Stored only after a successful parse, so a failed id stays unloaded and is tried again on
    // the next call.
    t.parsed[id] = std::move(doc);
    return true;
}

void tnGpuParticleEffectLibrary::unloadEffect(const std::string& id) { tables().parsed.erase(id); }

// The pointer is valid until the effect is unloaded or registered again, or the library is reset.
const pugi::xml_document* tnGpuParticleEffectLibrary::getEffect(const std::string& id) {
    auto it = tables().parsed.find(id);
    return it == tables().parsed.end() ? nullptr : it->second.get();
}

void tnGpuParticleEffectLibrary::reset() {
    tables().descriptions.clear();
    tables().parsed.clear();
}
