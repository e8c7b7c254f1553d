/*
 * Keeps a node's position, scale and centring in its own fields and pushes them into one wrapped
 * display object, adding the tool's offsets on the way. The tool, reached through creator(), also
 * registers the node's id and supplies the default parent and the template. Changes of size end in
 * refresh(), because the place of a centred node depends on its width and height. The attach calls
 * turn a layer name, a node or a tool default into a container and meet in attachTo(). Release and
 * recycling both leave the tool first, then detach and drop the content.
 */
#include "tarnelle/tnSceneNode.h"

#include "platform/display/DisplayObject.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/tnScene.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvFactory.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(tnSceneNode, "tarnelle", 0)

namespace {
// "attach" with no parent (or null) goes to the node's own layer.
tnSceneNode* attachOrToLayer(tnSceneNode& n, const zv::Value& parent) { return parent.isNothing() ? n.attach() : n.attach(parent); }
}  // namespace

void tnSceneNode::bind(zv::Binder<tnSceneNode>& b) {
    using N = tnSceneNode;
    // "color" is bound without a getter, so it can be written but not read. "attach" goes through
    // the free function above, which picks between the overloads and accepts a missing parent.
    b.property<&N::nid, &N::setNid>("nid")
        .property<&N::x, &N::setX>("x")
        .property<&N::y, &N::setY>("y")
        .method<&N::center>("center")
        .method<&N::uncenter>("uncenter")
        .method<&N::onUpdateOffset>("onUpdateOffset")
        .method<&N::refresh>("refresh")
        .property<&N::scaleX, &N::setScaleX>("scaleX")
        .property<&N::scaleY, &N::setScaleY>("scaleY")
        .method<&N::setScale>("scale", 1.0)
        .property<&N::width, &N::setWidth>("width")
        .property<&N::height, &N::setHeight>("height")
        .property<&N::rotation, &N::setRotation>("rotation")
        .property<&N::visible, &N::setVisible>("visible")
        .property<&N::alpha, &N::setAlpha>("alpha")
        .property<nullptr, &N::setColor>("color")
        .method<&N::toTop>("toTop")
        .method<&attachOrToLayer>("attach")
        .method<&N::detach>("detach")
        .method<&N::gotoTemplate>("gotoTemplate", "", false)
        .method<&N::fromTemplateAs>("fromTemplateAs", "")
        .method<&N::fromTemplate>("fromTemplate", "")
        .method<&N::templateValue>("template", "")
        .method<&N::autoInput>("autoInput", 0.0)
        .method<&N::autoDragDropInput>("autoDragDropInput", 0.0);
}

zvSceneT* tnSceneNode::tool() const { return zv::objectAs<zvSceneT>(creator()); }

double tnSceneNode::offsetX() const {
    zvSceneT* t = tool();
    return t ? t->nodeOffsetX() : 0;
}
double tnSceneNode::offsetY() const {
    zvSceneT* t = tool();
    return t ? t->nodeOffsetY() : 0;
}

// An empty id falls back to the content's name, then to "node_" plus the uid, so uid 42 without a
// name gives "node_42".
void tnSceneNode::setNid(const std::string& id) {
    std::string v = id;
    if (v.empty()) {
        const std::string n = contentName();
        v = n.empty() ? "node_" + zv::numberToString(uid()) : n;
    }
    zvSceneT* t = tool();
    // The old id is given up before the new one is entered, or the tool would still know the node
    // by both. On the first call nid_ is empty and there is nothing to leave.
    if (t && !nid_.empty()) t->leaveNode(nid_, this);
    nid_ = v;
    // A refused id is only logged; the node still carries it in nid_.
    if (t && !t->enterNode(nid_, this)) log("duplicate scene node id:", nid_);
}

// Only the pointer changes here. The stored position reaches the new content at the next setX(),
// setY() or refresh(), the stored scale at the next scale setter.
void tnSceneNode::setContent(std::shared_ptr<zvp::DisplayObject> c) { content_ = std::move(c); }
bool tnSceneNode::hasContent() const { return content_ != nullptr; }
std::string tnSceneNode::contentName() const { return content_ ? content_->name : std::string(); }
zvp::Container* tnSceneNode::parent() const { return content_ ? content_->parent() : nullptr; }

tnSceneNode* tnSceneNode::setX(double v) {
    x_ = v;
    // x_ stays free of offset and centring, so repeated refreshes do not drift. With x 100, offset
    // 20 and a centred content 50 wide, the content lands at 100 + 20 - 25 = 95.
    if (content_) content_->x = static_cast<float>(x_ + offsetX() - (centered_ ? content_->width() * 0.5 : 0));
    return this;
}

tnSceneNode* tnSceneNode::setY(double v) {
    y_ = v;
    if (content_) content_->y = static_cast<float>(y_ + offsetY() - (centered_ ? content_->height() * 0.5 : 0));
    return this;
}

tnSceneNode* tnSceneNode::center() {
    centered_ = true;
    refresh();
    return this;
}

