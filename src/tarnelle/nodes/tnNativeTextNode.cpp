/*
 * Pairs a shape node, which supplies place and size, with a native text field kept over it.
 * usingText creates the field and comes first, since settings and listeners reach only a field
 * that exists. Moving, attaching, detaching and refreshing all end in refreshNativeTextRect, which
 * puts the field on or off the stage, stacks its view and works out its box and font size in stage
 * pixels. The created nodes are kept in one shared table, so that refreshAll can realign them
 * together.
 */
#include "tarnelle/nodes/tnNativeTextNode.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/display/Stage.h"
#include "tarnelle/tnScene.h"
#include "tarnelle/tnTemplate.h"

ZV_REGISTER(tnNativeTextNode, "tarnelle.nodes", 0)

double tnNativeTextNode::brokenOffset = 0;

namespace {
// Checked handles: a node freed without its release hook is never reached.
std::map<const tnNativeTextNode*, zv::Value>& live() {
    // Built on the first call, so it exists for whoever asks, whatever the order of static
    // initialisation.
    static std::map<const tnNativeTextNode*, zv::Value> nodes;
    return nodes;
}
// Evaluated during static initialisation only for its side effect: the scene gets a reset hook
// that zeroes the shared offset and forgets the nodes.
const bool registered = [] {
    tnScene::addReset([] {
        tnNativeTextNode::brokenOffset = 0;
        live().clear();
    });
    return true;
}();
zv::Value self(tnNativeTextNode* n) { return zv::Value(static_cast<const zvObject*>(n)); }
const char* eventName(zvp::NativeTextEventType t) {
    using T = zvp::NativeTextEventType;
    switch (t) {
        case T::Change: return "change";
        case T::FocusIn: return "focusIn";
        case T::FocusOut: return "focusOut";
        case T::KeyDown: return "keyDown";
        case T::KeyboardDeactivate: return "softKeyboardDeactivate";
    }
    return "";
}
}  // namespace

void tnNativeTextNode::bind(zv::Binder<tnNativeTextNode>& b) {
    using N = tnNativeTextNode;
    b.ZV_METHOD(tnNativeTextNode, onCreate)
        .ZV_METHOD(tnNativeTextNode, onRelease)
        .method<&N::usingText>("usingText")
        .property<&tnNativeTextNode::text, &tnNativeTextNode::setText>("text")
        .property<&tnNativeTextNode::size, &tnNativeTextNode::setSize>("size")
        .method<&tnNativeTextNode::enableInput>("enableInput")
        .method<&tnNativeTextNode::disableInput>("disableInput")
        .method<&N::restrict>("restrict")
        .method<&N::restrictRange>("restrictRange")
        .method<&tnNativeTextNode::onlyNumbers>("onlyNumbers")
        .method<&tnNativeTextNode::onlyLetters>("onlyLetters")
        .method<&tnNativeTextNode::autoCorrect>("autoCorrect")
        .method<&N::maxChars>("maxChars")
        .method<&tnNativeTextNode::change>("change")
        .method<&tnNativeTextNode::focusIn>("focusIn")
        .method<&tnNativeTextNode::focusOut>("focusOut")
        .method<&tnNativeTextNode::deactivate>("deactivate")
        .method<&tnNativeTextNode::refreshNativeTextRect>("refreshNativeTextRect");
}

void tnNativeTextNode::refreshAll() {
    // The walk goes over a copy, because a node created or released meanwhile would change the
    // table under the iterator. A handle whose node is gone gives null and is skipped.
    const auto snapshot = live();
    for (const auto& [key, handle] : snapshot)
        if (auto* n = handle.as<tnNativeTextNode>()) n->refreshNativeTextRect();
}

void tnNativeTextNode::onCreate() {
    tnShapeNode::onCreate();
    live()[this] = zv::Value(static_cast<const zvObject*>(this));
}

