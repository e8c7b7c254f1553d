/*
 * Turns UTF-8 text into positioned glyph quads and draws them. build decodes the text, unifies
 * line ends, cuts paragraphs into line ranges, measures them, then aligns the lines and places a
 * quad for each glyph that has a page. Lines refer to the decoded text by index, half open. draw
 * only offsets the stored quads, so a layout can be drawn repeatedly, with the font it was built
 * from.
 */
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/Utf8.h"

namespace zvp {

namespace {

bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t';
}  // no-break space is not a break point

// Measures with the same advances and kerning that build uses to place glyphs, so the widths agree
// with what is drawn. A prev of 0 marks the start of a line, where nothing is kerned.
struct Measure {
    Font& font;
    bool kern;
    float advance(char32_t prev, char32_t c) {
        const Glyph& g = font.glyph(c);
        float a = g.advance;
        if (kern && prev) a += font.kerningOfGlyphs(font.glyph(prev).index, g.index);
        return a;
    }
    // Advance width of [b, e), trailing blanks left out.
    float width(const std::u32string& t, size_t b, size_t e) {
        while (e > b && isBlank(t[e - 1])) --e;
        float pen = 0;
        char32_t prev = 0;
        for (size_t i = b; i < e; ++i) {
            pen += advance(prev, t[i]);
            prev = t[i];
        }
        return pen;
    }
};

// Splits one paragraph [b, e) into lines no wider than wrap: at the last blank that fits, or inside
// a word that is wider than the line by itself.
void wrapParagraph(Measure& m, const std::u32string& t, size_t b, size_t e, float wrap,
                   std::vector<std::pair<size_t, size_t>>& out) {
    // Each pass emits one line beginning at start. An empty paragraph emits one empty range, which
    // keeps blank lines.
    size_t start = b;
    while (true) {
        float pen = 0;
        char32_t prev = 0;
        size_t lastBlank = std::string::npos;
        // Until a non-blank is seen, nothing can overflow. So a line takes at least one character
        // even if it is wider than wrap, and the loop always moves forward; leading blanks are no
        // break points either.
        bool inked = false;  // a non-blank before the current position on this line
        size_t breakEnd = e, next = e;
        bool broke = false;
        for (size_t i = start; i < e; ++i) {
            const char32_t c = t[i];
            const float adv = m.advance(prev, c);
            if (isBlank(c)) {
                if (inked) lastBlank = i;
            } else if (inked && pen + adv > wrap + 0.01f) {
                // With advances of 10 and wrap 35, "ab cd" overflows at c (30 + 10): the line ends
                // at the blank, 2, and the next starts at 3. "abcde" has no blank and is cut
                // before d.
                if (lastBlank != std::string::npos) {
                    breakEnd = lastBlank;
                    next = lastBlank;
                    while (next < e && isBlank(t[next])) ++next;
                } else {
                    breakEnd = next = i;
                }
                broke = true;
                break;
            } else {
                inked = true;
            }
            pen += adv;
            prev = c;
        }
        if (!broke) {
            out.emplace_back(start, e);
            return;
        }
        out.emplace_back(start, breakEnd);
        if (next >= e) return;
        start = next;
    }
}

}  // namespace

