/*
 * Gives the node an empty sprite as its content on creation, so other display objects can be
 * parented to it.
 */
#include "tarnelle/nodes/tnTransformNode.h"

#include "platform/display/DisplayObject.h"

ZV_REGISTER(tnTransformNode, "tarnelle.nodes", 0)

void tnTransformNode::bind(zv::Binder<tnTransformNode>& b) { b.ZV_METHOD(tnTransformNode, onCreate); }

void tnTransformNode::onCreate() { setContent(std::make_shared<zvp::Sprite>()); }
