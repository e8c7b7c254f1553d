/*
 * Reads a screen template with pugixml and answers questions about the direct children of its
 * root. A template is obtained from parse() or load(), which return null unless the document is
 * well formed and has a `template` root. Callers first turn an id and a state into an element name
 * with key(), then pass that name to the readers. Lookups of missing elements or attributes give
 * empty text, which the number readers take as 0.
 */
#include "tarnelle/tnTemplate.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "zelvane/core/Value.h"
#include "zelvane/zvObject.h"

tnTemplate::tnTemplate() : doc_(std::make_unique<pugi::xml_document>()) {}
// Defined here because the header only forward-declares pugi::xml_document, and unique_ptr needs
// the full type to delete it.
tnTemplate::~tnTemplate() = default;

std::shared_ptr<tnTemplate> tnTemplate::parse(std::string_view xml, const std::string& label) {
    std::shared_ptr<tnTemplate> t(new tnTemplate());
    t->label_ = label;
    // parse_ws_pcdata_single keeps white space that is an element's only content, so an element
    // holding one blank reads as " ", while indentation between elements is dropped.
    const pugi::xml_parse_result r =
        t->doc_->load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r) {
        zv::log("[Tarnelle] template", label, "is not well-formed:", r.description(), "at", static_cast<int32_t>(r.offset));
        return nullptr;
    }
    if (!t->doc_->child("template")) {
        zv::log("[Tarnelle] template", label, "has no template root");
        return nullptr;
    }
    return t;
}

std::shared_ptr<tnTemplate> tnTemplate::load(const std::string& path) {
    std::shared_ptr<tnTemplate> t(new tnTemplate());
    t->label_ = path;
    const pugi::xml_parse_result r = t->doc_->load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r || !t->doc_->child("template")) {
        zv::log("xml io error", path);
        return nullptr;
    }
    return t;
}

namespace {
// pugixml returns an empty node instead of failing, so a missing element can be queried further
// without a check. Among children of the same name the first one wins.
pugi::xml_node element(const pugi::xml_document& d, const std::string& name) {
    return d.child("template").child(name.c_str());
}
}  // namespace

bool tnTemplate::has(const std::string& e) const { return !e.empty() && element(*doc_, e); }

// For id "play" and state "over" this gives "play_over" if that element exists, else "play". The
// plain id is returned unchecked, so callers still ask has().
std::string tnTemplate::key(const std::string& id, const std::string& state) const {
    if (!state.empty()) {
        std::string variant = id + "_" + state;
        if (has(variant)) return variant;
    }
    return id;
}

std::string tnTemplate::attr(const std::string& e, const std::string& name) const {
    return element(*doc_, e).attribute(name.c_str()).value();
}

// Tells an absent attribute from an empty one, which attr() and number() cannot.
bool tnTemplate::hasAttr(const std::string& e, const std::string& name) const {
    return element(*doc_, e).attribute(name.c_str());
}

// Surrounding white space is ignored: " 12.5 " gives 12.5 and "0x1F" gives 31. "0x" alone is too
// short for the hexadecimal branch and fails the decimal check at the x, giving NaN.
double tnTemplate::toNumber(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    s = s.substr(b, e - b);
    if (s.empty()) return 0;
    const std::string t(s);
    const char* p = t.c_str();
    char* end = nullptr;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        for (size_t i = 2; i < t.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return std::numeric_limits<double>::quiet_NaN();
        return static_cast<double>(std::strtoull(p + 2, nullptr, 16));
    }
    // Decimal only: no hexadecimal floats, infinities or NaN spelled out.
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::numeric_limits<double>::quiet_NaN();
    const double v = std::strtod(p, &end);
    // strtod stops at the first character it cannot use, so the whole text must be consumed: "1e"
    // or "1-2" stops after the 1 and yields NaN.
    return end == p + t.size() ? v : std::numeric_limits<double>::quiet_NaN();
}

double tnTemplate::number(const std::string& e, const std::string& name) const {
    const std::string v = attr(e, name);
    const double n = toNumber(v);
    if (std::isnan(n)) {
        zv::log("[Tarnelle] not a number in", label_ + ":", e, name, "\"" + v + "\"", "reads as 0");
        return 0;
    }
    return n;
}

// Goes through number(), so "0xFF8800" becomes 16746496 and unreadable text is logged and becomes
// 0.
uint32_t tnTemplate::color(const std::string& e, const std::string& name) const { return zv::realToUInt32(number(e, name)); }

bool tnTemplate::flag(const std::string& e, const std::string& name) const { return attr(e, name) == "true"; }

std::string tnTemplate::text(const std::string& e) const { return element(*doc_, e).text().get(); }

// An element without children counts as text only and gives "", even if it has attributes. One
// nested element is enough to switch to the raw XML of the whole element, its own tag included.
std::string tnTemplate::elementText(const std::string& e) const {
    const pugi::xml_node n = element(*doc_, e);
    if (!n) return "";
    bool onlyText = true;
    for (pugi::xml_node c : n.children())
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) onlyText = false;
    if (onlyText) return n.text().get();
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return out.str();
}

std::vector<std::string> tnTemplate::elementsWith(const std::string& name, const std::string& value) const {
    std::vector<std::string> out;
    for (const pugi::xml_node& n : doc_->child("template").children()) {
        // A missing attribute compares as empty text, so an empty value also matches the elements
        // that lack the attribute.
        if (n.type() == pugi::node_element && value == n.attribute(name.c_str()).value()) out.emplace_back(n.name());
    }
    return out;
}
