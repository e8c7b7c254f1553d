/*
 * Listens for touch events on one display object and passes them to the element of the touch tool
 * that created the forwarder. After setup has given the target, tap, touch, move, roll and raw
 * choose the events, and each returns the forwarder so that calls can be chained. The tool and its
 * element are looked up when an event arrives, not when listening starts.
 */
#include "zelvane/tools/helpers/zvTouchable.h"

#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/zvTouchT.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvTouchable, "zelvane.tools.helpers", 0)

namespace {
using T = zvp::PointerEventType;
}

void zvTouchable::bind(zv::Binder<zvTouchable>& b) {
    b.method<&zvTouchable::tap>("tap")
        .method<&zvTouchable::touch>("touch")
        .method<&zvTouchable::move>("move")
        .method<&zvTouchable::roll>("roll")
        .method<&zvTouchable::raw>("raw")
        .ZV_METHOD(zvTouchable, onRelease);
}

// The mode belongs to the runtime, so constructing one forwarder switches it on for the whole
// program.
zvTouchable::zvTouchable() { zv::runtime().touchPointMode = true; }

// Null when the creator is not a touch tool; callers check for it.
zvTouchT* zvTouchable::tool() const { return dynamic_cast<zvTouchT*>(creator()); }

void zvTouchable::setup(const std::shared_ptr<zvp::DisplayObject>& target, const std::string& forwarderName) {
    in_.setTarget(target);
    name = forwarderName;
}

void zvTouchable::forward(zv::Symbol callback, zvp::PointerEvent& e) {
    zvTouchT* t = tool();
    zvElement* el = t ? t->element() : nullptr;
    // The handler gets this forwarder and the event's value; without an element the event is
    // dropped.
    if (el) el->call(callback, static_cast<zvObject*>(this), zvInputListeners::eventValue(e));
}

zvTouchable* zvTouchable::tap() {
    in_.listen(T::Tap, [this](zvp::PointerEvent& e) { forward(ZV_SYM("onTap"), e); });
    return this;
}

zvTouchable* zvTouchable::touch() {
    in_.listen(T::TouchBegin, [this](zvp::PointerEvent& e) { forward(ZV_SYM("onTouchBegin"), e); });
    in_.listen(T::TouchEnd, [this](zvp::PointerEvent& e) { forward(ZV_SYM("onTouchEnd"), e); });
    return this;
}

zvTouchable* zvTouchable::move() {
    in_.listen(T::TouchMove, [this](zvp::PointerEvent& e) { forward(ZV_SYM("onTouchMove"), e); });
    return this;
}

zvTouchable* zvTouchable::roll() {
    in_.listen(T::TouchRollOver, [this](zvp::PointerEvent& e) { forward(ZV_SYM("onTouchOver"), e); });
    in_.listen(T::TouchRollOut, [this](zvp::PointerEvent& e) { forward(ZV_SYM("onTouchOut"), e); });
    return this;
}

zvTouchable* zvTouchable::raw() { return touch()->move()->roll(); }

void zvTouchable::onRelease() {
    if (zvTouchT* t = tool()) t->forget(name, this);
    // The listeners capture a bare this, so they have to end with the forwarder.
    in_.stop();
}