void tnNativeTextNode::onRelease() {
    live().erase(this);
    // The field leaves the stage before this reference to it is dropped.
    if (field_) field_->setStage(nullptr);
    field_.reset();
    fontSize_ = 0;
    sizeScale_ = 1;
    // These flags say which listeners have been added. They go with the field, so the callbacks
    // can be asked for again after a release.
    changeOn_ = focusInOn_ = focusOutOn_ = deactivateOn_ = false;
}

bool tnNativeTextNode::setOption(const std::string& name, const zv::Value& v) {
    // The field must exist here; usingText creates it before passing on any option. A false result
    // means the name is unknown, which the caller logs.
    zvp::NativeTextField& f = *field_;
    if (name == "fontFamily") f.fontFamily = v.toString();
    else if (name == "fontSize") f.fontSize = v.toNumber();
    else if (name == "color") f.color = v.toUInt();
    else if (name == "editable") f.editable = v.toBool();
    else if (name == "textAlign") f.textAlign = v.toString();
    else if (name == "autoCorrect") f.autoCorrect = v.toBool();
    else if (name == "maxChars") f.maxChars = static_cast<int>(v.toNumber());
    else if (name == "restrict") f.restrict = v.isNothing() ? std::string() : v.toString();
    else if (name == "softKeyboardType") f.softKeyboardType = v.toString();
    else if (name == "displayAsPassword") f.displayAsPassword = v.toBool();
    else if (name == "visible") f.visible = v.toBool();
    else if (name == "text") f.setText(v.toString());
    else return false;
    return true;
}

tnNativeTextNode* tnNativeTextNode::usingText(const std::string& t, const zv::Value& options) {
    const zv::Record o = options.asRecord();
    // Read ahead of the other options because the field takes it only in its constructor. Options
    // that are not a record count as single-line with no settings.
    const bool multiline = o && o.get("multiline").toBool();
    if (field_) field_->setStage(nullptr);
    field_ = std::make_shared<zvp::NativeTextField>(multiline);
    // Zero means not known yet, so size() will take the value from the new field.
    fontSize_ = 0;
    if (o)
        for (const auto& [key, value] : o.entries()) {
            if (key == "multiline") continue;
            // The short keys are aliases: "font" sets fontFamily and "size" sets fontSize.
            const std::string name = key == "font" ? "fontFamily" : key == "size" ? "fontSize" : key;
            if (!setOption(name, value)) log("[Tarnelle] the native text node has no such setting:", key);
        }
    // Comes after the options, so t replaces a "text" option, and the measuring it sets off
    // already finds the font size from the options.
    setText(t);
    return this;
}

std::string tnNativeTextNode::text() const { return field_ ? field_->text : std::string(); }

tnNativeTextNode* tnNativeTextNode::setText(const std::string& t) {
    if (field_) field_->setText(t);
    refreshNativeTextRect();
    return this;
}

double tnNativeTextNode::size() {
    // fontSize_ is in the node's own units, while the field holds the scaled size. The field may
    // therefore be asked only before refreshNativeTextRect writes the scaled value into it.
    if (fontSize_ == 0 && field_) fontSize_ = field_->fontSize;
    return fontSize_;
}

tnNativeTextNode* tnNativeTextNode::setSize(double s) {
    fontSize_ = s;
    // With a scale of 2, a size of 24 puts 48 into the field, and size() still answers 24.
    if (field_) field_->fontSize = s * sizeScale_;
    return this;
}

void tnNativeTextNode::setColor(uint32_t c) {
    if (field_) field_->color = c;
}

tnNativeTextNode* tnNativeTextNode::enableInput() {
    if (field_) field_->editable = true;
    return this;
}

tnNativeTextNode* tnNativeTextNode::disableInput() {
    if (field_) field_->editable = false;
    return this;
}

tnNativeTextNode* tnNativeTextNode::restrict(const std::string& s) {
    if (field_) field_->restrict = s;
    return this;
}

tnNativeTextNode* tnNativeTextNode::restrictRange(const std::string& start, const std::string& end) {
    // The pair "a" and "f" becomes the range "a-f".
    return restrict(start + "-" + end);
}

