#pragma once
// A TTF font at one pixel size (FreeType). Glyphs are rendered on first use into atlas pages of
// premultiplied white coverage; a full page opens the next one. Pages become renderer textures with
// syncTextures.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Renderer2D.h"

namespace zvp {

struct Glyph {
    uint32_t index = 0;    // the font's glyph index; 0 is the missing-glyph box
    bool present = false;  // the font has this code point
    int page = -1;         // atlas page, -1 for a glyph without pixels (a blank)
    int width = 0, height = 0;
    int bearingX = 0;  // from the pen to the bitmap's left edge
    int bearingY = 0;  // from the baseline up to the bitmap's top edge
    float advance = 0;
    RectF uv;
};

class Font {
  public:
    // Null with the reason when the file is missing or not a font, or the size is not positive.
    static std::unique_ptr<Font> load(const std::string& path, int pixelSize, std::string* error = nullptr,
                                      int atlasPageSize = 512);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixelSize() const { return pixelSize_; }
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }  // below the baseline, negative
    float lineHeight() const { return lineHeight_; }
    const std::string& familyName() const { return family_; }
    const std::string& styleName() const { return style_; }

    bool hasKerning() const;
    bool hasGlyph(char32_t codepoint) const;
    const Glyph& glyph(char32_t codepoint);
    // Pen adjustment in pixels between two code points (usually negative, as for "AV").
    float kerning(char32_t left, char32_t right) const;
    // The same for glyph indices (as in Glyph::index), without the code point lookups.
    float kerningOfGlyphs(uint32_t left, uint32_t right) const;

    int pageCount() const { return static_cast<int>(pages_.size()); }
    int pageSize() const { return pageSize_; }
    const std::vector<uint8_t>& pagePixels(int page) const { return pages_.at(page).pixels; }

    // Creates or updates one texture per page in the renderer; textures die with the renderer or
    // with releaseTextures.
    void syncTextures(Renderer2D& renderer);
    TextureId pageTexture(int page) const;
    void releaseTextures(Renderer2D& renderer);

  private:
    struct Page {
        std::vector<uint8_t> pixels;
        int penX = 1, penY = 1, shelf = 0;
        int dirtyTop = 0, dirtyBottom = 0;  // rows to upload; empty when equal
        TextureId texture = kNoTexture;
    };
    Font() = default;
    bool place(int width, int height, int* page, int* x, int* y);

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    int pixelSize_ = 0;
    int pageSize_ = 512;
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    std::string family_, style_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    // Text is laid out glyph by glyph, mostly in Latin: those glyphs are found without hashing
    // (the map's elements never move), and kerning pairs asked for once are kept.
    std::array<const Glyph*, 256> latin_{};
    mutable std::unordered_map<uint64_t, float> kerning_;
    std::vector<Page> pages_;
};

}  // namespace zvp
