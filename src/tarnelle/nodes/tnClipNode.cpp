/*
 * Holds a timeline clip as the node's content, given as an instance or made from a type name,
 * paints it flat through its colour transform, and stops it on release.
 */
#include "tarnelle/nodes/tnClipNode.h"

#include "platform/display/MovieClip.h"

ZV_REGISTER(tnClipNode, "tarnelle.nodes", 0)

void tnClipNode::bind(zv::Binder<tnClipNode>& b) {
    b.method<static_cast<tnClipNode* (tnClipNode::*)(const std::string&)>(&tnClipNode::usingClip)>("usingClip");
    b.method<static_cast<void (tnClipNode::*)(uint32_t)>(&tnClipNode::setColor)>("setColor");
}

std::shared_ptr<zvp::MovieClip> tnClipNode::clip() const { return std::dynamic_pointer_cast<zvp::MovieClip>(content()); }

tnClipNode* tnClipNode::usingClip(std::shared_ptr<zvp::MovieClip> c) {
    if (c) setContent(std::move(c));
    return this;
}

tnClipNode* tnClipNode::usingClip(const std::string& typeName) {
    auto c = zvp::MovieClip::createType(typeName);
    // An unknown type is logged and the null is passed on; the other overload then keeps the old
    // content and still returns the node for chaining.
    if (!c) log("[Tarnelle] no clip type", typeName);
    return usingClip(std::move(c));
}

void tnClipNode::setColor(uint32_t rgb) {
    auto c = clip();
    if (!c) return;
    zvp::ColorTransform& t = c->colorTransform;
    t.redMultiplier = t.greenMultiplier = t.blueMultiplier = 0;
    // Each byte of the colour becomes one offset: 0xFF8000 gives 255, 128 and 0.
    t.redOffset = static_cast<float>((rgb >> 16) & 0xFF);
    t.greenOffset = static_cast<float>((rgb >> 8) & 0xFF);
    t.blueOffset = static_cast<float>(rgb & 0xFF);
}

void tnClipNode::_release() {
    if (auto c = clip()) c->stopAll();
    tnSceneNode::_release();
}
