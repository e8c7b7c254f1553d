/*
 * Registers the recording owner and makes its callbacks callable by name.
 */
#include "GpuNodesFixture.h"

ZV_REGISTER(NodeOwner, "", 0)
void NodeOwner::bind(zv::Binder<NodeOwner>& b) {
    b.ZV_METHOD(NodeOwner, onAnimationLoop).ZV_METHOD(NodeOwner, onAnimationEnd).ZV_METHOD(NodeOwner, onParticleEffectEnd);
}
