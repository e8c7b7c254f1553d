/*
 * Looks settings up in a process-wide map that is filled from the XML file by the first get or
 * set. A failed load is logged, or passed over when the file cannot be opened, and leaves the map
 * as it was. Values given through parse or set also land in this map, and the reset hook empties
 * it so that the next access reads the file again.
 */
#include "zelvane/core/zvSettings.h"

#include <pugixml.hpp>

#include <fstream>
#include <map>
#include <sstream>

#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/zv.h"

namespace {

constexpr const char* kTag = "[Settings]";
constexpr size_t kMaxFile = 64 * 1024;

struct State {
    bool read = false;
    std::map<std::string, std::string> values;
};
State& state() {
    static State s;
    return s;
}

[[maybe_unused]] const bool resets = zv::addResetHook(&zvSettings::resetForTests);

void readFile() {
    State& s = state();
    // Marked before the attempt, so a missing or broken file is not tried again at each lookup.
    s.read = true;
    const auto& params = zv::runtime().launchParams;
    const auto it = params.find("path");
    // The two parts are joined as they are, so the path must bring its own separator: "data/"
    // gives "data/settings.xml".
    const std::string url = (it == params.end() ? std::string() : it->second) + zvSettings::kFile;
    std::string path, error;
    if (!zvURLLoader::resolvePath(url, path, error)) {
        zv::log(kTag, url, error);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // no file: every setting reads empty
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().size() > kMaxFile) {
        zv::log(kTag, url, "is larger than", static_cast<int32_t>(kMaxFile), "bytes: ignored");
        return;
    }
    if (!zvSettings::parse(text.str(), error)) zv::log(kTag, url, error);
}

}  // namespace

bool zvSettings::parse(const std::string& xml, std::string& error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
    if (!r) {
        error = std::string("unreadable: ") + r.description();
        return false;
    }
    const pugi::xml_node root = doc.child("Settings");
    if (!root) {
        error = "no root element Settings";
        return false;
    }
    std::map<std::string, std::string> values;
    for (const pugi::xml_node& n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        // For a repeated element the last one wins; an element without text gives an empty string.
        values[n.name()] = n.text().as_string();
    }
    State& s = state();
    // Keeps a later get from loading the file over these values.
    s.read = true;
    // Merged by key: settings the text does not name keep their earlier values.
    for (auto& [k, v] : values) s.values[k] = v;
    return true;
}

std::string zvSettings::get(const std::string& key) {
    if (!state().read) readFile();
    const auto it = state().values.find(key);
    return it == state().values.end() ? std::string() : it->second;
}

std::string zvSettings::get(const std::string& key, const std::string& fallback) {
    if (!state().read) readFile();
    const auto it = state().values.find(key);
    // An element that is present but empty gives "", not the fallback.
    return it == state().values.end() ? fallback : it->second;
}

void zvSettings::set(const std::string& key, const std::string& value) {
    // The file must be loaded first, or a later first read would overwrite this value.
    if (!state().read) readFile();
    state().values[key] = value;
}

void zvSettings::resetForTests() { state() = State(); }
