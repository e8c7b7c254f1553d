/*
 * Turns a font name, weight and pixel size into a loaded face through two caches. font first tries
 * resolved_, keyed by the name just as asked; on a miss, load has fileFor pick a path and looks in
 * faces_, which owns the faces by file and size. resolved_ only borrows from faces_, whose entries
 * are never erased, so it can be emptied at will and pointers already handed out stay valid.
 */
#include "platform/gpu2d/Fonts.h"

#include <algorithm>
#include <filesystem>

namespace zvp::g2d {
namespace {
const char* const kLiberation = "/usr/share/fonts/truetype/liberation/";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

Fonts& Fonts::shared() {
    // Never destroyed: frameworks held in other statics release their glyph textures here at exit.
    static auto* f = new Fonts;
    return *f;
}

Fonts::Fonts() {
    const std::string sans = std::string(kLiberation) + "LiberationSans-Regular.ttf";
    const std::string sansBold = std::string(kLiberation) + "LiberationSans-Bold.ttf";
    if (std::filesystem::exists(sans)) fallback_ = {sans, sansBold};
    else fallback_ = {std::string(kDejaVu) + "DejaVuSans.ttf", std::string(kDejaVu) + "DejaVuSans-Bold.ttf"};
    // Device names the game's templates use; Liberation Sans has Helvetica's metrics and Cyrillic.
    for (const char* n : {"_sans", "helvetica", "arial", "liberation sans", "sans"}) names_[n] = fallback_;
    names_["dejavu sans"] = {std::string(kDejaVu) + "DejaVuSans.ttf", std::string(kDejaVu) + "DejaVuSans-Bold.ttf"};
}

void Fonts::add(const std::string& name, const std::string& regular, const std::string& bold) {
    names_[lower(name)] = {regular, bold.empty() ? regular : bold};
    resolved_.clear();
    ++generation_;
}

size_t Fonts::AskedHash::operator()(const Asked& a) const {
    return std::hash<std::string_view>{}(a.name) ^ (static_cast<size_t>(a.px) * 2654435761u) ^ (a.bold ? 0x9e3779b9u : 0u);
}

std::string Fonts::fileFor(const std::string& name, bool bold) const {
    std::string n = lower(name);
    // "Helvetica Bold" is lowered to 14 characters and cut to the 9 of "helvetica", with bold
    // forced on. A name that is nothing but the suffix is left whole.
    if (n.size() > 5 && n.compare(n.size() - 5, 5, " bold") == 0) {
        n.resize(n.size() - 5);
        bold = true;
    }
    auto it = names_.find(n);
    const auto& files = it == names_.end() ? fallback_ : it->second;
    return bold ? files.second : files.first;
}

Font* Fonts::font(const std::string& name, bool bold, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // Searched with a view of the name, so a hit copies no string.
    if (auto r = resolved_.find(Asked{name, bold, pixelSize}); r != resolved_.end()) return r->second;
    Font* face = load(name, bold, pixelSize);
    // A bound on spellings and sizes; clearing costs only new lookups in faces_.
    if (resolved_.size() >= 4096) resolved_.clear();
    resolved_.emplace(AskedKey{name, bold, pixelSize}, face);
    return face;
}

Font* Fonts::load(const std::string& name, bool bold, int pixelSize) {
    const std::string file = fileFor(name, bold);
    auto key = std::make_pair(file, pixelSize);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    std::unique_ptr<Font> f = Font::load(file, pixelSize);
    // The regular fallback serves even a bold request, and is stored under the file first asked
    // for, so that file is not tried again.
    if (!f && file != fallback_.first) f = Font::load(fallback_.first, pixelSize);
    Font* raw = f.get();
    faces_.emplace(key, std::move(f));  // a failed load is remembered as null too
    return raw;
}

void Fonts::releaseTextures(Renderer2D& renderer) {
    for (auto& [key, f] : faces_)
        if (f) f->releaseTextures(renderer);
}

}  // namespace zvp::g2d
