/*
 * Turns pointer events on a display object into named calls on the element behind the mouse tool
 * that created this object. setup hands over the target and must come first, because the listeners
 * are put on it. Chainable methods such as click and hover then add listeners, which end in
 * forward. A tooltip is built on top of hover and move, and is found again through the link named
 * "tip" instead of a field of its own.
 */
#include "zelvane/tools/helpers/zvClickable.h"

#include "platform/display/Stage.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/tools/zvMouseT.h"

ZV_REGISTER(zvClickable, "zelvane.tools.helpers", 0)

namespace {
using T = zvp::PointerEventType;
const zv::ClassInfo*& tipClass() {
    static const zv::ClassInfo* c = nullptr;
    return c;
}
}  // namespace

void zvClickable::setTipClass(const zv::ClassInfo* cls) { tipClass() = cls; }

void zvClickable::bind(zv::Binder<zvClickable>& b) {
    b.method<&zvClickable::click>("click")
        .method<&zvClickable::hover>("hover", false)
        .method<&zvClickable::scroll>("scroll")
        .method<&zvClickable::raw>("raw")
        .method<&zvClickable::move>("move")
        .method<&zvClickable::buttonDown>("buttonDown")
        .method<&zvClickable::setTipText>("tipText")
        .ZV_METHOD(zvClickable, onRelease);
}

zvMouseT* zvClickable::tool() const { return dynamic_cast<zvMouseT*>(creator()); }

void zvClickable::setup(const std::shared_ptr<zvp::DisplayObject>& target, const std::string& forwarderName) {
    in_.setTarget(target);
    name = forwarderName;
}

// The tool and its element are looked up at each event, so an event that comes when either is gone
// calls nothing. buttonDown_ is stored before the call, so a handler that reads it sees this
// event's state; the wheel passes false and leaves it as it was.
void zvClickable::forward(zv::Symbol callback, zvp::PointerEvent& e, bool updatesButton) {
    if (updatesButton) buttonDown_ = e.buttonDown;
    zvMouseT* t = tool();
    zvElement* el = t ? t->element() : nullptr;
    if (el) el->call(callback, static_cast<zvObject*>(this), zvInputListeners::eventValue(e));
}

zvClickable* zvClickable::click() {
    in_.listen(T::Click, [this](zvp::PointerEvent& e) { forward(ZV_SYM("onClick"), e); });
    return this;
}

zvClickable* zvClickable::hover(bool hand) {
    const bool first = in_.listen(T::RollOver, [this](zvp::PointerEvent& e) {
        showTip();
        forward(ZV_SYM("onMouseOver"), e);
    });
    in_.listen(T::RollOut, [this](zvp::PointerEvent& e) {
        hideTip();
        forward(ZV_SYM("onMouseOut"), e);
    });
    // Only the call that adds the rollover listener can switch the hand on. handOn_ records it, so
    // onRelease takes buttonMode back only if it was set here.
    if (first && hand)
        if (auto* s = dynamic_cast<zvp::Sprite*>(in_.target().get())) {
            s->buttonMode = true;
            handOn_ = true;
        }
    return this;
}

zvClickable* zvClickable::scroll() {
    in_.listen(T::MouseWheel, [this](zvp::PointerEvent& e) { forward(ZV_SYM("onMouseWheel"), e, false); });
    return this;
}

zvClickable* zvClickable::raw() {
    in_.listen(T::MouseDown, [this](zvp::PointerEvent& e) { forward(ZV_SYM("onMouseDown"), e); });
    in_.listen(T::MouseUp, [this](zvp::PointerEvent& e) { forward(ZV_SYM("onMouseUp"), e); });
    return this;
}

zvClickable* zvClickable::move() {
    in_.listen(T::MouseMove, [this](zvp::PointerEvent& e) {
        if (zvElement* t = shownTip()) t->call(ZV_SYM("moveTip"));
        forward(ZV_SYM("onMouseMove"), e);
    });
    return this;
}

zvClickable* zvClickable::tip(const std::string& text, const std::string& direction, double offset) {
    // The first tip call fixes text, direction and offset; later text changes go through
    // setTipText. The offset is stored relative to 0.5, so the default 0.5 becomes 0 and 1.0
    // becomes 0.5.
    if (!tipSet_) {
        tipSet_ = true;
        tipText_ = text;
        tipDirection_ = direction;
        tipOffset_ = offset - 0.5;
    }
    hover(true);
    move();
    return this;
}

zvElement* zvClickable::shownTip() const {
    zvObject* t = link ? link->target("tip") : nullptr;
    // The linked object's class is tested before the static_cast, so another kind of object linked
    // as "tip" gives null.
    return t && tipClass() && t->classInfo().isA(*tipClass()) ? static_cast<zvElement*>(t) : nullptr;
}

void zvClickable::showTip() {
    if (!tipSet_ || !tipClass()) return;
    if (zvObject* t = gob(*tipClass(), "tip"))
        t->call(ZV_SYM("setup"), tipText_, zv::Record{{"direction", tipDirection_}, {"offset", tipOffset_}});
}

void zvClickable::hideTip() {
    if (zvElement* t = shownTip()) t->release();
}

void zvClickable::onRelease() {
    hideTip();
    if (zvMouseT* t = tool()) t->forget(name, this);
    // buttonMode is reset before in_.stop(), which drops the target this needs.
    if (handOn_)
        if (auto* s = dynamic_cast<zvp::Sprite*>(in_.target().get())) s->buttonMode = false;
    handOn_ = false;
    in_.stop();
    buttonDown_ = false;
}
