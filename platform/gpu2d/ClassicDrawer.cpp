#include "platform/gpu2d/ClassicDrawer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/Utf8.h"
#include "platform/display/NativeTextField.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Fonts.h"
#include "platform/gpu2d/Painter.h"

namespace zvp::g2d {
namespace {

int pixelSizeOf(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

// Native fields measure their caret and scroll with the fonts they are drawn in.
class FontMetrics : public TextMetrics {
public:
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
[[maybe_unused]] const bool kMetricsInstalled = (NativeTextField::setMetrics(&kFontMetrics), true);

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
        if (len <= 0) continue;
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

std::vector<Point> outlineOf(const zvp::Shape::Fill& f) {
    using F = zvp::Shape::Fill;
    if (f.kind == F::Polygon) return f.points;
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
    const float rad = std::min({radius, w / 2, h / 2});
    if (rad <= 0) {
        Painter{&r, nullptr, 0, 0}.rect(m, {x, y, w, h}, c);
        return;
    }
    constexpr int kSteps = 8;
    std::vector<Point> outline;
    const Point centres[4] = {{x + w - rad, y + rad}, {x + w - rad, y + h - rad}, {x + rad, y + h - rad}, {x + rad, y + rad}};
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kSteps; ++i) {
            const float t = (static_cast<float>(corner) - 1 + static_cast<float>(i) / kSteps) * std::numbers::pi_v<float> / 2;
            outline.push_back({centres[corner].x + std::cos(t) * rad, centres[corner].y + std::sin(t) * rad});
        }
    fan(r, m, outline, {x + w / 2, y + h / 2}, c);
}

void drawText(Renderer2D& r, const zvp::TextField& t, const Matrix& m, float alpha) {
    if (t.text.empty() || t.size <= 0) return;
    const float scale = std::max(std::sqrt(std::fabs(m.a * m.d - m.b * m.c)), 0.01f);
    const int px = std::max(1, static_cast<int>(std::lround(t.size * scale)));
    Font* f = Fonts::shared().font(t.font, t.bold, px);
    if (!f) return;
    const float k = static_cast<float>(px) / t.size;
    TextStyle s;
    if (t.wordWrap || t.multiline) s.wrapWidth = t.width * k;
    s.boxWidth = t.width * k;
    s.align = t.align == "center" ? HAlign::Center : t.align == "right" ? HAlign::Right : HAlign::Left;
    const TextLayout l = TextLayout::build(*f, t.text, s);
    f->syncTextures(r);
    const Rgba c = withAlpha(t.color, alpha);
    Painter p{&r, nullptr, 0, 0};
    for (const GlyphQuad& q : l.quads())
        if (q.page >= 0)
            p.rect(m, {q.rect.x / k, q.rect.y / k, q.rect.width / k, q.rect.height / k}, c, f->pageTexture(q.page),
                   q.uv);
}

// A native field at its viewport in stage pixels: selection band, text, caret and focus ring,
// clipped to the box, the text scrolled so that the caret stays inside.
void drawField(Renderer2D& r, NativeTextField& f, float alpha) {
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
            if (b > e || (b == e && !(se > l.end && b == l.end))) continue;
            const float x0 = f.offsetIn(l, b), x1 = f.offsetIn(l, e) + (se > l.end ? px * 0.3f : 0);
            p.rect(Matrix{}, {v.x + l.x + x0, v.y + l.y, x1 - x0, lh}, withAlpha(f.focusColor, 0.35f * alpha));
        }
    }
    if (font) {
        const Rgba c = withAlpha(f.color, alpha);
        for (const NativeTextField::Line& l : lines) {
            if (l.end <= l.begin) continue;
            std::string run;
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
        for (const NativeTextField::Line& l : lines)
            if (at >= l.begin && at <= l.end) {
                const float w = std::max(1.0f, std::round(static_cast<float>(px) / 14));
                p.rect(Matrix{}, {std::round(v.x + l.x + f.offsetIn(l, at)), v.y + l.y, w, lh}, withAlpha(f.color, alpha));
                break;
            }
    }
    r.popClip();
    if (focused) {
        const std::vector<Point> ring = {{v.x + 1, v.y + 1}, {v.x + v.width - 1, v.y + 1},
                                         {v.x + v.width - 1, v.y + v.height - 1}, {v.x + 1, v.y + v.height - 1}};
        stroke(r, Matrix{}, ring, true, 2, withAlpha(f.focusColor, 0.9f * alpha));
    }
}

void draw(Renderer2D& r, const DisplayObject& o, const Matrix& parent, float parentAlpha) {
    if (!o.visible || o.alpha <= 0) return;
    const Matrix m = parent * o.localMatrix();
    const float a = parentAlpha * o.alpha;
    if (auto* s = dynamic_cast<const zvp::Shape*>(&o)) {
        Painter p{&r, nullptr, 0, 0};
        for (const zvp::Shape::Fill& f : s->fills()) {
            const Rgba c = withAlpha(f.color, f.alpha * a);
            if (f.kind == zvp::Shape::Fill::Stroke) {
                stroke(r, m, f.points, false, f.lineWidth, c);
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
            if (f.lineWidth > 0) stroke(r, m, outlineOf(f), true, f.lineWidth, withAlpha(f.lineColor, f.lineAlpha * a));
        }
    } else if (auto* view = dynamic_cast<const NativeTextView*>(&o)) {
        if (NativeTextField* f = view->field()) drawField(r, *f, a);
    } else if (auto* t = dynamic_cast<const zvp::TextField*>(&o)) {
        if (t->background) Painter{&r, nullptr, 0, 0}.rect(m, {0, 0, t->width, t->height}, withAlpha(t->backgroundColor, a));
        if (t->differenceBlend) r.setBlendMode(BlendMode::Difference);
        drawText(r, *t, m, a);
        if (t->differenceBlend) r.setBlendMode(BlendMode::Normal);
    }
    if (auto* c = dynamic_cast<const zvp::Container*>(&o))
        for (const auto& child : c->children()) draw(r, *child, m, a);
}

}  // namespace

void drawClassic(Renderer2D& renderer, const DisplayObject& root, int, int) {
    renderer.setBlendMode(BlendMode::Normal);
    draw(renderer, root, Matrix{}, 1.0f);
}

}  // namespace zvp::g2d