tnNativeTextNode* tnNativeTextNode::onlyNumbers() {
    restrict("0-9");
    // The restriction limits what is accepted; this also asks for a soft keyboard that suits it.
    if (field_) field_->softKeyboardType = "number";
    return this;
}

tnNativeTextNode* tnNativeTextNode::onlyLetters() { return restrict("A-Z"); }

tnNativeTextNode* tnNativeTextNode::autoCorrect() {
    if (field_) field_->autoCorrect = true;
    return this;
}

tnNativeTextNode* tnNativeTextNode::maxChars(int32_t max) {
    if (field_) field_->maxChars = max;
    return this;
}

void tnNativeTextNode::forward(zvp::NativeTextEventType type, const char* callback, bool& once) {
    // The flag belongs to one event type, so a repeated call adds no second listener. Without a
    // field it stays clear, and a call after usingText can still register.
    if (!field_ || once) return;
    once = true;
    const zv::Symbol cb = zv::Symbol::intern(callback);
    zv::Value handle = self(this);
    // The listener keeps a checked handle instead of this, so an event arriving after the node is
    // gone finds null and ends there.
    field_->addListener(type, [handle, cb, type](const zvp::NativeTextEvent& e) {
        auto* n = handle.as<tnNativeTextNode>();
        zvSceneT* t = n ? n->tool() : nullptr;
        zvElement* el = t ? t->element() : nullptr;
        // An element that does not publish the callback is left alone; otherwise it gets the node
        // and a record with the event's name and character code.
        if (!el || !el->publishes(cb)) return;
        el->call(cb, static_cast<zvObject*>(n),
                 zv::Record{{"type", eventName(type)}, {"charCode", static_cast<uint32_t>(e.charCode)}});
    });
}

void tnNativeTextNode::change() { forward(zvp::NativeTextEventType::Change, "onChange", changeOn_); }
void tnNativeTextNode::focusIn() { forward(zvp::NativeTextEventType::FocusIn, "onFocusIn", focusInOn_); }
void tnNativeTextNode::focusOut() { forward(zvp::NativeTextEventType::FocusOut, "onFocusOut", focusOutOn_); }
void tnNativeTextNode::deactivate() {
    forward(zvp::NativeTextEventType::KeyboardDeactivate, "onKeyboardDeactivate", deactivateOn_);
}

tnSceneNode* tnNativeTextNode::setX(double v) {
    tnShapeNode::setX(v);
    refreshNativeTextRect();
    return this;
}

tnSceneNode* tnNativeTextNode::setY(double v) {
    tnShapeNode::setY(v);
    refreshNativeTextRect();
    return this;
}

void tnNativeTextNode::refresh() {
    // refresh sets x and y; the rectangle is measured once at the end.
    refreshing_ = true;
    tnShapeNode::refresh();
    refreshing_ = false;
    refreshNativeTextRect();
}

tnSceneNode* tnNativeTextNode::attach() {
    tnShapeNode::attach();
    // The parent decides whether the field is on the stage and where its view stacks, so this and
    // the other attach and detach calls measure after the base call, not before it.
    refreshNativeTextRect();
    return this;
}

tnSceneNode* tnNativeTextNode::attachToParent(const zvSceneT::Parent& p) {
    tnShapeNode::attachToParent(p);
    refreshNativeTextRect();
    return this;
}

tnSceneNode* tnNativeTextNode::attach(const zv::Value& p) {
    tnShapeNode::attach(p);
    refreshNativeTextRect();
    return this;
}

// The field's drawing stands right above the node's rectangle, so it stacks as the node does.
void tnNativeTextNode::placeView() {
    const std::shared_ptr<zvp::NativeTextView>& v = field_->view();
    const auto& c = content();
    zvp::Container* p = c ? c->parent() : nullptr;
    // Without a parent there is nothing to stack against, so the view is taken out as well.
    if (!p) {
        v->removeFromParent();
        return;
    }
    const size_t at = p->indexOf(c.get());
    // A view already in place is left alone, which spares removing and adding it again on every
    // move.
    if (v->parent() == p && p->indexOf(v.get()) == at + 1) return;
    v->removeFromParent();
    // The index is looked up again because removing the view can shift the rectangle: with the
    // view at 1 and the rectangle at 3, the rectangle drops to 2 and the view goes in at 3.
    p->addChildAt(v, p->indexOf(c.get()) + 1);
}

