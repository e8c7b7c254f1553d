#pragma once
// Lays out UTF-8 text in one font: explicit line breaks, word wrap at a width, alignment, line
// spacing and kerning; gives glyph quads for the renderer and the measured bounds.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Font.h"
#include "platform/Renderer2D.h"

namespace zvp {

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

struct TextStyle {
    float wrapWidth = 0;    // 0: lines break only at line breaks
    float boxWidth = 0;     // width to align in when not wrapping; 0: the widest line
    float boxHeight = 0;    // height to align in vertically; 0: the text's own height
    HAlign align = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    float lineSpacing = 0;  // extra pixels between line boxes
    bool kerning = true;
};

struct GlyphQuad {
    char32_t codepoint = 0;
    int page = -1;
    int line = 0;
    RectF rect;  // pixels, relative to the layout's top-left
    RectF uv;
};

struct TextLine {
    size_t begin = 0, end = 0;  // code point range in the text, trailing blanks left out
    float x = 0;                // left edge after alignment
    float top = 0;              // top of the line box
    float baseline = 0;
    float width = 0;            // advance width
};

class TextLayout {
public:
    static TextLayout build(Font& font, std::string_view utf8, const TextStyle& style = {});

    const std::vector<GlyphQuad>& quads() const { return quads_; }
    const std::vector<TextLine>& lines() const { return lines_; }
    const std::u32string& text() const { return text_; }
    int missingGlyphs() const { return missing_; }

    // Line boxes: the widest line's advance width, and the lines' heights with their spacing.
    float width() const { return width_; }
    float height() const { return height_; }
    // The inked pixels of every glyph, relative to the layout's top-left; empty for blank text.
    RectF inkBounds() const { return ink_; }

    // Draws at (x, y) = the layout's top-left in stage pixels; uploads new glyphs first.
    void draw(Renderer2D& renderer, Font& font, float x, float y, Rgba color) const;

private:
    std::u32string text_;
    std::vector<GlyphQuad> quads_;
    std::vector<TextLine> lines_;
    float width_ = 0, height_ = 0;
    RectF ink_;
    int missing_ = 0;
};

}  // namespace zvp
