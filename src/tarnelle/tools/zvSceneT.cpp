/*
 * Makes the scene nodes of one element and keeps the table that finds them by id. The create calls
 * for nodes go through createNode, which has the factory build the node under this tool and then
 * passes on its id in setupNode; the table itself is filled and emptied through enterNode and
 * leaveNode. Layers and stage measures come from static calls on tnScene and tnGpuScene, not from
 * state held here. Offset changes and template switches walk the list of created objects and reach
 * the nodes from there.
 */
#include "tarnelle/tools/zvSceneT.h"

#include "platform/display/Stage.h"
#include "zelvane/zvElement.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/tnGpuRoot.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/nodes/tnInputNode.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/nodes/tnSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuClipNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuMotionPathSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuParticleNode.h"
#include "tarnelle/nodes/tnAnimatedSpriteNode.h"
#include "tarnelle/nodes/tnClipNode.h"
#include "tarnelle/nodes/tnTextNode.h"
#include "tarnelle/nodes/tnTextNode2.h"
#include "tarnelle/nodes/tnWireframeNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnScene.h"
#include "tarnelle/tnSceneNode.h"
#include "tarnelle/tnTemplate.h"

// The recyclable mark goes with onRecycle: an instance that may serve again must not carry over
// ids, default parents or offsets.
ZV_REGISTER(zvSceneT, "zelvane.tools", zv::IRecyclable)

namespace {
// Every element gets this tool as its scene tool while the scene layer is part of the program.
[[maybe_unused]] const bool installed = (zvElement::setSceneToolClass(&zvSceneT::staticClass()), true);
// By name the id comes as a string.
tnSceneNode* nodeNamed(const zvSceneT& t, const std::string& id) { return t.node(id); }
}  // namespace

// The values after a name stand in for arguments that a caller by name leaves out, and they repeat
// the defaults in the header: weight 0 for a layer, the empty frame without transform for
// gotoTemplate. Change both places together.
void zvSceneT::bind(zv::Binder<zvSceneT>& b) {
    using T = zvSceneT;
    b.method<&T::onRelease>("onRelease")
        .method<&T::onRecycle>("onRecycle")
        .method<&nodeNamed>("get")
        .method<&T::layer>("layer")
        .method<&T::gpuLayer>("gpuLayer")
        .method<&T::createLayerNode>("createLayerNode", 0.0)
        .method<&T::createGpuLayerNode>("createGpuLayerNode", 0.0)
        .method<&T::createTransformNode>("createTransformNode")
        .method<&T::createGpuTransformNode>("createGpuTransformNode")
        .method<&T::createGpuQuadNode>("createGpuQuadNode")
        .method<&T::createGpuSpriteNode>("createGpuSpriteNode")
        .method<&T::createGpuTextNode>("createGpuTextNode")
        .method<&T::createGpuAnimatedSpriteNode>("createGpuAnimatedSpriteNode")
        .method<&T::createShapeNode>("createShapeNode")
        .method<&T::createInputNode>("createInputNode")
        .method<&T::createNativeTextNode>("createNativeTextNode")
        .method<&T::createSpriteNode>("createSpriteNode")
        .method<&T::createClipNode>("createClipNode")
        .method<&T::createAnimatedSpriteNode>("createAnimatedSpriteNode")
        .method<&T::createTextNode>("createTextNode")
        .method<&T::createTextNode2>("createTextNode2")
        .method<&T::createWireframeNode>("createWireframeNode")
        .method<&T::createGpuClipNode>("createGpuClipNode")
        .method<&T::createGpuParticleNode>("createGpuParticleNode")
        .method<&T::createGpuMotionPathSpriteNode>("createGpuMotionPathSpriteNode")
        .property<&T::nodeOffsetX, &T::setNodeOffsetX>("nodeOffsetX")
        .property<&T::nodeOffsetY, &T::setNodeOffsetY>("nodeOffsetY")
        .method<&T::stageWidth>("stageWidth")
        .method<&T::stageHeight>("stageHeight")
        .method<&T::orientation>("orientation")
        .method<&T::dpi>("dpi")
        .method<&T::gotoTemplate>("gotoTemplate", "", false);
}

