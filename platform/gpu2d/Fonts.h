#pragma once
// Font names as templates and code spell them ("_sans", "Helvetica", "Helvetica Bold") mapped to
// font files, and the loaded faces by file and pixel size. Measuring needs no GL context; glyph
// pages become textures of the renderer that draws them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/Font.h"

namespace zvp::g2d {

class Fonts {
public:
    /// The process-wide library.
    static Fonts& shared();

    /// Registers a name (regular and bold files; bold may be empty: the regular file serves).
    void add(const std::string& name, const std::string& regular, const std::string& bold = "");
    /// The file for a name and weight; a trailing " Bold" in the name asks for bold. Unknown names
    /// fall back to the default sans family.
    std::string fileFor(const std::string& name, bool bold) const;
    /// The face for a name at a pixel size, or null when no font file can be read.
    Font* font(const std::string& name, bool bold, int pixelSize);
    /// Moves on whenever a name is registered: what was measured by name before may differ now.
    uint64_t generation() const { return generation_; }
    /// Drops the glyph textures made in a renderer (before that renderer goes).
    void releaseTextures(Renderer2D& renderer);

private:
    Fonts();
    Font* load(const std::string& name, bool bold, int pixelSize);
    std::map<std::string, std::pair<std::string, std::string>> names_;
    std::pair<std::string, std::string> fallback_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> faces_;
    uint64_t generation_ = 0;

    // The face each (name as asked, weight, size) resolved to: text is measured and drawn by name
    // many times a frame. Emptied whenever a name is registered.
    struct Asked {
        std::string_view name;
        bool bold;
        int px;
    };
    struct AskedKey {
        std::string name;
        bool bold;
        int px;
    };
    struct AskedHash {
        using is_transparent = void;
        size_t operator()(const Asked& a) const;
        size_t operator()(const AskedKey& k) const { return (*this)(Asked{k.name, k.bold, k.px}); }
    };
    struct AskedEq {
        using is_transparent = void;
        static Asked view(const Asked& a) { return a; }
        static Asked view(const AskedKey& k) { return {k.name, k.bold, k.px}; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const Asked x = view(a), y = view(b);
            return x.px == y.px && x.bold == y.bold && x.name == y.name;
        }
    };
    std::unordered_map<AskedKey, Font*, AskedHash, AskedEq> resolved_;
};

}  // namespace zvp::g2d
