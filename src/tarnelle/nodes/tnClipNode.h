#pragma once
// A classic timeline clip as a node, painted flat in one colour when a colour is set.
#include <memory>
#include <string>

#include "tarnelle/tnSceneNode.h"

namespace zvp {
class MovieClip;
}

class tnClipNode : public tnSceneNode {
    ZV_CLASS(tnClipNode, tnSceneNode)
public:
    std::shared_ptr<zvp::MovieClip> clip() const;
    /// The clip as an instance, or made from a registered clip type name; it becomes the content.
    tnClipNode* usingClip(std::shared_ptr<zvp::MovieClip> clip);
    tnClipNode* usingClip(const std::string& typeName);
    /// 0xRRGGBB: multipliers 0 and the colour as offsets, the alpha untouched.
    void setColor(uint32_t rgb) override;

protected:
    void _release() override;
};
