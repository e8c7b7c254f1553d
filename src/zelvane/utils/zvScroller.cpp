/*
 * Lets the pointer drag, throw and wheel a creator's position, which runs from 0 down to
 * -yOverlap. setup() names the creator's position method and binds the input, and updateFrame()
 * sets how far the content may travel. A press goes to begin(), moves to moveTo() and the release
 * to end(), which hands the measured speed to the tweener; the _scrolling flag makes moves and
 * releases without a press do nothing.
 */
#include "zelvane/utils/zvScroller.h"

#include <algorithm>

#include "platform/display/Stage.h"
#include "tarnelle/tnScene.h"
#include "tarnelle/tnSceneNode.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/helpers/zvTweenTargets.h"
#include "zelvane/tools/helpers/zvTouchable.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/tools/zvMouseT.h"
#include "zelvane/tools/zvTouchT.h"
#include "zelvane/tools/zvTweenT.h"

ZV_REGISTER(zvScroller, "zelvane.utils", 0)

namespace {
// The detour through int64_t makes the clock value wrap at 32 bits, where a direct cast of a too
// large double would be undefined. Unsigned differences of two such times stay right across the
// wrap.
uint32_t nowMs() { return static_cast<uint32_t>(static_cast<int64_t>(zv::clock().nowMs())); }
double stageY(const zv::Value& e) { return e.asRecord() ? e.asRecord().get("stageY").toNumber() : 0; }
// An event without the field counts as primary.
bool primary(const zv::Value& e) {
    const zv::Value p = e.asRecord() ? e.asRecord().get("isPrimaryTouchPoint") : zv::Value();
    return p.isNothing() || p.toBool();
}
bool from(zvObject* f, const char* n) { return f && f->name == n; }
}  // namespace

void zvScroller::bind(zv::Binder<zvScroller>& b) {
    b.ZV_METHOD(zvScroller, onCreate)
        .ZV_METHOD(zvScroller, onPreRelease)
        .raw("forceMouse", [](zvScroller& s, zv::Args) { return zv::Value(static_cast<const zvObject*>(s.forceMouse())); })
        .raw("disableSpring",
             [](zvScroller& s, zv::Args) { return zv::Value(static_cast<const zvObject*>(s.disableSpring())); })
        .raw("setup",
             [](zvScroller& s, zv::Args a) {
                 // Missing arguments become "", null and 0; with an empty name, property() reads 0
                 // and setProperty() does nothing.
                 s.setup(a.empty() ? "" : a[0].toString(), a.size() > 1 ? a[1].as<tnSceneNode>() : nullptr,
                         a.size() > 2 ? a[2].as<tnSceneNode>() : nullptr, a.size() > 3 ? a[3].toNumber() : 0);
                 return zv::Value();
             })
        .ZV_METHOD(zvScroller, updateFrame)
        .method<&zvScroller::scrolling>("scrolling")
        .ZV_METHOD(zvScroller, stop)
        .ZV_METHOD(zvScroller, onMouseDown)
        .ZV_METHOD(zvScroller, onMouseMove)
        .ZV_METHOD(zvScroller, onMouseUp)
        .ZV_METHOD(zvScroller, onMouseOut)
        .ZV_METHOD(zvScroller, onMouseWheel)
        .ZV_METHOD(zvScroller, onTouchBegin)
        .ZV_METHOD(zvScroller, onTouchMove)
        .ZV_METHOD(zvScroller, onTouchEnd);
}

void zvScroller::onCreate() {
    tween();  // throws are stepped by the frame clock from the first tween tool on
}

zvScroller* zvScroller::forceMouse() {
    _forceMouse = true;
    return this;
}

zvScroller* zvScroller::disableSpring() {
    _disableSpring = true;
    return this;
}

std::shared_ptr<zvp::TweenTarget> zvScroller::target() {
    // The creator's own target: killing its tweens stops every tween of the creator.
    if (!target_ && creator()) target_ = zvTweenTargets::of(creator());
    return target_;
}

// Running tweens are killed before the cached target is dropped. Mouse input wins: touch is bound
// only when neither MOUSE_INPUT nor forceMouse() asks for the mouse. A mask or transform without
// content at this moment gets no listener, and a null transform leaves the earlier link in place.
void zvScroller::setup(const std::string& prop, tnSceneNode* mask, tnSceneNode* transform, double movePad) {
    killTweens();
    _prop = prop;
    target_.reset();
    if (transform) link->change(transform, "transform");
    _movePad = movePad;
    auto stage = std::static_pointer_cast<zvp::DisplayObject>(tnScene::stage().shared_from_this());
    if (zv::Globals::get("MOUSE_INPUT").toBool() || _forceMouse) {
        zvMouseT* m = mouse();
        m->add(stage, "global")->raw()->move();
        if (mask && mask->content()) m->add(mask->content(), "mask")->raw()->hover(true)->scroll();
        if (transform && transform->content()) m->add(transform->content(), "transform")->raw()->hover(true)->scroll();
    } else if (zv::Globals::get("TOUCH_INPUT").toBool()) {
        zvTouchT* t = touch();
        t->add(stage, "global")->raw()->move();
        if (mask && mask->content()) t->add(mask->content(), "mask")->raw();
        if (transform && transform->content()) t->add(transform->content(), "transform")->raw();
    }
}

// Content of 500 in a frame of 300 gives 200, so positions run from -200 to 0. Zero or less means
// there is nothing to scroll.
void zvScroller::updateFrame(double contentHeight, double frameHeight) { yOverlap = contentHeight - frameHeight; }

