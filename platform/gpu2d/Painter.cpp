/*
 * Turns local rectangles into four-vertex quads, putting each corner through the matrix here and
 * pairing it with a texture coordinate and a colour. Without a renderer the calls do nothing.
 */
#include "platform/gpu2d/Painter.h"

#include <algorithm>
#include <cmath>

namespace zvp::g2d {

// Bits above the low 24 of rgb are dropped, so a packed alpha there has no effect.
Rgba withAlpha(uint32_t rgb, float alpha) { return Rgba::fromHex(rgb & 0xFFFFFFu, std::clamp(alpha, 0.0f, 1.0f)); }

void Painter::quad(const Matrix& m, float w, float h, const Rgba colors[4], TextureId texture,
                   const Point uv[4]) const {
    if (!renderer) return;
    static const Point kUv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // No uv means the whole texture; the entries must keep the order of corners, or the image is
    // drawn twisted.
    const Point* t = uv ? uv : kUv;
    const Point corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Point p = m.apply(corners[i]);
        v[i] = Vertex{p.x, p.y, t[i].x, t[i].y, colors[i]};
    }
    renderer->drawQuad(texture, v);
}

void Painter::rect(const Matrix& m, const RectF& r, Rgba color, TextureId texture, const RectF& uv) const {
    if (!renderer) return;
    const Point corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
    const Point t[4] = {{uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x, uv.y + uv.height},
                        {uv.x + uv.width, uv.y + uv.height}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Point p = m.apply(corners[i]);
        v[i] = Vertex{p.x, p.y, t[i].x, t[i].y, color};
    }
    renderer->drawQuad(texture, v);
}

}  // namespace zvp::g2d
