#pragma once
// What a display object draws with during one frame: the renderer (none headless), the frame's
// pixel size and the fonts. Positions reach the renderer already transformed into pixels.
#include "platform/Renderer2D.h"
#include "platform/display/DisplayObject.h"

namespace zvp::g2d {

class Fonts;

struct Painter {
    Renderer2D* renderer = nullptr;
    Fonts* fonts = nullptr;
    int width = 0, height = 0;  // pixels of the frame being drawn

    /// A textured or plain quad of w x h local units under m; corners 0 TL, 1 TR, 2 BL, 3 BR.
    void quad(const Matrix& m, float w, float h, const Rgba colors[4], TextureId texture = kNoTexture,
              const Point uv[4] = nullptr) const;
    /// The same for an arbitrary local rectangle.
    void rect(const Matrix& m, const RectF& r, Rgba color, TextureId texture = kNoTexture,
              const RectF& uv = {0, 0, 1, 1}) const;
};

Rgba withAlpha(uint32_t rgb, float alpha);

}  // namespace zvp::g2d
