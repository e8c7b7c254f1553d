/*
 * Makes a clip the node's content and keeps the animation clock in step with it: a clip joins the
 * clock once it is in place and leaves it before it is replaced or the node is released. The
 * overload taking a name creates the clip and hands it to the pointer overload, which does the
 * swap.
 */
#include "tarnelle/externals/gpu/nodes/tnGpuClipNode.h"

#include "platform/gpu2d/Clip.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"

ZV_REGISTER(tnGpuClipNode, "tarnelle.externals.gpu.nodes", 0)

void tnGpuClipNode::bind(zv::Binder<tnGpuClipNode>& b) {
    b.method<static_cast<tnGpuClipNode* (tnGpuClipNode::*)(const std::string&)>(&tnGpuClipNode::usingClip)>("usingClip");
    b.method<static_cast<void (tnGpuClipNode::*)(uint32_t)>(&tnGpuClipNode::setColor)>("setColor");
}

std::shared_ptr<zvp::g2d::Clip> tnGpuClipNode::clip() const { return std::dynamic_pointer_cast<zvp::g2d::Clip>(gpu_); }

tnGpuClipNode* tnGpuClipNode::usingClip(std::shared_ptr<zvp::g2d::Clip> c) {
    // Null or the clip already held changes nothing, so the same clip is not added to the clock
    // again.
    if (!c || c == clip()) return this;
    // A second clip takes the first one's place in the tree.
    zvp::g2d::Container* parent = nullptr;
    size_t index = 0;
    if (auto old = clip()) {
        if (zvp::g2d::AnimationClock* clock = tnGpuScene::animationClock()) clock->remove(old.get());
        parent = old->parent();
        // The slot has to be read before the old content is disposed of.
        if (parent) index = parent->indexOf(old.get());
        disposeContent();
    }
    setGpuContent(c);
    if (parent) parent->addChildAt(c, index);
    refresh();
    if (zvp::g2d::AnimationClock* clock = tnGpuScene::animationClock()) clock->add(c);
    return this;
}

tnGpuClipNode* tnGpuClipNode::usingClip(const std::string& typeName) {
    auto c = zvp::g2d::Clip::createType(typeName);
    if (!c) log("[Tarnelle] no GPU clip type", typeName);
    return usingClip(std::move(c));
}

void tnGpuClipNode::setColor(uint32_t rgb) {
    if (auto c = clip()) c->color = rgb & 0xFFFFFF;
}

void tnGpuClipNode::_release() {
    // clip() reads gpu_, so the clock entry goes before the base class releases.
    if (auto c = clip())
        if (zvp::g2d::AnimationClock* clock = tnGpuScene::animationClock()) clock->remove(c.get());
    tnGpuSceneNode::_release();
}
