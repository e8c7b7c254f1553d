#include "platform/display/Stage.h"

#include <cmath>

namespace zvp {
namespace {
constexpr float kTapSlop = 10;  // pixels a touch may wander and still be a tap

// Holds an object for the length of a dispatch; objects not owned by a shared pointer (the stage) are not held.
std::shared_ptr<DisplayObject> strong(DisplayObject* o) { return o ? o->weak_from_this().lock() : nullptr; }

bool within(const DisplayObject* o, const DisplayObject* in) {
    for (const DisplayObject* p = o; p; p = p->parent())
        if (p == in) return true;
    return false;
}
}  // namespace

DisplayObject* Stage::pick(float x, float y) {
    DisplayObject* hit = hitTest(Point{x, y});
    return hit == this ? nullptr : hit;
}

void Stage::send(DisplayObject* target, PointerEventType type, float x, float y, int delta, int touchId,
                 bool primary) {
    // Over no object the stage itself is the target: its listeners hear moves and releases anywhere.
    if (!target) target = this;
    PointerEvent e;
    e.type = type;
    e.target = target;
    e.stageX = x;
    e.stageY = y;
    e.buttonDown = buttonDown_;
    e.delta = delta;
    e.touchPointId = touchId;
    e.primary = primary;
    // Bubble from the target to the stage; hold every object on the way for the duration.
    std::vector<std::pair<DisplayObject*, std::shared_ptr<DisplayObject>>> path;
    for (DisplayObject* o = target; o; o = o->parent()) path.emplace_back(o, strong(o));
    for (auto& [o, hold] : path) {
        o->dispatch(e);
        if (e.stopped) break;
    }
}

void Stage::rollTo(std::weak_ptr<DisplayObject>& over, DisplayObject* now, bool touch, float x, float y, int id) {
    std::shared_ptr<DisplayObject> was = over.lock();
    if (was.get() == now) return;
    const auto outType = touch ? PointerEventType::TouchRollOut : PointerEventType::RollOut;
    const auto inType = touch ? PointerEventType::TouchRollOver : PointerEventType::RollOver;
    // Roll events do not bubble: each object entered or left hears its own.
    for (DisplayObject* o = was.get(); o && o != this && !within(now, o); o = o->parent()) {
        PointerEvent e;
        e.type = outType;
        e.target = was.get();
        e.stageX = x;
        e.stageY = y;
        e.buttonDown = buttonDown_;
        e.touchPointId = id;
        auto hold = strong(o);
        o->dispatch(e);
    }
    std::vector<DisplayObject*> entered;
    for (DisplayObject* o = now; o && o != this && !within(was.get(), o); o = o->parent()) entered.push_back(o);
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        PointerEvent e;
        e.type = inType;
        e.target = now;
        e.stageX = x;
        e.stageY = y;
        e.buttonDown = buttonDown_;
        e.touchPointId = id;
        auto hold = strong(*it);
        (*it)->dispatch(e);
    }
    over = now ? strong(now) : std::weak_ptr<DisplayObject>();
}

void Stage::updateHand() {
    hand_ = false;
    for (DisplayObject* o = overObject(); o; o = o->parent())
        if (auto* s = dynamic_cast<Sprite*>(o); s && s->buttonMode && s->useHandCursor) {
            hand_ = true;
            return;
        }
}

void Stage::mouseMove(float x, float y) {
    mouse_ = {x, y};
    DisplayObject* hit = pick(x, y);
    rollTo(over_, hit, false, x, y, 0);
    updateHand();
    send(hit, PointerEventType::MouseMove, x, y);
}

void Stage::mouseDown(float x, float y) {
    mouse_ = {x, y};
    buttonDown_ = true;
    DisplayObject* hit = pick(x, y);
    rollTo(over_, hit, false, x, y, 0);
    pressed_ = hit ? strong(hit) : std::weak_ptr<DisplayObject>();
    send(hit, PointerEventType::MouseDown, x, y);
}

void Stage::mouseUp(float x, float y) {
    mouse_ = {x, y};
    buttonDown_ = false;
    DisplayObject* hit = pick(x, y);
    send(hit, PointerEventType::MouseUp, x, y);
    // A click needs press and release on the same object; it reaches the deepest common one.
    std::shared_ptr<DisplayObject> pressed = pressed_.lock();
    pressed_.reset();
    if (!pressed || !hit) return;
    for (DisplayObject* o = hit; o; o = o->parent())
        if (within(pressed.get(), o)) {
            if (o != this) send(o, PointerEventType::Click, x, y);
            return;
        }
}

void Stage::mouseWheel(float x, float y, int delta) {
    mouse_ = {x, y};
    send(pick(x, y), PointerEventType::MouseWheel, x, y, delta);
}

void Stage::touchBegin(int id, float x, float y, bool primary) {
    Touch& t = touches_[id];
    DisplayObject* hit = pick(x, y);
    t.x0 = x;
    t.y0 = y;
    t.primary = primary;
    t.moved = false;
    rollTo(t.over, hit, true, x, y, id);
    t.began = hit ? strong(hit) : std::weak_ptr<DisplayObject>();
    send(hit, PointerEventType::TouchBegin, x, y, 0, id, primary);
}

void Stage::touchMove(int id, float x, float y) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Touch& t = it->second;
    if (std::hypot(x - t.x0, y - t.y0) > kTapSlop) t.moved = true;
    DisplayObject* hit = pick(x, y);
    rollTo(t.over, hit, true, x, y, id);
    send(hit, PointerEventType::TouchMove, x, y, 0, id, t.primary);
}

void Stage::touchEnd(int id, float x, float y) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Touch t = it->second;
    touches_.erase(it);
    DisplayObject* hit = pick(x, y);
    send(hit, PointerEventType::TouchEnd, x, y, 0, id, t.primary);
    std::shared_ptr<DisplayObject> began = t.began.lock();
    if (!t.moved && began && hit && within(hit, began.get())) send(began.get(), PointerEventType::Tap, x, y, 0, id, t.primary);
    std::weak_ptr<DisplayObject> over = t.over;
    rollTo(over, nullptr, true, x, y, id);
}

}  // namespace zvp
