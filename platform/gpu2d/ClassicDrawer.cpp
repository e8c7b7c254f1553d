/*
 * Walks a display tree and turns it into draw calls on a Renderer2D. `drawClassicObject` resets
 * the blend mode and colour offset, then `draw` recurses, parents before children, handing down
 * matrix, alpha and tone. An object with filters detours through `drawFiltered`, which calls
 * `draw` again into an offscreen target and composes the result. Colour multipliers travel in the
 * vertex colours, while offsets are renderer state that must be put back after each object.
 * Textures, filter targets and the filter depth are static state shared by all calls.
 */
#include "platform/gpu2d/ClassicDrawer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/Utf8.h"
#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"
#include "platform/display/NativeTextField.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Fonts.h"
#include "platform/gpu2d/Painter.h"
#include "platform/gpu2d/RendererRegistry.h"

namespace zvp::g2d {
namespace {

// Fonts are looked up by whole pixels, at least 1: 13.6 gives 14 and 0.3 gives 1. `FontMetrics`
// and `drawField` both size through here, so a caret is measured in the same font size that the
// text is drawn in.
int pixelSizeOf(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

// Native fields measure their caret and scroll with the fonts they are drawn in.
class FontMetrics : public TextMetrics {
public:
    // Adds up the glyph advances and the kerning between neighbours; `prev` starts at 0, so the
    // first glyph has no kerning. Without a font the base class's measure stands in.
    float width(const std::string& font, float pixelSize, std::u32string_view run) const override {
        Font* f = Fonts::shared().font(font, false, pixelSizeOf(pixelSize));
        if (!f) return TextMetrics::width(font, pixelSize, run);
        float w = 0;
        char32_t prev = 0;
        for (char32_t c : run) {
            w += f->glyph(c).advance;
            if (prev) w += f->kerning(prev, c);
            prev = c;
        }
        return w;
    }
    float lineHeight(const std::string& font, float pixelSize) const override {
        Font* f = Fonts::shared().font(font, false, pixelSizeOf(pixelSize));
        return f ? f->lineHeight() : TextMetrics::lineHeight(font, pixelSize);
    }
};
const FontMetrics kFontMetrics;
// The comma expression installs the metrics during static initialisation and yields true; the
// constant exists for that side effect alone.
[[maybe_unused]] const bool kMetricsInstalled = (NativeTextField::setMetrics(&kFontMetrics), true);

// A fan of 33 rim points round vertex 0. The last rim point repeats the first, so the ring closes
// without wrapping an index: i = 1 gives triangle 0, 1, 2 and i = 32 gives 0, 32, 33. Points are
// transformed one by one, so rotation and skew come out right.
void ellipse(Renderer2D& r, const Matrix& m, float x, float y, float w, float h, Rgba c) {
    constexpr int kSteps = 32;
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    const Point centre = m.apply({x + w / 2, y + h / 2});
    v.push_back({centre.x, centre.y, 0, 0, c});
    for (int i = 0; i <= kSteps; ++i) {
        const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSteps;
        const Point p = m.apply({x + w / 2 + std::cos(t) * w / 2, y + h / 2 + std::sin(t) * h / 2});
        v.push_back({p.x, p.y, 0, 0, c});
        if (i > 0) idx.insert(idx.end(), {0u, static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1)});
    }
    r.drawTriangles(kNoTexture, v.data(), v.size(), idx.data(), idx.size());
}

// A filled convex outline of points, as a fan from its centre.
void fan(Renderer2D& r, const Matrix& m, const std::vector<Point>& outline, Point centre, Rgba c) {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    const Point pc = m.apply(centre);
    v.push_back({pc.x, pc.y, 0, 0, c});
    for (const Point& p : outline) {
        const Point q = m.apply(p);
        v.push_back({q.x, q.y, 0, 0, c});
    }
    const auto n = static_cast<uint32_t>(outline.size());
    // Outline point i is vertex i + 1, and the modulo closes the ring: with four points the last
    // triangle is 0, 4, 1. The outline must therefore not repeat its first point.
    for (uint32_t i = 0; i < n; ++i) idx.insert(idx.end(), {0u, i + 1, (i + 1) % n + 1});
    r.drawTriangles(kNoTexture, v.data(), v.size(), idx.data(), idx.size());
}

// An open or closed line through points given in the shape's space, drawn in stage pixels so
// that its thickness does not scale with the shape (a hairline is one pixel).
void stroke(Renderer2D& r, const Matrix& m, const std::vector<Point>& pts, bool closed, float thickness, Rgba c) {
    if (pts.size() < 2 || c.a == 0) return;
    const float half = std::max(thickness, 1.0f) / 2;
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    const size_t n = pts.size(), segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const Point a = m.apply(pts[i]), b = m.apply(pts[(i + 1) % n]);
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // Repeated points give a segment without direction, and dividing by its length would put
        // NaN into the vertices.
        if (len <= 0) continue;
        // The segment's normal, scaled to half the thickness: from (0, 0) to (10, 0) with
        // thickness 2 it is (0, 1), so the quad spans y from -1 to 1. Each segment is a quad of
        // its own, with square ends and no join to the next.
        const float nx = -dy / len * half, ny = dx / len * half;
        const auto base = static_cast<uint32_t>(v.size());
        v.push_back({a.x + nx, a.y + ny, 0, 0, c});
        v.push_back({b.x + nx, b.y + ny, 0, 0, c});
        v.push_back({b.x - nx, b.y - ny, 0, 0, c});
        v.push_back({a.x - nx, a.y - ny, 0, 0, c});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (!idx.empty()) r.drawTriangles(kNoTexture, v.data(), v.size(), idx.data(), idx.size());
}

/// The corners of a rounded rectangle as arcs, clockwise from the top right.
std::vector<Point> roundRectOutline(float x, float y, float w, float h, float radius) {
    // The radius is held to half the shorter side, so neighbouring arcs meet but do not cross: a
    // 20 x 10 box asked for radius 50 gets 5. At zero or below, the four plain corners are
    // returned.
    const float rad = std::min({radius, w / 2, h / 2});
    if (rad <= 0) return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    constexpr int kSteps = 8;
    std::vector<Point> outline;
    const Point centres[4] = {{x + w - rad, y + rad}, {x + w - rad, y + h - rad}, {x + rad, y + h - rad}, {x + rad, y + rad}};
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kSteps; ++i) {
            // Corner 0 sweeps from -90 to 0 degrees and each later corner starts a quarter turn
            // on, so `centres` must keep its order: top right, bottom right, bottom left, top
            // left. Nine points an arc make 36 in all; the straight sides appear as the joins
            // between arcs.
            const float t = (static_cast<float>(corner) - 1 + static_cast<float>(i) / kSteps) * std::numbers::pi_v<float> / 2;
            outline.push_back({centres[corner].x + std::cos(t) * rad, centres[corner].y + std::sin(t) * rad});
        }
    return outline;
}

// The border's path in the shape's own space, for a closed `stroke`. The ellipse has 32 points and
// no repeated first one, because the closed stroke joins the ends itself. The rounded rectangle
// uses the same outline as its fill, so the border lies on the fill's edge.
std::vector<Point> outlineOf(const zvp::Shape::Fill& f) {
    using F = zvp::Shape::Fill;
    if (f.kind == F::Polygon) return f.points;
    // The outline of a rounded rectangle follows its corners.
    if (f.kind == F::RoundRect) return roundRectOutline(f.x, f.y, f.w, f.h, f.radius);
    if (f.kind == F::Ellipse) {
        std::vector<Point> pts;
        for (int i = 0; i < 32; ++i) {
            const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / 32;
            pts.push_back({f.x + f.w / 2 + std::cos(t) * f.w / 2, f.y + f.h / 2 + std::sin(t) * f.h / 2});
        }
        return pts;
    }
    return {{f.x, f.y}, {f.x + f.w, f.y}, {f.x + f.w, f.y + f.h}, {f.x, f.y + f.h}};
}

void roundRect(Renderer2D& r, const Matrix& m, float x, float y, float w, float h, float radius, Rgba c) {
    // The same limit as in `roundRectOutline`: when no radius is left, one rectangle does instead
    // of a fan.
    if (std::min({radius, w / 2, h / 2}) <= 0) {
        Painter{&r, nullptr, 0, 0}.rect(m, {x, y, w, h}, c);
        return;
    }
    fan(r, m, roundRectOutline(x, y, w, h, radius), {x + w / 2, y + h / 2}, c);
}

void drawText(Renderer2D& r, const zvp::TextField& t, const Matrix& m, Rgba c) {
    if (t.text.empty() || t.size <= 0) return;
    // The square root of the determinant is the mean scale: a uniform 2 gives 2, a pure rotation
    // 1, and 4 by 1 gives 2. The font is picked at about its size on screen, so glyphs are not
    // enlarged from a small one.
    const float scale = std::max(std::sqrt(std::fabs(m.a * m.d - m.b * m.c)), 0.01f);
    const int px = std::max(1, static_cast<int>(std::lround(t.size * scale)));
    Font* f = Fonts::shared().font(t.font, t.bold, px);
    if (!f) return;
    // Font pixels per field unit, taken after rounding. Size 12 at scale 1.3 asks for 15.6, gets a
    // 16 pixel font, and k is 1.333. Layout runs in font pixels, so the field's width is
    // multiplied by k going in, and the quads are divided by k coming out, before `m` scales them
    // to the stage.
    const float k = static_cast<float>(px) / t.size;
    TextStyle s;
    if (t.wordWrap || t.multiline) s.wrapWidth = t.width * k;
    s.boxWidth = t.width * k;
    s.align = t.align == "center" ? HAlign::Center : t.align == "right" ? HAlign::Right : HAlign::Left;
    const TextLayout l = TextLayout::build(*f, t.text, s);
    f->syncTextures(r);
    Painter p{&r, nullptr, 0, 0};
    for (const GlyphQuad& q : l.quads())
        if (q.page >= 0)
            p.rect(m, {q.rect.x / k, q.rect.y / k, q.rect.width / k, q.rect.height / k}, c, f->pageTexture(q.page),
                   q.uv);
}

// A native field at its viewport in stage pixels: selection band, text, caret and focus ring,
// clipped to the box, the text scrolled so that the caret stays inside.
void drawField(Renderer2D& r, NativeTextField& f, float alpha) {
    // The viewport is already in stage pixels, so the drawing below uses the identity matrix and
    // takes only the alpha from the tree.
    const Rect v = f.viewPort;
    if (!f.visible || !f.stage() || v.width <= 0 || v.height <= 0 || f.fontSize <= 0) return;
    const int px = pixelSizeOf(static_cast<float>(f.fontSize));
    Font* font = Fonts::shared().font(f.fontFamily, false, px);
    const std::vector<NativeTextField::Line> lines = f.lines();
    const std::u32string shown = f.shownText();
    const float lh = f.lineHeight();
    Painter p{&r, nullptr, 0, 0};
    r.pushClip({v.x, v.y, v.width, v.height});
    const bool focused = f.focused();
    if (focused && f.hasSelection()) {
        const size_t sb = f.selectionBegin(), se = f.selectionEnd();
        for (const NativeTextField::Line& l : lines) {
            const size_t b = std::max(sb, l.begin), e = std::min(se, l.end);
            // A line without selected characters is skipped unless its break is selected. For a
            // line from 5 to 8, a selection 8 to 12 gives b = e = 8 and passes, while 2 to 5 gives
            // b = e = 5 and is skipped. An empty line in mid-selection passes too, and so stays
            // visible.
            if (b > e || (b == e && !(se > l.end && b == l.end))) continue;
            // A selection running past the line's end adds a stub of 0.3 of the font size for the
            // break: 6 pixels at size 20.
            const float x0 = f.offsetIn(l, b), x1 = f.offsetIn(l, e) + (se > l.end ? px * 0.3f : 0);
            p.rect(Matrix{}, {v.x + l.x + x0, v.y + l.y, x1 - x0, lh}, withAlpha(f.focusColor, 0.35f * alpha));
        }
    }
    if (font) {
        const Rgba c = withAlpha(f.color, alpha);
        for (const NativeTextField::Line& l : lines) {
            if (l.end <= l.begin) continue;
            std::string run;
            // Line positions count code points of the shown text, while the layout takes UTF-8, so
            // each line is encoded again. No wrap width is given: the field has already broken the
            // lines.
            for (size_t i = l.begin; i < l.end; ++i) appendUtf8(run, shown[i]);
            const TextLayout layout = TextLayout::build(*font, run);
            font->syncTextures(r);
            for (const GlyphQuad& q : layout.quads())
                if (q.page >= 0)
                    p.rect(Matrix{}, {v.x + l.x + q.rect.x, v.y + l.y + q.rect.y, q.rect.width, q.rect.height}, c,
                           font->pageTexture(q.page), q.uv);
        }
    }
    if (focused && f.editable) {
        const size_t at = f.caret();
        // A caret where one line ends and the next begins at the same position fits both; the
        // break keeps it on the first.
        for (const NativeTextField::Line& l : lines)
            if (at >= l.begin && at <= l.end) {
                // One pixel of caret width for every 14 of font size, at least one: size 28 gives
                // 2.
                const float w = std::max(1.0f, std::round(static_cast<float>(px) / 14));
                p.rect(Matrix{}, {std::round(v.x + l.x + f.offsetIn(l, at)), v.y + l.y, w, lh}, withAlpha(f.color, alpha));
                break;
            }
    }
    r.popClip();
    if (focused) {
        // Inset by 1 with a thickness of 2, the ring's outer edge falls exactly on the box's edge.
        const std::vector<Point> ring = {{v.x + 1, v.y + 1}, {v.x + v.width - 1, v.y + 1},
                                         {v.x + v.width - 1, v.y + v.height - 1}, {v.x + 1, v.y + v.height - 1}};
        stroke(r, Matrix{}, ring, true, 2, withAlpha(f.focusColor, 0.9f * alpha));
    }
}

// A colour transform carried down the tree: each colour becomes colour x mul + off.
struct Tone {
    float mr = 1, mg = 1, mb = 1, ma = 1;
    float orr = 0, og = 0, ob = 0;
    /// This one applied after an inner transform.
    Tone around(const ColorTransform& in) const {
        // The inner transform acts first, so its offsets are scaled by the outer multipliers.
        // Inner x 0.5 + 100 inside outer x 0.5 + 20 becomes x 0.25 + 70.
        return Tone{in.redMultiplier * mr,   in.greenMultiplier * mg,   in.blueMultiplier * mb,
                    in.alphaMultiplier * ma, in.redOffset * mr + orr,   in.greenOffset * mg + og,
                    in.blueOffset * mb + ob};
    }
    /// The vertex colour of a colour (the multipliers); the offsets go to the renderer.
    Rgba apply(uint32_t rgb, float alpha) const {
        auto ch = [](uint32_t v, float k) {
            return static_cast<uint8_t>(std::clamp(static_cast<float>(v) * k, 0.0f, 255.0f) + 0.5f);
        };
        return Rgba{ch((rgb >> 16) & 0xFF, mr), ch((rgb >> 8) & 0xFF, mg), ch(rgb & 0xFF, mb),
                    static_cast<uint8_t>(std::clamp(alpha * ma, 0.0f, 1.0f) * 255.0f + 0.5f)};
    }
    Rgba offset() const {
        auto ch = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
        return Rgba{ch(orr), ch(og), ch(ob), 0};
    }
};

// Pictures become textures of the renderer that draws them, once per picture, and go when the
// picture goes. A renderer that the registry does not know gets textures for one frame only.
struct BitmapTexture {
    std::weak_ptr<const zvp::Image> image;
    TextureId id = kNoTexture;
    RendererRef owner;
};
std::map<const zvp::Image*, BitmapTexture>& bitmapTextures() {
    static std::map<const zvp::Image*, BitmapTexture> m;
    return m;
}
std::vector<std::pair<Renderer2D*, TextureId>>& frameTextures() {
    static std::vector<std::pair<Renderer2D*, TextureId>> v;
    return v;
}

void pruneBitmapTextures() {
    std::erase_if(bitmapTextures(), [](auto& e) {
        Renderer2D* r = e.second.owner.get();
        // This test must come first, as the texture can be destroyed only through a living owner.
        if (!r) return true;  // its renderer went, and its textures with it
        if (!e.second.image.expired()) return false;
        r->destroyTexture(e.second.id);
        return true;
    });
}

TextureId textureFor(Renderer2D& r, const std::shared_ptr<const zvp::Image>& img, bool smooth) {
    if (!img || img->empty()) return kNoTexture;
    const RendererRef ref = refOf(&r);
    auto& m = bitmapTextures();
    if (ref.renderer) {
        if (auto it = m.find(img.get()); it != m.end()) {
            // The map's key is a bare address, which a new picture may reuse after the old one has
            // gone, so the weak reference has to confirm the match. A picture has one cached
            // texture at a time: when another renderer draws it, the old texture is destroyed
            // through its owner and a new one is made.
            if (it->second.image.lock() == img && it->second.owner.get() == &r) {
                r.setSmoothing(it->second.id, smooth);
                return it->second.id;
            }
            if (Renderer2D* old = it->second.owner.get()) old->destroyTexture(it->second.id);
            m.erase(it);
        }
    }
    TextureOptions o;
    o.smooth = smooth;
    const TextureId id = r.createTexture(img->width, img->height, img->rgba.data(), o);
    if (ref.renderer) m[img.get()] = BitmapTexture{img, id, ref};
    else frameTextures().emplace_back(&r, id);
    return id;
}

// Offscreen pairs for filters, one per nesting depth, kept per renderer and grown as needed.
struct FilterTargets {
    RendererRef owner;
    struct Pair {
        RenderTargetId a = 0, b = 0;
        int w = 0, h = 0;
    };
    std::vector<Pair> byDepth;
};
FilterTargets& filterTargets() {
    static FilterTargets t;
    return t;
}
// Index of the target pair in use. A filtered object inside another draws while the outer pair
// still holds the outer picture, so it needs a pair of its own.
int filterDepth = 0;

const FilterTargets::Pair* targetsFor(Renderer2D& r, int depth, int w, int h) {
    FilterTargets& t = filterTargets();
    const RendererRef ref = refOf(&r);
    if (!ref.renderer) return nullptr;
    // Target ids belong to one renderer, so a different renderer, or a new generation at the same
    // address, starts with an empty list.
    if (t.owner.get() != &r || t.owner.generation != ref.generation) t = FilterTargets{ref, {}};
    if (static_cast<int>(t.byDepth.size()) <= depth) t.byDepth.resize(depth + 1);
    FilterTargets::Pair& p = t.byDepth[depth];
    // If either side is too small, both targets are replaced, and neither side shrinks: a 64 x 128
    // pair asked for 100 x 30 becomes 128 x 128.
    if (p.w < w || p.h < h) {
        if (p.a) r.destroyRenderTarget(p.a);
        if (p.b) r.destroyRenderTarget(p.b);
        // Rounded up, so that a growing object does not make new targets every frame.
        p.w = std::max(p.w, (w + 63) / 64 * 64);
        p.h = std::max(p.h, (h + 63) / 64 * 64);
        p.a = r.createRenderTarget(p.w, p.h);
        p.b = r.createRenderTarget(p.w, p.h);
    }
    return p.a && p.b ? &p : nullptr;
}

// The surface being drawn into, the stage or an offscreen target. `drawFiltered` cuts its box to
// this size.
struct Frame {
    Renderer2D& r;
    int width, height;
};

void draw(const Frame& fr, const DisplayObject& o, const Matrix& parent, float parentAlpha, const Tone& parentTone,
          bool filtered = false);

// The object drawn offscreen round its bounds, then its filters from that picture (shadows and
// glows behind it, a blur in its place), then the object itself.
bool drawFiltered(const Frame& fr, const DisplayObject& o, const Matrix& parent, float parentAlpha, const Tone& tone) {
    Renderer2D& r = fr.r;
    const Matrix m = parent * o.localMatrix();
    BoundsOf<Rect> box;
    box.add(m, o.localBounds());
    if (!box.any) return true;
    float spread = 0;
    for (const Filter& f : o.filters) spread = std::max(spread, std::max(f.blurX, f.blurY) + std::fabs(f.distance));
    // Room for the filter that reaches furthest: blur 8 with distance 4 gives 12, and 4 spare
    // pixels make 16. The box is then widened to whole pixels, so the picture goes back without
    // resampling.
    const float margin = std::ceil(spread) + 4;
    const Rect b = box.rect();
    const float x0 = std::max(0.0f, std::floor(b.x - margin)), y0 = std::max(0.0f, std::floor(b.y - margin));
    const float x1 = std::min(static_cast<float>(fr.width), std::ceil(b.x + b.width + margin));
    const float y1 = std::min(static_cast<float>(fr.height), std::ceil(b.y + b.height + margin));
    if (x1 <= x0 || y1 <= y0) return true;  // off the frame
    const FilterTargets::Pair* t = targetsFor(r, filterDepth, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    if (!t) return false;
    // Ids and sizes are copied now because `t` points into a vector that a nested filtered object
    // may grow, leaving the pointer dangling after the recursive `draw`.
    const RenderTargetId a = t->a, bt = t->b;
    const float tw = static_cast<float>(t->w), th = static_cast<float>(t->h);
    Matrix shift;
    // Moves the box's corner to the target's origin: with x0 = 130, a point at stage x 150 lands
    // at 20.
    shift.tx = -x0;
    shift.ty = -y0;
    r.pushTarget(a);
    r.clear({0, 0, 0, 0});
    ++filterDepth;
    // The flag keeps this object from being filtered again without end. Children are drawn with
    // the default false, so their own filters still work, one depth further in.
    draw(Frame{r, t->w, t->h}, o, shift * parent, parentAlpha, tone, true);
    --filterDepth;
    r.popTarget();
    const BlendMode saved = r.blendMode();
    const Rgba savedOffset = r.colorOffset();
    r.setBlendMode(BlendMode::Normal);
    Painter p{&r, nullptr, 0, 0};
    bool blurred = false;
    for (const Filter& f : o.filters) {
        const float radius = std::max(f.blurX, f.blurY) * 0.5f;
        // Each filter starts from the sharp picture in `a`, so filters do not build on one
        // another; `bt` is overwritten each time. With a radius of 0.25 or less the sharp picture
        // is used directly.
        if (radius > 0.25f) r.blur(a, bt, radius);
        const TextureId picture = r.targetTexture(radius > 0.25f ? bt : a);
        if (f.kind == Filter::Kind::Blur) {
            r.setColorOffset({0, 0, 0, 0});
            // Drawn at the target's full size, not the box's, since the whole texture is mapped;
            // the part beyond the box was cleared to transparent.
            p.rect(Matrix{}, {x0, y0, tw, th}, Rgba{}, picture);
            blurred = true;
            continue;
        }
        // The silhouette in the filter's colour: no colour of its own, the colour as an offset.
        const float rad = f.angle * std::numbers::pi_v<float> / 180.0f;
        // Only a drop shadow is moved: 45 degrees and distance 4 give about 2.83 each way. Other
        // kinds stay centred on the object.
        const float dx = f.kind == Filter::Kind::DropShadow ? std::cos(rad) * f.distance : 0;
        const float dy = f.kind == Filter::Kind::DropShadow ? std::sin(rad) * f.distance : 0;
        r.setColorOffset(Rgba::fromHex(f.color));
        // A strength above 1 thickens the edge: the silhouette is laid down that many times.
        const int passes = std::clamp(static_cast<int>(std::ceil(f.strength)), 1, 4);
        // The strength is shared among the passes: alpha 0.5 with strength 2.5 gives three passes
        // at about 0.42. Strength 0.5 gives one pass at half the alpha.
        const float each = std::clamp(f.alpha * f.strength / static_cast<float>(passes), 0.0f, 1.0f);
        for (int i = 0; i < passes; ++i)
            p.rect(Matrix{}, {x0 + dx, y0 + dy, tw, th}, Rgba{0, 0, 0, static_cast<uint8_t>(each * 255 + 0.5f)}, picture);
    }
    r.setColorOffset({0, 0, 0, 0});
    // The sharp object goes on top of its shadows and glows, unless a blur has already taken its
    // place.
    if (!blurred) p.rect(Matrix{}, {x0, y0, tw, th}, Rgba{}, r.targetTexture(a));
    r.setBlendMode(saved);
    r.setColorOffset(savedOffset);
    return true;
}

void draw(const Frame& fr, const DisplayObject& o, const Matrix& parent, float parentAlpha, const Tone& parentTone,
          bool filtered) {
    // Alpha multiplies down the tree, so a hidden or fully transparent object takes its whole
    // subtree with it.
    if (!o.visible || o.alpha <= 0) return;
    auto* clip = dynamic_cast<const MovieClip*>(&o);
    const Tone tone = clip ? parentTone.around(clip->colorTransform) : parentTone;
    if (!filtered && !o.filters.empty() && fr.r.ready() && drawFiltered(fr, o, parent, parentAlpha, tone)) return;
    Renderer2D& r = fr.r;
    const Matrix m = parent * o.localMatrix();
    const float a = parentAlpha * o.alpha;
    r.setColorOffset(tone.offset());
    if (auto* s = dynamic_cast<const zvp::Shape*>(&o)) {
        Painter p{&r, nullptr, 0, 0};
        for (const zvp::Shape::Fill& f : s->fills()) {
            const Rgba c = tone.apply(f.color, f.alpha * a);
            if (f.kind == zvp::Shape::Fill::Stroke) {
                stroke(r, m, f.points, false, f.lineWidth, c);
                // A stroke entry is only a line, so the fill and border steps below do not apply
                // to it.
                continue;
            }
            // Invisible hit areas cost nothing to draw.
            if (c.a != 0) {
                if (f.kind == zvp::Shape::Fill::Polygon) {
                    // A fan from the centroid: right for the convex shapes drawn (arrows, markers).
                    Point centre{0, 0};
                    for (const Point& q : f.points) centre = {centre.x + q.x, centre.y + q.y};
                    const float k = 1.0f / static_cast<float>(f.points.size());
                    fan(r, m, f.points, {centre.x * k, centre.y * k}, c);
                } else if (f.kind == zvp::Shape::Fill::Ellipse) {
                    ellipse(r, m, f.x, f.y, f.w, f.h, c);
                } else if (f.kind == zvp::Shape::Fill::RoundRect) {
                    roundRect(r, m, f.x, f.y, f.w, f.h, f.radius, c);
                } else {
                    p.rect(m, {f.x, f.y, f.w, f.h}, c);
                }
            }
            // Outside the alpha test, so a shape with a transparent fill can still show its
            // border.
            if (f.lineWidth > 0) stroke(r, m, outlineOf(f), true, f.lineWidth, tone.apply(f.lineColor, f.lineAlpha * a));
        }
    } else if (auto* bmp = dynamic_cast<const Bitmap*>(&o)) {
        if (const TextureId tex = textureFor(r, bmp->image, bmp->smoothing))
            Painter{&r, nullptr, 0, 0}.rect(m, {0, 0, bmp->contentWidth(), bmp->contentHeight()}, tone.apply(0xFFFFFF, a),
                                            tex);
    } else if (auto* view = dynamic_cast<const NativeTextView*>(&o)) {
        if (NativeTextField* f = view->field()) drawField(r, *f, a);
    } else if (auto* t = dynamic_cast<const zvp::TextField*>(&o)) {
        if (t->background)
            Painter{&r, nullptr, 0, 0}.rect(m, {0, 0, t->width, t->height}, tone.apply(t->backgroundColor, a));
        // Set after the background, so that only the glyphs are blended by difference, against the
        // background among others.
        if (t->differenceBlend) r.setBlendMode(BlendMode::Difference);
        drawText(r, *t, m, tone.apply(t->color, a));
        if (t->differenceBlend) r.setBlendMode(BlendMode::Normal);
    }
    // Not part of the chain above: an object with content of its own that is also a container
    // draws that content first, then its children over it.
    if (auto* c = dynamic_cast<const zvp::Container*>(&o)) {
        if (c->scrollRect) {
            // The clip is the upright box round the transformed rectangle, so under rotation it is
            // larger than the rectangle itself: a 100 x 100 one turned by 45 degrees clips to
            // about 141 x 141.
            BoundsOf<RectF> box;
            const zvp::Rect& s = *c->scrollRect;
            box.add(m, RectF{s.x, s.y, s.width, s.height});
            r.pushClip(box.rect());
        }
        for (const auto& child : c->children()) draw(fr, *child, m, a, tone);
        if (c->scrollRect) r.popClip();
    }
    // Children have set offsets of their own by now; the caller gets back the one of its own tone.
    r.setColorOffset(parentTone.offset());
}

}  // namespace

void drawClassic(Renderer2D& renderer, const DisplayObject& root, int width, int height) {
    drawClassicObject(renderer, root, Matrix{}, width, height);
}

void drawClassicObject(Renderer2D& renderer, const DisplayObject& root, const Matrix& parent, int width, int height) {
    // Done before any lookup, so textures of pictures that have gone are given back before new
    // ones are made.
    pruneBitmapTextures();
    renderer.setBlendMode(BlendMode::Normal);
    renderer.setColorOffset({0, 0, 0, 0});
    draw(Frame{renderer, width, height}, root, parent, 1.0f, Tone{});
    renderer.setColorOffset({0, 0, 0, 0});
    // Textures made for a renderer the registry does not know last this frame only.
    renderer.flush();
    // The flush above must stay ahead of this, as queued draws may still use these textures.
    // Entries of other renderers wait for their own call.
    auto& once = frameTextures();
    std::erase_if(once, [&renderer](const auto& e) {
        if (e.first != &renderer) return false;
        renderer.destroyTexture(e.second);
        return true;
    });
}

}  // namespace zvp::g2d
