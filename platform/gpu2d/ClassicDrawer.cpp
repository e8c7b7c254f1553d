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
            if (c.a == 0) continue;  // invisible hit areas cost nothing to draw
            if (f.kind == zvp::Shape::Fill::Ellipse) ellipse(r, m, f.x, f.y, f.w, f.h, c);
            else if (f.kind == zvp::Shape::Fill::RoundRect) roundRect(r, m, f.x, f.y, f.w, f.h, f.radius, c);
            else p.rect(m, {f.x, f.y, f.w, f.h}, c);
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
