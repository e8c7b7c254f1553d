#pragma once
// A GPU clip as a node: it plays on the framework's animation clock, and its colour tints the
// clip's pictures.
#include <memory>
#include <string>

#include "tarnelle/externals/gpu/tnGpuSceneNode.h"

namespace zvp::g2d {
class Clip;
}

class tnGpuClipNode : public tnGpuSceneNode {
    ZV_CLASS(tnGpuClipNode, tnGpuSceneNode)
public:
    std::shared_ptr<zvp::g2d::Clip> clip() const;
    /// The clip as an instance, or made from a registered clip kind's name; it becomes the content
    /// and joins the animation clock.
    tnGpuClipNode* usingClip(std::shared_ptr<zvp::g2d::Clip> clip);
    tnGpuClipNode* usingClip(const std::string& typeName);
    /// 0xRRGGBB: the clip's own colour, which tints its texture.
    void setColor(uint32_t rgb) override;

protected:
    void _release() override;
};
