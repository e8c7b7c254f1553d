/*
 * Renders glyphs with FreeType on first request, packs them into square RGBA pages in memory and
 * copies changed rows to renderer textures. A lookup goes through the Latin table, then the glyph
 * map, and only then to FreeType and place. New pixels reach the renderer at the next
 * syncTextures, so call it after the glyphs of a text are looked up and before they are drawn. The
 * pages keep their pixels, which lets lost or released textures be built again.
 */
#include "platform/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace zvp {

namespace {
FT_Face faceOf(void* p) {
    return static_cast<FT_Face>(p);
}
}  // namespace

std::unique_ptr<Font> Font::load(const std::string& path, int pixelSize, std::string* error,
                                 int atlasPageSize) {
    if (pixelSize <= 0 || pixelSize > 1024) {
        if (error) *error = "font size out of range: " + std::to_string(pixelSize);
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font);
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        if (error) *error = "FreeType does not start";
        return nullptr;
    }
    // Library and face are stored as soon as they exist, so the destructor frees them on each
    // early return below.
    font->library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        if (error) *error = "cannot load font file: " + path;
        return nullptr;
    }
    font->face_ = face;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        if (error) *error = "font has no size " + std::to_string(pixelSize) + ": " + path;
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // The page grows with the font: at 200 pixels a 512 page is doubled once to 1024, since 4 *
    // 200 = 800 is wanted. Doubling stops once the side is 4096 or more.
    font->pixelSize_ = pixelSize;
    // Pages must hold at least a few of the largest glyphs.
    font->pageSize_ = std::max(atlasPageSize, 64);
    while (font->pageSize_ < pixelSize * 4 && font->pageSize_ < 4096) font->pageSize_ *= 2;
    // FreeType metrics are 26.6 fixed point, so 1216 means 19 pixels.
    font->ascender_ = face->size->metrics.ascender / 64.0f;
    font->descender_ = face->size->metrics.descender / 64.0f;
    font->lineHeight_ = face->size->metrics.height / 64.0f;
    font->family_ = face->family_name ? face->family_name : "";
    font->style_ = face->style_name ? face->style_name : "";
    return font;
}

Font::~Font() {
    // The face belongs to the library and has to go first.
    if (face_) FT_Done_Face(faceOf(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool Font::hasKerning() const {
    return FT_HAS_KERNING(faceOf(face_));
}

bool Font::hasGlyph(char32_t cp) const {
    return FT_Get_Char_Index(faceOf(face_), cp) != 0;
}

float Font::kerning(char32_t left, char32_t right) const {
    FT_Face face = faceOf(face_);
    if (!FT_HAS_KERNING(face)) return 0;
    return kerningOfGlyphs(FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right));
}

float Font::kerningOfGlyphs(uint32_t l, uint32_t r) const {
    FT_Face face = faceOf(face_);
    if (!l || !r || !FT_HAS_KERNING(face)) return 0;
    // The left glyph fills the high 32 bits, so the pairs (3, 5) and (5, 3) get different keys.
    const uint64_t pair = (static_cast<uint64_t>(l) << 32) | r;
    if (auto it = kerning_.find(pair); it != kerning_.end()) return it->second;
    FT_Vector delta{0, 0};
    // A failed lookup counts as 0 and is cached like any other result.
    const float k = FT_Get_Kerning(face, l, r, FT_KERNING_DEFAULT, &delta) != 0 ? 0 : delta.x / 64.0f;
    kerning_.emplace(pair, k);
    return k;
}

bool Font::place(int width, int height, int* page, int* x, int* y) {
    // A glyph needs a free pixel on both sides, so a 512 page takes at most 510 by 510.
    if (width + 2 > pageSize_ || height + 2 > pageSize_) return false;
    // The first attempt uses the last page, the second a new one; earlier pages are not searched
    // again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pages_.empty() || attempt == 1) {
            Page p;
            p.pixels.assign(static_cast<size_t>(pageSize_) * pageSize_ * 4, 0);
            pages_.push_back(std::move(p));
        }
        Page& p = pages_.back();
        // On a 512 page with penX at 500, a glyph 20 wide would end at 521, so it starts a new
        // shelf below the tallest glyph of this one.
        if (p.penX + width + 1 > pageSize_) {  // next shelf
            p.penX = 1;
            p.penY += p.shelf + 1;
            p.shelf = 0;
        }
        if (p.penY + height + 1 <= pageSize_) {
            *page = static_cast<int>(pages_.size()) - 1;
            *x = p.penX;
            *y = p.penY;
            // The extra pixel keeps neighbours from bleeding into each other when the texture is
            // filtered.
            p.penX += width + 1;
            p.shelf = std::max(p.shelf, height);
            return true;
        }
    }
    return false;
}

