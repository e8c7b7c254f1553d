#include "platform/gpu2d/ClassicDrawer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Fonts.h"
#include "platform/gpu2d/Painter.h"

namespace zvp::g2d {
namespace {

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
