#include "platform/gpu2d/RendererRegistry.h"

#include <map>

namespace zvp::g2d {
namespace {
// Never destroyed, so that frameworks held in other statics may still sign off at exit.
std::map<Renderer2D*, uint64_t>& live() {
    static auto* m = new std::map<Renderer2D*, uint64_t>;
    return *m;
}
uint64_t next = 0;
}  // namespace

Renderer2D* RendererRef::get() const {
    if (!renderer) return nullptr;
    auto it = live().find(renderer);
    return it != live().end() && it->second == generation ? renderer : nullptr;
}

RendererRef rendererBorn(Renderer2D* r) {
    live()[r] = ++next;
    return {r, next};
}

void rendererGone(Renderer2D* r) { live().erase(r); }

RendererRef refOf(Renderer2D* r) {
    if (!r) return {};
    auto it = live().find(r);
    return it == live().end() ? RendererRef{} : RendererRef{r, it->second};
}

}  // namespace zvp::g2d