TextLayout TextLayout::build(Font& font, std::string_view utf8, const TextStyle& style) {
    TextLayout layout;
    std::u32string& t = layout.text_;
    {
        const std::u32string raw = decodeUtf8(utf8);
        t.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {  // \r\n and \r read as \n
            if (raw[i] == U'\r') {
                t.push_back(U'\n');
                if (i + 1 < raw.size() && raw[i + 1] == U'\n') ++i;
            } else {
                t.push_back(raw[i]);
            }
        }
    }
    // Empty text gives no lines at all. Past this point ranges has at least one entry, so
    // ranges.size() - 1 below cannot wrap round.
    if (t.empty()) return layout;

    Measure m{font, style.kerning};
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t pos = 0;
    while (true) {
        // A final newline adds an empty line: "a\n" gives the ranges [0, 1) and [2, 2).
        size_t nl = t.find(U'\n', pos);
        const size_t pe = nl == std::u32string::npos ? t.size() : nl;
        if (style.wrapWidth > 0) {
            wrapParagraph(m, t, pos, pe, style.wrapWidth, ranges);
        } else {
            ranges.emplace_back(pos, pe);
        }
        if (nl == std::u32string::npos) break;
        pos = nl + 1;
    }

    const float step = font.lineHeight() + style.lineSpacing;
    float widest = 0;
    for (size_t li = 0; li < ranges.size(); ++li) {
        TextLine line;
        line.begin = ranges[li].first;
        line.end = ranges[li].second;
        while (line.end > line.begin && isBlank(t[line.end - 1])) --line.end;
        line.width = m.width(t, line.begin, line.end);
        line.top = static_cast<float>(li) * step;
        line.baseline = line.top + std::round(font.ascender());
        widest = std::max(widest, line.width);
        layout.lines_.push_back(line);
    }
    layout.width_ = widest;
    // Spacing counts only between lines: three lines of height 20 with spacing 4 make 60 + 8 = 68.
    layout.height_ = static_cast<float>(ranges.size()) * font.lineHeight() +
                     static_cast<float>(ranges.size() - 1) * style.lineSpacing;

    // A wrap width takes precedence over boxWidth. Without one the box is at least as wide as the
    // widest line, so centring and right alignment push no line left of 0.
    const float box = style.wrapWidth > 0 ? style.wrapWidth : std::max(style.boxWidth, widest);
    float offsetY = 0;
    if (style.boxHeight > 0 && style.vAlign != VAlign::Top) {
        // Negative when the text is taller than its box: 120 in a box of 100, set to the middle,
        // starts at -10 and overhangs both ends equally.
        const float spare = style.boxHeight - layout.height_;
        offsetY = std::round(style.vAlign == VAlign::Middle ? spare * 0.5f : spare);
    }

    bool anyInk = false;
    float ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    for (size_t li = 0; li < layout.lines_.size(); ++li) {
        TextLine& line = layout.lines_[li];
        if (style.align == HAlign::Center) line.x = std::round((box - line.width) * 0.5f);
        if (style.align == HAlign::Right) line.x = std::round(box - line.width);
        line.top += offsetY;
        line.baseline += offsetY;
        float pen = line.x;
        // Held across the next font.glyph call, so the font must keep earlier glyphs in place
        // while it adds new ones.
        const Glyph* prev = nullptr;
        for (size_t i = line.begin; i < line.end; ++i) {
            const char32_t c = t[i];
            const Glyph& g = font.glyph(c);
            if (style.kerning && prev) pen += font.kerningOfGlyphs(prev->index, g.index);
            if (!g.present && !isBlank(c)) ++layout.missing_;
            // A glyph with a negative page gets no quad but still moves the pen.
            if (g.page >= 0) {
                GlyphQuad q;
                q.codepoint = c;
                q.page = g.page;
                q.line = static_cast<int>(li);
                // Only the quad is rounded, not the pen, so errors do not add up: a pen at 10.4
                // draws at 10, and after an advance of 7.3 it draws at 18.
                q.rect = {std::round(pen) + g.bearingX, line.baseline - g.bearingY,
                          static_cast<float>(g.width), static_cast<float>(g.height)};
                q.uv = g.uv;
                const float x1 = q.rect.x + q.rect.width, y1 = q.rect.y + q.rect.height;
                if (!anyInk) {
                    // The first quad sets the bounds; starting from the zeros would wrongly draw
                    // the origin into the ink box.
                    ix0 = q.rect.x, iy0 = q.rect.y, ix1 = x1, iy1 = y1;
                    anyInk = true;
                } else {
                    ix0 = std::min(ix0, q.rect.x), iy0 = std::min(iy0, q.rect.y);
                    ix1 = std::max(ix1, x1), iy1 = std::max(iy1, y1);
                }
                layout.quads_.push_back(q);
            }
            pen += g.advance;
            prev = &g;
        }
    }
    if (anyInk) layout.ink_ = {ix0, iy0, ix1 - ix0, iy1 - iy0};
    return layout;
}

void TextLayout::draw(Renderer2D& renderer, Font& font, float x, float y, Rgba color) const {
    if (quads_.empty()) return;
    // Must come before pageTexture, so that the pages the quads refer to are on the renderer.
    font.syncTextures(renderer);
    for (const GlyphQuad& q : quads_) {
        renderer.drawImage(font.pageTexture(q.page),
                           {x + q.rect.x, y + q.rect.y, q.rect.width, q.rect.height}, q.uv, color);
    }
}

}  // namespace zvp
