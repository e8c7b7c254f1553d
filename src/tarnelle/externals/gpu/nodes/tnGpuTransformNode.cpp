/*
 * Gives the node an empty container as its GPU content on creation, ready to hold the content of
 * other nodes.
 */
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"

#include "platform/gpu2d/Display.h"

ZV_REGISTER(tnGpuTransformNode, "tarnelle.externals.gpu.nodes", 0)

void tnGpuTransformNode::bind(zv::Binder<tnGpuTransformNode>& b) { b.ZV_METHOD(tnGpuTransformNode, onCreate); }

void tnGpuTransformNode::onCreate() { setGpuContent(std::make_shared<zvp::g2d::Container>()); }
