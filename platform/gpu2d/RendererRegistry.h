#pragma once
// Which renderers are alive, so that textures and render targets that outlive the framework that
// made them never touch a renderer that is gone.
#include <cstdint>

#include "platform/Renderer2D.h"

namespace zvp::g2d {

struct RendererRef {
    Renderer2D* renderer = nullptr;
    uint64_t generation = 0;
    /// The renderer while it lives, else null.
    Renderer2D* get() const;
};

RendererRef rendererBorn(Renderer2D* r);
void rendererGone(Renderer2D* r);
RendererRef refOf(Renderer2D* r);

}  // namespace zvp::g2d
