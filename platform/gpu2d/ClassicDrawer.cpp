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
            else p.rect(m, {f.x, f.y, f.w, f.h}, c);
        }
    } else if (auto* t = dynamic_cast<const zvp::TextField*>(&o)) {
        drawText(r, *t, m, a);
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