// Each overload fills one of the three fields and leaves the other two as they were built, so
// empty() can tell a set parent from an unset one.
zvSceneT::Parent zvSceneT::Parent::of(tnSceneNode* n) {
    Parent p;
    p.node = zv::Value(static_cast<const zvObject*>(n));
    return p;
}
// A null container gives a parent that still counts as empty, because empty() tests the pointer
// itself.
zvSceneT::Parent zvSceneT::Parent::of(std::shared_ptr<zvp::Container> c) {
    Parent p;
    p.classic = std::move(c);
    return p;
}
zvSceneT::Parent zvSceneT::Parent::of(std::shared_ptr<zvp::g2d::Container> c) {
    Parent p;
    p.gpu = std::move(c);
    return p;
}

// An equal value returns early, so hooks run for a real change only. The field is written before
// the hooks, so a node that reads nodeOffsetX in its hook gets the new value. Setting x and then y
// notifies twice: going from (0, 0) to (5, 8), the nodes first see (5, 0).
void zvSceneT::setNodeOffsetX(double v) {
    if (v == offsetX_) return;
    offsetX_ = v;
    offsetsChanged();
}

void zvSceneT::setNodeOffsetY(double v) {
    if (v == offsetY_) return;
    offsetY_ = v;
    offsetsChanged();
}

// Reaches the objects by the hook's name, so no common node class is needed here. The symbol is
// interned on the first call and kept for later ones.
void zvSceneT::offsetsChanged() {
    static const zv::Symbol hook = zv::Symbol::intern("onUpdateOffset");
    // Walks a copy, because a hook may create or release objects, and a change to the list during
    // the walk would break the loop.
    const auto snapshot = _createdObjects;
    for (zvAttachable* a : snapshot)
        if (zvObject* o = a->asAttachedObject()) o->callMethod(hook);
}

// Uses find, so asking for an unknown id gives null and adds no entry.
tnSceneNode* zvSceneT::node(std::string_view id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : it->second;
}

// emplace keeps the first owner of an id. If node A holds "box", entering node B as "box" returns
// false and node("box") still gives A.
bool zvSceneT::enterNode(const std::string& id, tnSceneNode* n) {
    return nodes_.emplace(id, n).second;
}

// The pointer is compared too: a node that was refused because its id was taken may still leave
// under that id, and must not remove the owner's entry.
void zvSceneT::leaveNode(const std::string& id, const tnSceneNode* n) {
    auto it = nodes_.find(id);
    if (it != nodes_.end() && it->second == n) nodes_.erase(it);
}

// Only hands over the id; the table entry is the node's own business through enterNode. The node
// comes back as its base type, which createNode casts to the kind it asked for.
tnSceneNode* zvSceneT::setupNode(tnSceneNode* n, const std::string& nid) {
    n->setNid(nid);
    return n;
}

// Layers belong to the scene and not to this tool, so one made through another element's tool can
// be found here, and onRelease leaves them alone.
tnLayerNode* zvSceneT::layer(const std::string& nid) const { return tnScene::getLayer(nid); }
tnLayerNode* zvSceneT::createLayerNode(const std::string& nid, double weight) { return tnScene::setupLayer(nid, weight); }

// A missing id is logged but does not stop the call: the node is still made and returned, with an
// empty id.
tnTransformNode* zvSceneT::createTransformNode(const std::string& nid) {
    if (nid.empty()) log("[Tarnelle] a transform node needs an id");
    return createNode<tnTransformNode>(nid);
}

tnGpuRoot* zvSceneT::gpuStage() const { return tnGpuScene::root(); }
tnGpuLayerNode* zvSceneT::gpuLayer(const std::string& nid) const { return tnGpuScene::getLayer(nid); }
tnGpuLayerNode* zvSceneT::createGpuLayerNode(const std::string& nid, double weight) {
    return tnGpuScene::setupLayer(nid, weight);
}

// An empty id is logged and the node made all the same, as in createTransformNode.
tnGpuTransformNode* zvSceneT::createGpuTransformNode(const std::string& nid) {
    if (nid.empty()) log("[Tarnelle] a transform node needs an id");
    return createNode<tnGpuTransformNode>(nid);
}

