/*
 * Turns an atlas description into sub-textures and answers name lookups on them. parseDescription
 * fills a plain list from the XML, and the constructor takes such a list, stamps the page's
 * handle, size and scale on each entry and sorts by name. Both lookups binary-search that order,
 * so it must hold for the object's whole life.
 */
#include "tarnelle/externals/gpu/tnTextureAtlas.h"

#include <pugixml.hpp>

#include <algorithm>

namespace tn {

namespace {
bool nameLess(const SubTexture& a, const SubTexture& b) { return a.name < b.name; }
}  // namespace

TextureAtlas::TextureAtlas(Texture texture, SubTextureList subTextures)
    : texture_(texture), subTextures_(std::move(subTextures)) {
    // Parsed entries carry only name, region and frame. A scale of 0 or below becomes 1 because
    // SubTexture::width() and height() divide by it.
    for (auto& s : subTextures_) {
        s.texture = texture_.handle;
        s.pageWidth = texture_.width;
        s.pageHeight = texture_.height;
        s.scale = texture_.scale > 0 ? texture_.scale : 1;
    }
    // Stable, so among duplicate names the one listed first stays first, and find() returns that
    // one.
    std::stable_sort(subTextures_.begin(), subTextures_.end(), nameLess);
}

const SubTexture* TextureAtlas::find(const std::string& name) const {
    SubTexture key;
    key.name = name;
    auto it = std::lower_bound(subTextures_.begin(), subTextures_.end(), key, nameLess);
    return it != subTextures_.end() && it->name == name ? &*it : nullptr;
}

SubTextureList TextureAtlas::withPrefix(const std::string& prefix) const {
    SubTexture key;
    key.name = prefix;
    SubTextureList out;
    // Names sharing a prefix sit side by side in the sorted list, so the walk stops at the first
    // mismatch. An empty prefix matches every entry.
    for (auto it = std::lower_bound(subTextures_.begin(), subTextures_.end(), key, nameLess);
         it != subTextures_.end() && it->name.compare(0, prefix.size(), prefix) == 0; ++it)
        out.push_back(*it);
    return out;
}

bool TextureAtlas::parseDescription(const std::string& xml, int pageWidth, int pageHeight, SubTextureList& out,
                                    std::string& error, std::vector<std::string>* problems) {
    pugi::xml_document doc;
    const auto result = doc.load_buffer(xml.data(), xml.size());
    if (!result) {
        error = std::string("malformed atlas description: ") + result.description() + " at offset " +
                std::to_string(result.offset);
        return false;
    }
    const auto root = doc.child("atlas");
    if (!root) {
        error = "atlas description has no <atlas> root";
        return false;
    }
    // Cleared only once the root is found; after a false return the caller's list is untouched.
    out.clear();
    for (const auto& e : root.children("image")) {
        SubTexture s;
        s.name = e.attribute("name").as_string();
        s.region = {e.attribute("x").as_int(), e.attribute("y").as_int(), e.attribute("w").as_int(),
                    e.attribute("h").as_int()};
        const auto& r = s.region;
        // The sums are 64-bit so that huge values can't overflow past the check. On a 1024 wide
        // page, x 1000 with w 24 just fits and w 25 is left out.
        if (s.name.empty() || r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 ||
            int64_t(r.x) + r.width > pageWidth || int64_t(r.y) + r.height > pageHeight) {
            if (problems)
                problems->push_back("image \"" + s.name + "\" lies outside the " + std::to_string(pageWidth) + "x" +
                                    std::to_string(pageHeight) + " page or has no name");
            continue;
        }
        // Both fw and fh are needed for a frame; a missing fx or fy reads as 0.
        if (e.attribute("fw") && e.attribute("fh")) {
            s.hasFrame = true;
            s.frame = {e.attribute("fx").as_int(), e.attribute("fy").as_int(), e.attribute("fw").as_int(),
                       e.attribute("fh").as_int()};
        }
        out.push_back(std::move(s));
    }
    return true;
}

}  // namespace tn
