#pragma once
// A plain GPU rectangle: white and 100 x 100 until coloured and sized (by the template's width and
// height, or the node's size setters). Pooled.
#include <string>

#include "tarnelle/externals/gpu/tnGpuSceneNode.h"

namespace zvp::g2d {
class Quad;
}

class tnGpuQuadNode : public tnGpuSceneNode {
    ZV_CLASS(tnGpuQuadNode, tnGpuSceneNode)
public:
    void onCreate();
    void onRelease() {}
    void onRecycle() {}

    zvp::g2d::Quad* quad() const;
    /// All four corners.
    void setColor(uint32_t color) override;
    void vertexColor(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
    void vertexAlpha(double a0, double a1, double a2, double a3);
    /// The quad's own width and height, drawn at scale 1 (sizing by scale could never bring back a
    /// quad made 0 wide).
    tnGpuQuadNode* setQuadSize(double w, double h);
    /// The quad's own size from the element's width and height, then the base placement.
    tnSceneNode* fromTemplateAs(const std::string& id, const std::string& state = "") override;
};