// The plain makers differ only in the type they give to createNode. The result is null when the
// factory yields no object, so callers have to check it.
tnGpuQuadNode* zvSceneT::createGpuQuadNode(const std::string& nid) { return createNode<tnGpuQuadNode>(nid); }
tnGpuSpriteNode* zvSceneT::createGpuSpriteNode(const std::string& nid) { return createNode<tnGpuSpriteNode>(nid); }
tnGpuTextNode* zvSceneT::createGpuTextNode(const std::string& nid) { return createNode<tnGpuTextNode>(nid); }
tnGpuAnimatedSpriteNode* zvSceneT::createGpuAnimatedSpriteNode(const std::string& nid) {
    return createNode<tnGpuAnimatedSpriteNode>(nid);
}
tnShapeNode* zvSceneT::createShapeNode(const std::string& nid) { return createNode<tnShapeNode>(nid); }
tnInputNode* zvSceneT::createInputNode(const std::string& nid) { return createNode<tnInputNode>(nid); }
tnNativeTextNode* zvSceneT::createNativeTextNode(const std::string& nid) { return createNode<tnNativeTextNode>(nid); }
tnSpriteNode* zvSceneT::createSpriteNode(const std::string& nid) { return createNode<tnSpriteNode>(nid); }

zvp::Stage& zvSceneT::stage() const { return tnScene::stage(); }
int32_t zvSceneT::stageWidth() const { return tnScene::stageWidth(); }
int32_t zvSceneT::stageHeight() const { return tnScene::stageHeight(); }
std::string zvSceneT::orientation() const { return tnScene::orientation(); }
int32_t zvSceneT::dpi() const { return tnScene::dpi(); }

void zvSceneT::gotoTemplate(const std::string& frame, bool transform) {
    // Copied for the same reason as in offsetsChanged: a template switch may change the list while
    // it is being walked.
    const auto snapshot = _createdObjects;
    // This is a C++ call and not a hook by name, so the cast picks out the scene nodes. Created
    // objects of another class, or without an attached object, give null and are passed over.
    for (zvAttachable* a : snapshot)
        if (auto* n = dynamic_cast<tnSceneNode*>(a->asAttachedObject())) n->gotoTemplate(frame, transform);
}

// Drops the tool's share in the template and in the containers of both default parents, so a
// released tool does not keep them alive.
void zvSceneT::onRelease() {
    nodes_.clear();  // every node left already when it was released with the tool
    defaultTemplate.reset();
    defaultTransform.clear();
    defaultInputTransform.clear();
}

// The clearing in onRelease may run twice without further effect. The offsets are written straight
// to the fields, since the setters would send onUpdateOffset to the created objects.
void zvSceneT::onRecycle() {
    onRelease();
    offsetX_ = offsetY_ = 0;
}

// ---- further node kinds

tnClipNode* zvSceneT::createClipNode(const std::string& nid) { return createNode<tnClipNode>(nid); }
tnAnimatedSpriteNode* zvSceneT::createAnimatedSpriteNode(const std::string& nid) {
    return createNode<tnAnimatedSpriteNode>(nid);
}
tnTextNode* zvSceneT::createTextNode(const std::string& nid) { return createNode<tnTextNode>(nid); }
tnTextNode2* zvSceneT::createTextNode2(const std::string& nid) { return createNode<tnTextNode2>(nid); }
tnWireframeNode* zvSceneT::createWireframeNode(const std::string& nid) { return createNode<tnWireframeNode>(nid); }
tnGpuClipNode* zvSceneT::createGpuClipNode(const std::string& nid) { return createNode<tnGpuClipNode>(nid); }
tnGpuParticleNode* zvSceneT::createGpuParticleNode(const std::string& nid) { return createNode<tnGpuParticleNode>(nid); }
tnGpuMotionPathSpriteNode* zvSceneT::createGpuMotionPathSpriteNode(const std::string& nid) {
    return createNode<tnGpuMotionPathSpriteNode>(nid);
}
