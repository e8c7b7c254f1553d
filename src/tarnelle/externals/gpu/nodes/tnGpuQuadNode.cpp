/*
 * Keeps one rectangle as the node's GPU content, made white and 100 x 100 on creation and then
 * changed in place. Colours, alphas and size are written straight into that object, and a setter
 * does nothing when the content yields no quad. The size lives in the quad itself, apart from the
 * node's scale, which is why sizing and scaling are handled separately.
 */
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"

#include "platform/gpu2d/Display.h"
#include "tarnelle/tnTemplate.h"

ZV_REGISTER(tnGpuQuadNode, "tarnelle.externals.gpu.nodes", zv::IRecyclable)

void tnGpuQuadNode::bind(zv::Binder<tnGpuQuadNode>& b) {
    b.ZV_METHOD(tnGpuQuadNode, onCreate)
        .ZV_METHOD(tnGpuQuadNode, onRelease)
        .ZV_METHOD(tnGpuQuadNode, onRecycle)
        .method<&tnGpuQuadNode::vertexColor>("vertexColor", 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu)
        .method<&tnGpuQuadNode::vertexAlpha>("vertexAlpha", 1.0, 1.0, 1.0, 1.0);
}

void tnGpuQuadNode::onCreate() { setGpuContent(std::make_shared<zvp::g2d::Quad>(100.0f, 100.0f, 0xFFFFFFu)); }

zvp::g2d::Quad* tnGpuQuadNode::quad() const { return zvp::g2d::asQuad(gpu_.get()); }

void tnGpuQuadNode::setColor(uint32_t color) {
    if (zvp::g2d::Quad* q = quad()) q->setColor(color);
}

void tnGpuQuadNode::vertexColor(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    zvp::g2d::Quad* q = quad();
    if (!q) return;
    q->colors[0] = c0;
    q->colors[1] = c1;
    q->colors[2] = c2;
    q->colors[3] = c3;
}

// One alpha per corner, in the same index order as vertexColor. The values are narrowed to float
// and not clamped here.
void tnGpuQuadNode::vertexAlpha(double a0, double a1, double a2, double a3) {
    zvp::g2d::Quad* q = quad();
    if (!q) return;
    q->alphas[0] = static_cast<float>(a0);
    q->alphas[1] = static_cast<float>(a1);
    q->alphas[2] = static_cast<float>(a2);
    q->alphas[3] = static_cast<float>(a3);
}

tnGpuQuadNode* tnGpuQuadNode::setQuadSize(double w, double h) {
    zvp::g2d::Quad* q = quad();
    if (!q) return this;
    q->quadWidth = static_cast<float>(w);
    q->quadHeight = static_cast<float>(h);
    // Scale returns to 1 so that the quad is drawn at the size just given: with a leftover scale
    // of 2, a width of 50 would show as 100.
    setScaleX(1);
    setScaleY(1);
    return this;
}

tnSceneNode* tnGpuQuadNode::fromTemplateAs(const std::string& id, const std::string& state) {
    zvSceneT* t = tool();
    zvp::g2d::Quad* q = quad();
    if (t && t->defaultTemplate && q) {
        const tnTemplate& tpl = *t->defaultTemplate;
        const std::string key = tpl.key(id, state);
        // The quad's own size: the node's remembered scale stays as it was.
        if (tpl.has(key)) {
            q->quadWidth = static_cast<float>(tpl.number(key, "width"));
            q->quadHeight = static_cast<float>(tpl.number(key, "height"));
        }
    }
    // Runs whether or not a size was found, and after it, so the base placement sees the quad's
    // new size.
    return tnGpuSceneNode::fromTemplateAs(id, state);
}