tnSceneNode* tnSceneNode::uncenter() {
    centered_ = false;
    refresh();
    return this;
}

// Runs the setters again with the stored values, which picks up a changed tool offset, content
// size or centring.
void tnSceneNode::refresh() {
    setX(x_);
    setY(y_);
}

tnSceneNode* tnSceneNode::setScale(double s) {
    setScaleX(s);
    setScaleY(s);
    return this;
}

tnSceneNode* tnSceneNode::setScaleX(double v) {
    scaleX_ = v;
    // The scale must reach the content before refresh(), which reads the content's scaled width
    // and height when centring.
    applyContentScale();
    refresh();
    return this;
}

tnSceneNode* tnSceneNode::setScaleY(double v) {
    scaleY_ = v;
    applyContentScale();
    refresh();
    return this;
}

void tnSceneNode::applyContentScale() {
    if (!content_) return;
    content_->scaleX = static_cast<float>(scaleX_);
    content_->scaleY = static_cast<float>(scaleY_);
}

// Takes the content's scale back into the node after a resize, which changes the scale behind the
// node's back. Without it the next scale setter would write the stale value of the other axis and
// undo the resize.
void tnSceneNode::readContentScale() {
    if (!content_) return;
    scaleX_ = content_->scaleX;
    scaleY_ = content_->scaleY;
}

double tnSceneNode::width() const { return content_ ? content_->width() : 0; }
double tnSceneNode::height() const { return content_ ? content_->height() : 0; }

// Sets one axis per call; the argument for the other axis is ignored, hence the zeros passed by
// setWidth() and setHeight().
void tnSceneNode::resizeContent(double w, double h, bool horizontal) {
    if (!content_) return;
    if (horizontal) content_->setWidth(static_cast<float>(w));
    else content_->setHeight(static_cast<float>(h));
}

tnSceneNode* tnSceneNode::setWidth(double w) {
    resizeContent(w, 0, true);
    readContentScale();
    refresh();
    return this;
}

tnSceneNode* tnSceneNode::setHeight(double h) {
    resizeContent(0, h, false);
    readContentScale();
    refresh();
    return this;
}

double tnSceneNode::rotation() const { return content_ ? content_->rotation : 0; }
// Rotation, visibility and alpha live only in the content. Set without one, they are lost, whereas
// position and scale are remembered by the node.
void tnSceneNode::setRotation(double r) {
    if (content_) content_->rotation = static_cast<float>(r);
}
bool tnSceneNode::visible() const { return content_ && content_->visible; }
void tnSceneNode::setVisible(bool v) {
    if (content_) content_->visible = v;
}
double tnSceneNode::alpha() const { return content_ ? content_->alpha : 0; }
void tnSceneNode::setAlpha(double a) {
    if (content_) content_->alpha = static_cast<float>(a);
}

tnSceneNode* tnSceneNode::toTop() {
    // Adding the content again to the parent it already has moves it to the end of the child list,
    // which is drawn last.
    if (content_ && content_->parent()) content_->parent()->addChild(content_);
    return this;
}

namespace {
/// The display object as a container, asked of its kind instead of the language's cast.
zvp::Container* asContainer(zvp::DisplayObject* o) {
    return o && o->isContainer() ? static_cast<zvp::Container*>(o) : nullptr;
}
}  // namespace

// Gives null for an unknown layer, for a node without content and for content that cannot hold
// children; attach() then logs and leaves the node where it was.
zvp::Container* tnSceneNode::classicParent(const zv::Value& p) const {
    if (p.isText()) {
        tnLayerNode* l = tnScene::getLayer(p.text());
        return l ? asContainer(l->content().get()) : nullptr;
    }
    if (auto* n = p.as<tnSceneNode>()) return asContainer(n->content().get());
    return nullptr;
}

void tnSceneNode::logUnresolved(const zv::Value& p) const {
    zv::log("[Tarnelle] attach: no parent for", nid_, "from", p);
}

tnSceneNode* tnSceneNode::attach() {
    zvSceneT* t = tool();
    if (!t) {
        logUnresolved(zv::Value());
        return this;
    }
    return attachToParent(t->defaultTransform);
}

tnSceneNode* tnSceneNode::attachToParent(const zvSceneT::Parent& p) {
    if (p.classic) return attachTo(*p.classic);
    // The check for a real object matters: attach() sends a null value back to the tool's default,
    // which would lead here again without end.
    if (p.node.asObject()) return attach(p.node);
    logUnresolved(p.gpu ? zv::Value("a GPU container") : zv::Value());
    return this;
}

tnSceneNode* tnSceneNode::attach(const zv::Value& p) {
    if (p.isNothing()) return attach();
    if (zvp::Container* c = classicParent(p)) return attachTo(*c);
    logUnresolved(p);
    return this;
}

tnSceneNode* tnSceneNode::attachTo(zvp::Container& c) {
    // A container cannot become its own child, so attaching a node to its own content does
    // nothing.
    if (content_ && content_.get() != &c) c.addChild(content_);
    return this;
}