const Glyph& Font::glyph(char32_t cp) {
    if (cp < latin_.size() && latin_[cp]) return *latin_[cp];
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    FT_Face face = faceOf(face_);
    // An unknown code point gets index 0, so the font's missing-glyph box is rendered and cached
    // under that code point.
    g.index = FT_Get_Char_Index(face, cp);
    g.present = g.index != 0;
    if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = slot->advance.x / 64.0f;
        g.bearingX = slot->bitmap_left;
        g.bearingY = slot->bitmap_top;
        int page = -1, px = 0, py = 0;
        // Blanks, bitmaps that are not 8-bit gray and glyphs too large for a page keep page -1 but
        // still have their advance.
        if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY &&
            place(static_cast<int>(bm.width), static_cast<int>(bm.rows), &page, &px, &py)) {
            g.width = static_cast<int>(bm.width);
            g.height = static_cast<int>(bm.rows);
            g.page = page;
            Page& p = pages_[page];
            for (int row = 0; row < g.height; ++row) {
                // Source rows are pitch bytes apart, which can be more than the width.
                const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
                uint8_t* dst = &p.pixels[(static_cast<size_t>(py + row) * pageSize_ + px) * 4];
                for (int col = 0; col < g.width; ++col) {
                    const uint8_t a = src[col];
                    dst[col * 4 + 0] = dst[col * 4 + 1] = dst[col * 4 + 2] = dst[col * 4 + 3] = a;
                }
            }
            // Equal bounds mean nothing is waiting for upload; otherwise the range grows to cover
            // old and new rows.
            if (p.dirtyTop == p.dirtyBottom) {
                p.dirtyTop = py;
                p.dirtyBottom = py + g.height;
            } else {
                p.dirtyTop = std::min(p.dirtyTop, py);
                p.dirtyBottom = std::max(p.dirtyBottom, py + g.height);
            }
            const float s = static_cast<float>(pageSize_);
            // Position and size as fractions of the page: x 128 and width 32 on a 512 page give
            // 0.25 and 0.0625.
            g.uv = {px / s, py / s, g.width / s, g.height / s};
        }
    }
    const Glyph& kept = glyphs_.emplace(cp, g).first->second;
    if (cp < latin_.size()) latin_[cp] = &kept;
    return kept;
}

void Font::syncTextures(Renderer2D& renderer) {
    for (Page& p : pages_) {
        // A texture the renderer no longer knows is forgotten here, so the whole page is uploaded
        // anew below.
        if (p.texture != kNoTexture && !renderer.isTexture(p.texture)) p.texture = kNoTexture;
        if (p.texture == kNoTexture) {
            p.texture =
                renderer.createTexture(pageSize_, pageSize_, p.pixels.data(), {true, false, false, true});
            p.dirtyTop = p.dirtyBottom = 0;
        } else if (p.dirtyBottom > p.dirtyTop) {
            // Full-width rows are sent because they lie together in memory, starting at dirtyTop *
            // pageSize_ * 4 bytes.
            renderer.updateTexture(p.texture, 0, p.dirtyTop, pageSize_, p.dirtyBottom - p.dirtyTop,
                                   &p.pixels[static_cast<size_t>(p.dirtyTop) * pageSize_ * 4]);
            p.dirtyTop = p.dirtyBottom = 0;
        }
    }
}

TextureId Font::pageTexture(int page) const {
    // The range check also covers the -1 of glyphs without pixels.
    if (page < 0 || page >= pageCount()) return kNoTexture;
    return pages_[page].texture;
}

void Font::releaseTextures(Renderer2D& renderer) {
    for (Page& p : pages_) {
        renderer.destroyTexture(p.texture);
        p.texture = kNoTexture;
    }
}

}  // namespace zvp