tnSceneNode* tnNativeTextNode::toTop() {
    tnShapeNode::toTop();
    refreshNativeTextRect();
    return this;
}

tnSceneNode* tnNativeTextNode::detach() {
    tnShapeNode::detach();
    refreshNativeTextRect();
    return this;
}

void tnNativeTextNode::refreshNativeTextRect() {
    if (!field_ || refreshing_) return;
    const auto& c = content();
    const bool placed = c && c->parent();
    field_->setStage(placed ? &tnScene::stage() : nullptr);
    placeView();
    // A node out of its container draws nothing; its place is worked out again when it is attached.
    if (!placed) return;
    const double w = c->width(), h = c->height();
    // Written as a negation so that NaN is turned away too. A height of zero would break the
    // division that gives sizeScale_.
    if (!(w > 0 && h > 0)) return;
    // The content's box in stage pixels: the scale of every container above, the fit included.
    const zvp::Rect local = c->localBounds();
    zvp::Point corners[4] = {{local.x, local.y},
                             {local.x + local.width, local.y},
                             {local.x, local.y + local.height},
                             {local.x + local.width, local.y + local.height}};
    // The limits start far outside any stage, so the first corner replaces them. All four corners
    // are mapped, because under rotation or mirroring any of them can become the outermost.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (zvp::Point& p : corners) {
        const zvp::Point g = c->localToGlobal(p);
        x0 = std::min(x0, g.x);
        y0 = std::min(y0, g.y);
        x1 = std::max(x1, g.x);
        y1 = std::max(y1, g.y);
    }
    // The scale is taken from the height: content 40 high that covers 80 stage pixels gives 2. A
    // font size of 24 then becomes 48, and a brokenOffset of 3 moves the box down by 6 pixels.
    sizeScale_ = (y1 - y0) / h;
    // Must be read before the field's font size is overwritten below. On the first pass size()
    // takes its value from the field and would otherwise adopt the scaled one.
    const double fs = size();
    field_->viewPort = zvp::Rect{x0, static_cast<float>(y0 + brokenOffset * sizeScale_), x1 - x0, y1 - y0};
    field_->fontSize = fs * sizeScale_;
}

tnSceneNode* tnNativeTextNode::fromTemplateAs(const std::string& id, const std::string& state) {
    zvSceneT* t = tool();
    // With no template, or no such key in it, no field is made and the base class handles the
    // call.
    if (!t || !t->defaultTemplate) return tnShapeNode::fromTemplateAs(id, state);  // logs the miss
    const tnTemplate& tpl = *t->defaultTemplate;
    const std::string key = tpl.key(id, state);
    if (!tpl.has(key)) return tnShapeNode::fromTemplateAs(id, state);
    zv::Record o;
    if (tpl.hasAttr(key, "font")) o.set("fontFamily", tpl.attr(key, "font"));
    if (tpl.hasAttr(key, "size")) o.set("fontSize", tpl.number(key, "size"));
    if (tpl.hasAttr(key, "color")) o.set("color", zv::Value(tpl.number(key, "color")).toUInt());
    // Only the exact text "true" switches this on, and multiline likewise; a missing attribute
    // means off. Font, size, colour and alignment are passed on only when present, so the field's
    // defaults hold otherwise.
    o.set("editable", tpl.attr(key, "selectable") == "true");
    if (tpl.hasAttr(key, "align")) o.set("textAlign", tpl.attr(key, "align"));
    o.set("multiline", tpl.attr(key, "multiline") == "true");
    usingText(tpl.elementText(key), o);
    tnShapeNode::fromTemplateAs(id, state);
    if (content()) content()->alpha = 0;  // invisible, but it keeps the node's size
    // usingText measured before the base class applied the template to the content, so the box is
    // worked out once more.
    refreshNativeTextRect();
    return this;
}