void tnSceneNode::detachContent() {
    if (content_) content_->removeFromParent();
}

void tnSceneNode::dropContent() { content_.reset(); }

// The node still owns its content afterwards, so a later attach can show it again.
tnSceneNode* tnSceneNode::detach() {
    detachContent();
    return this;
}

// Moves the node to its own element for the state, and resizes it only when transform is set.
// Without a tool, a template or a matching element it returns quietly and changes nothing.
tnSceneNode* tnSceneNode::gotoTemplate(const std::string& state, bool transform) {
    zvSceneT* t = tool();
    if (!t || !t->defaultTemplate) return this;
    const tnTemplate& tpl = *t->defaultTemplate;
    const std::string key = tpl.key(nid_, state);
    if (!tpl.has(key)) return this;
    // A missing x or y reads as 0, so an element without them puts the node at the origin plus the
    // tool's offset.
    setX(tpl.number(key, "x"));
    setY(tpl.number(key, "y"));
    // A size the element does not give would squash the node to nothing for good (its scale would
    // stay 0), so only given sizes apply.
    if (transform && tpl.hasAttr(key, "width")) setWidth(tpl.number(key, "width"));
    if (transform && tpl.hasAttr(key, "height")) setHeight(tpl.number(key, "height"));
    // The input made by makeInput() is found by its "i" prefix, "iplay" for node "play". It is
    // handed this node again only now, once position and size are final.
    if (tnSceneNode* input = t->node("i" + nid_)) {
        static const zv::Symbol usingNode = zv::Symbol::intern("usingNode");
        input->call(usingNode, this, 0.0);
    }
    return this;
}

// Places the node at the element of any id without taking that id over, and applies no size.
// Unlike gotoTemplate() it logs what is missing and also attaches the node.
tnSceneNode* tnSceneNode::fromTemplateAs(const std::string& id, const std::string& state) {
    zvSceneT* t = tool();
    if (!t || !t->defaultTemplate) {
        log("[Tarnelle] no template to place", id);
        return this;
    }
    const tnTemplate& tpl = *t->defaultTemplate;
    const std::string key = tpl.key(id, state);
    if (!tpl.has(key)) {
        log("[Tarnelle] template has no element", key);
        return this;
    }
    setX(tpl.number(key, "x"));
    setY(tpl.number(key, "y"));
    // The default transform even for kinds whose attach() prefers another default parent.
    if (!t->defaultTransform.empty()) attachToParent(t->defaultTransform);
    return this;
}

std::string tnSceneNode::templateValue(const std::string& aid, const std::string& state) const {
    zvSceneT* t = tool();
    if (!t || !t->defaultTemplate) return "";
    const std::string key = t->defaultTemplate->key(nid_, state);
    return aid.empty() ? t->defaultTemplate->elementText(key) : t->defaultTemplate->attr(key, aid);
}

// Null comes back when there is no tool, the input kind is not registered or the created object is
// not a scene node, so callers must check the result.
zvObject* tnSceneNode::makeInput(double alpha, bool drag) {
    zvSceneT* t = tool();
    if (!t) return nullptr;
    // The input kind comes with the classic node kinds; it is found by name so that this base
    // does not depend on it.
    const zv::ClassInfo* kind = zvFactory::STYPE("tarnelle.nodes::tnInputNode");
    if (!kind) return nullptr;
    auto* input = dynamic_cast<tnSceneNode*>(zvFactory::create(kind, t));
    if (!input) return nullptr;
    // This name is what gotoTemplate() looks up later; changing the prefix in one place breaks the
    // link between node and input.
    input->setNid("i" + nid_);
    static const zv::Symbol usingNode = zv::Symbol::intern("usingNode");
    input->call(usingNode, this, alpha, drag);
    // With no default input transform the input is returned unattached, and the caller has to
    // place it.
    if (!t->defaultInputTransform.empty()) input->attachToParent(t->defaultInputTransform);
    return input;
}

zvObject* tnSceneNode::autoInput(double alpha) { return makeInput(alpha, false); }
zvObject* tnSceneNode::autoDragDropInput(double alpha) { return makeInput(alpha, true); }

// Gives up the id and puts the fields back to their initial values, so a reused node does not
// inherit the old placement. It writes the fields directly, leaving the content untouched.
void tnSceneNode::leaveTool() {
    if (zvSceneT* t = tool(); t && !nid_.empty()) t->leaveNode(nid_, this);
    nid_.clear();
    x_ = y_ = 0;
    scaleX_ = scaleY_ = 1;
    centered_ = false;
}

// leaveTool() comes first because it needs creator() and nid_ to find the registration. The
// content is detached before it is dropped, since afterwards there would be no pointer left to
// remove from the parent.
void tnSceneNode::_release() {
    leaveTool();
    zvElement::_release();
    detachContent();
    dropContent();
}

// Keeps the same order as _release(); a step added to one is likely needed in the other.
void tnSceneNode::_recycle() {
    leaveTool();
    zvElement::_recycle();
    detachContent();
    dropContent();
}