// The creator's method serves both ways: called without an argument it reads the position, with
// one it sets it.
double zvScroller::property() const {
    zvObject* c = creator();
    return c && !_prop.empty() ? c->call(zv::Symbol::intern(_prop)).toNumber() : 0;
}

void zvScroller::setProperty(double v) {
    if (zvObject* c = creator(); c && !_prop.empty()) c->call(zv::Symbol::intern(_prop), v);
}

void zvScroller::creatorHook(zv::Symbol hook) {
    zvObject* c = creator();
    if (c && c->publishes(hook)) c->callMethod(hook);
}

void zvScroller::childrenTakeInput(bool on) {
    auto* n = dynamic_cast<tnSceneNode*>(link ? link->target("transform") : nullptr);
    if (auto* c = n ? dynamic_cast<zvp::Container*>(n->content().get()) : nullptr) c->mouseChildren = on;
}

void zvScroller::killTweens() {
    if (auto t = target()) zvp::Tweener::global().killTweensOf(t.get());
}

void zvScroller::stop() {
    killTweens();
    creatorHook(ZV_SYM("onScrollerStop"));
}

// A second press during a drag is ignored. The old throw is killed before the position is read, so
// it can't move the content afterwards. With a press at 300 and the content at -50, yOffset is
// 350, and the first move starts from -50 without a jump.
void zvScroller::begin(double y) {
    if (_scrolling) return;
    _scrolling = true;
    killTweens();
    y1 = y2 = property();
    yOffset = y - y1;
    t1 = t2 = nowMs();
    _startY = y;
    childrenTakeInput(true);
    creatorHook(ZV_SYM("onScrollerBegin"));
}

void zvScroller::moveTo(double y) {
    if (!_scrolling) return;
    const double low = -std::max(0.0, yOverlap);
    double p = property();
    const double target = y - yOffset;
    double step = target - p;
    if (target > 0 || target < low) step *= 0.5;  // the rubber band beyond the ends
    p += step;
    // The offset is taken anew from the position reached, so halved steps don't pile up into a
    // jump. With yOffset 300 and content at 0, a move to 340 aims at 40, is halved to 20 and
    // leaves yOffset at 320.
    yOffset = y - p;
    if (_disableSpring) p = std::clamp(p, low, 0.0);
    setProperty(p);
    const uint32_t now = nowMs();
    // y2 and t2 are the older sample, from which end() measures speed. They move on only when more
    // than 50 ms old: with samples at 60 (older) and 70, a move at 80 changes nothing, while one
    // at 120 makes 70 the older sample and 120 the newer.
    if (now - t2 > 50) {
        y2 = y1;
        t2 = t1;
        y1 = p;
        t1 = now;
    }
    // Past _movePad from the press point the content's children stop taking mouse input until
    // end(), so a drag doesn't also act as a press on one of them.
    if (std::abs(y - _startY) > _movePad) childrenTakeInput(false);
}

void zvScroller::end() {
    if (!_scrolling) return;
    _scrolling = false;
    // Without the spring there is no throw; the content stays where the drag left it.
    if (!_disableSpring) {
        const double p = property();
        // Holding still before the release lengthens this time and so weakens the throw.
        const double seconds = (nowMs() - t2) / 1000.0;
        // A release in the same millisecond as the older sample has no measurable speed.
        const double velocity = seconds > 0 ? (p - y2) / seconds : 0;
        if (auto t = target(); t && !_prop.empty()) {
            zvp::Tweener::ThrowOptions o;
            o.ease = zvp::ease::quintOut;
            o.minDuration = 0.3;
            o.maxDuration = 10;
            o.overshootTolerance = 1;
            zvp::Tweener::global().throwProps(t, {{_prop, velocity, -std::max(0.0, yOverlap), 0}}, 300, o);
        }
    }
    // The creator's hook runs while the children may still be shut off from input.
    creatorHook(ZV_SYM("onScrollerEnd"));
    childrenTakeInput(true);
}

void zvScroller::wheel(int32_t delta) {
    // Besides skipping content that fits, this keeps the lower bound of the clamp below the upper
    // one. The wheel has hard ends: with an overlap of 200, a step of -30 from -190 stops at -200.
    if (yOverlap <= 0) return;
    setProperty(std::clamp(property() + delta * scrollFactor, -yOverlap, 0.0));
}

void zvScroller::onMouseDown(zvObject* f, const zv::Value& e) {
    // Presses reported by the stage are left out, so a drag starts only on the mask or transform,
    // while moves and releases count from any source.
    if (!from(f, "global")) begin(stageY(e));
}
void zvScroller::onMouseMove(zvObject*, const zv::Value& e) { moveTo(stageY(e)); }
void zvScroller::onMouseUp(zvObject*, const zv::Value&) { end(); }
void zvScroller::onMouseWheel(zvObject*, const zv::Value& e) {
    wheel(e.asRecord() ? static_cast<int32_t>(e.asRecord().get("delta").toNumber()) : 0);
}
void zvScroller::onTouchBegin(zvObject* f, const zv::Value& e) {
    if (primary(e) && !from(f, "global")) begin(stageY(e));
}
void zvScroller::onTouchMove(zvObject*, const zv::Value& e) {
    if (primary(e)) moveTo(stageY(e));
}
void zvScroller::onTouchEnd(zvObject*, const zv::Value& e) {
    if (primary(e)) end();
}

// A throw still running would go on setting the creator's position, and a release in mid-drag
// would leave the children without input.
void zvScroller::onPreRelease() {
    killTweens();
    childrenTakeInput(true);
}
