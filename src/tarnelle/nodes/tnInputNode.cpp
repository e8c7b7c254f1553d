/*
 * Lays a rectangle over another node and registers it with the owning element's mouse or touch
 * tool under that node's id. usingNode chooses the kind of input from global flags, while the
 * three other calls name it outright; all of them end in bindTo. The forwarder obtained there is
 * kept, because _release has to free it together with the name it occupies.
 */
#include "tarnelle/nodes/tnInputNode.h"

#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/helpers/zvTouchable.h"
#include "zelvane/tools/zvMouseT.h"
#include "zelvane/tools/zvTouchT.h"

ZV_REGISTER(tnInputNode, "tarnelle.nodes", 0)

void tnInputNode::bind(zv::Binder<tnInputNode>& b) {
    using I = tnInputNode;
    b.method<&I::usingNode>("usingNode", 0.0, false)
        .method<&I::asClickable>("asClickable", 0.0)
        .method<&I::asDragDroppable>("asDragDroppable", 0.0)
        .method<&I::asTouchable>("asTouchable", 0.0);
}

tnInputNode* tnInputNode::usingNode(tnSceneNode* node, double alpha, bool dragDroppable) {
    // Zero means the alpha saved by an earlier usingNode: after a call with 0.3, a call without
    // alpha draws at 0.3 again. The direct calls neither read nor save it.
    if (alpha == 0) alpha = alpha_;
    alpha_ = alpha;
    // Mouse input wins when both flags are set. With neither, no rectangle is drawn, but the alpha
    // is still saved.
    if (zv::Globals::get("MOUSE_INPUT").toBool()) return dragDroppable ? asDragDroppable(node, alpha) : asClickable(node, alpha);
    if (zv::Globals::get("TOUCH_INPUT").toBool()) return asTouchable(node, alpha);
    return this;
}

tnInputNode* tnInputNode::asClickable(tnSceneNode* node, double alpha) { return bindTo(node, alpha, Kind::Click); }
tnInputNode* tnInputNode::asDragDroppable(tnSceneNode* node, double alpha) { return bindTo(node, alpha, Kind::Drag); }
tnInputNode* tnInputNode::asTouchable(tnSceneNode* node, double alpha) { return bindTo(node, alpha, Kind::Touch); }

tnInputNode* tnInputNode::bindTo(tnSceneNode* node, double alpha, Kind kind) {
    if (!node || !graphics()) return this;
    clear();
    // Size and, further down, position are copied at this moment; nothing here follows the node if
    // it moves or grows later.
    asRect(node->width(), node->height(), 0xFFFFFF, alpha);
    zvSceneT* t = tool();
    zvElement* el = t ? t->element() : nullptr;
    const std::string& id = node->nid();
    if (el && content()) {
        // The first target of a name stays; a second binding registers nothing.
        if (kind == Kind::Touch) {
            zvTouchT* touch = el->touch();
            if (touch && !touch->get(id)) {
                zvTouchable* f = touch->add(content(), id);
                f->raw();
                forwarder_ = zv::Value(static_cast<const zvObject*>(f));
            }
        } else {
            zvMouseT* mouse = el->mouse();
            if (mouse && !mouse->get(id)) {
                zvClickable* f = mouse->add(content(), id);
                // A click target gets click and hover, a drag target the raw events and moves.
                if (kind == Kind::Click) f->click()->hover(true);
                else f->raw()->move();
                forwarder_ = zv::Value(static_cast<const zvObject*>(f));
            }
        }
    }
    setX(node->x());
    setY(node->y());
    return this;
}

tnSceneNode* tnInputNode::attach() {
    zvSceneT* t = tool();
    // A default input transform takes the place of the ordinary parent; without one the base class
    // decides.
    if (t && !t->defaultInputTransform.empty()) return attachToParent(t->defaultInputTransform);
    return tnSceneNode::attach();
}

void tnInputNode::_release() {
    alpha_ = 0;
    // The forwarder would otherwise keep the name taken and call the element for a rectangle
    // that is gone.
    if (zvObject* f = forwarder_.asObject()) f->release();
    forwarder_ = zv::Value();
    tnShapeNode::_release();
}
