/*
 * Builds a ServerConfig from XML text or from a file, starting with the struct's defaults and
 * overwriting a field for each key it knows. load reads the file, checks its size and hands the
 * text to parse, which gives up at the first value that does not fit. A caller therefore gets a
 * complete configuration or none, and error is written only in the second case.
 */
#include "platform/net/ServerConfig.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <pugixml.hpp>

namespace zvp {

namespace {
// from_chars skips no blanks and takes no plus sign, and comparing r.ptr with the end refuses
// leftovers, so "80 ", "+80", "8x" and empty text fail. out changes only on success.
bool readInt(const std::string& text, int lo, int hi, int& out) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool readBool(const std::string& text, bool& out) {
    if (text == "true" || text == "1") out = true;
    else if (text == "false" || text == "0") out = false;
    else return false;
    return true;
}
}  // namespace

std::optional<ServerConfig> ServerConfig::parse(const std::string& xml, std::string& error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_string(xml.c_str());
    if (!r) {
        error = std::string("not XML: ") + r.description();
        return std::nullopt;
    }
    const pugi::xml_node root = doc.child("GameServerConfig");
    if (!root) {
        error = "no GameServerConfig element";
        return std::nullopt;
    }
    ServerConfig c;
    // An absent key keeps its default, and a repeated key takes its last value.
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        const std::string key = n.name();
        const std::string text = n.text().as_string();
        bool ok = true;
        if (key == "ip") c.ip = text;
        else if (key == "zone") c.zone = text;
        else if (key == "tlsCaFile") c.tlsCaFile = text;
        else if (key == "port") ok = readInt(text, 1, 65535, c.port);
        else if (key == "httpPort") ok = readInt(text, 1, 65535, c.httpPort);
        else if (key == "httpTunnelPollingRate") ok = readInt(text, 20, 60000, c.httpTunnelPollingRate);
        else if (key == "debug") ok = readBool(text, c.debug);
        else if (key == "useHttpTunnel") ok = readBool(text, c.useHttpTunnel);
        else if (key == "tls") ok = readBool(text, c.tls);
        // Keys of other versions of the file are no fault.
        if (!ok) {
            error = "bad value for " + key + ": \"" + text.substr(0, 40) + "\"";
            return std::nullopt;
        }
    }
    return c;
}

std::optional<ServerConfig> ServerConfig::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    // Exactly 65536 bytes still pass; one more is refused before any parsing.
    if (s.str().size() > 64 * 1024) {
        error = path + " is too big";
        return std::nullopt;
    }
    auto c = parse(s.str(), error);
    // parse knows no file name, so the path is put in front of its reason here.
    if (!c) error = path + ": " + error;
    return c;
}

}  // namespace zvp
