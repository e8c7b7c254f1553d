/*
 * Turns pointer, touch, keyboard, focus, activity and frame input into calls on display objects
 * and listeners. A pointer position is hit-tested first; moves and presses then update the roll
 * state, and the event itself bubbles from the object hit up to the stage. Press and touch state
 * survives between calls in weak pointers, so an object destroyed in mid-gesture simply drops out
 * of it. Listener lists are copied before they are run, which lets a callback add or remove
 * listeners without disturbing the loop.
 */
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>

namespace zvp {
namespace {
constexpr float kTapSlop = 10;  // pixels a touch may wander and still be a tap

// Holds an object for the length of a dispatch; objects not owned by a shared pointer (the stage) are not held.
std::shared_ptr<DisplayObject> strong(DisplayObject* o) { return o ? o->weak_from_this().lock() : nullptr; }

// An object counts as within itself. A null object is within nothing, which lets the roll code
// treat "no object" as sharing no ancestors.
bool within(const DisplayObject* o, const DisplayObject* in) {
    for (const DisplayObject* p = o; p; p = p->parent())
        if (p == in) return true;
    return false;
}
}  // namespace

// The stage accepts every point in hitsLocal, so a hit on the stage itself means that no object
// lies there and becomes null.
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
    // The path is fixed before the first dispatch, so a listener that moves an object to another
    // parent does not change who hears this event. The target stays the original object at every
    // step.
    for (DisplayObject* o = target; o; o = o->parent()) path.emplace_back(o, strong(o));
    for (auto& [o, hold] : path) {
        o->dispatch(e);
        if (e.stopped) break;
    }
}

// Only the part of the two parent chains that differs is told. Moving from button A to button B in
// the same panel sends a roll out to A and a roll over to B, while the panel hears nothing. If the
// old object has been destroyed, the whole chain of the new one counts as entered.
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
    // Collected from the deepest object upwards and then walked in reverse, so a parent hears that
    // it was entered before its child does.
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
    // Reads the object stored by rollTo, so it has to run after it. A qualifying sprite anywhere
    // up the parent chain is enough, so a plain child inside a button still shows the hand.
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
    // Climbs from the release object to the first one that also contains the pressed object. Press
    // on a button's label and release on its icon, and the button gets the click. If the two share
    // only the stage, there is no click.
    for (DisplayObject* o = hit; o; o = o->parent())
        if (within(pressed.get(), o)) {
            if (o != this) send(o, PointerEventType::Click, x, y);
            return;
        }
}

void Stage::mouseWheel(float x, float y, int delta) {
    mouse_ = {x, y};
    // Over nothing the stage itself hears the wheel.
    DisplayObject* hit = pick(x, y);
    send(hit ? hit : this, PointerEventType::MouseWheel, x, y, delta);
}

ListenerId Stage::addKeyDownListener(std::function<void(KeyEvent&)> fn) {
    // One counter serves the key, focus, frame and activity lists, so an id is never shared
    // between two of them.
    keyListeners_.emplace_back(nextKeyListener_, std::move(fn));
    return nextKeyListener_++;
}

void Stage::removeKeyDownListener(ListenerId id) {
    std::erase_if(keyListeners_, [id](const auto& l) { return l.first == id; });
}

bool Stage::keyDown(int keyCode, uint16_t mods) {
    // Backspace edits the focused field before the listeners run: they see the shortened text, and
    // consuming the key does not bring the character back.
    if (keyCode == 8)
        if (auto f = focus_.lock(); f && f->input && !f->text.empty()) {
            // Drop the last code point, not the last byte.
            size_t n = f->text.size() - 1;
            while (n > 0 && (static_cast<unsigned char>(f->text[n]) & 0xC0) == 0x80) --n;
            // For "a" followed by a two-byte character, n starts at 2 on the continuation byte,
            // steps back to 1 on the lead byte, and the erase leaves "a".
            f->text.erase(n);
        }
    KeyEvent e{keyCode, mods, false};
    // A snapshot: listeners added or removed during the dispatch take effect on the next key.
    const auto listeners = keyListeners_;
    for (const auto& [id, fn] : listeners) {
        fn(e);
        if (e.consumed) break;
    }
    return e.consumed;
}

void Stage::textInput(const std::string& utf8) {
    auto f = focus_.lock();
    if (!f || !f->input) return;
    for (size_t i = 0; i < utf8.size();) {
        size_t len = 1;
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        // A sequence cut off at the end of the input is taken as the bytes that remain.
        len = std::min(len, utf8.size() - i);
        const std::string ch = utf8.substr(i, len);
        i += len;
        // A refused character is skipped and the ones after it are still tried.
        if (f->refusedChars.find(ch) != std::string::npos) continue;
        if (f->maxChars > 0 && static_cast<int>(f->text.size()) >= f->maxChars) break;
        f->text += ch;
    }
}

void Stage::setFocus(const std::shared_ptr<TextField>& field) {
    auto was = focus_.lock();
    if (was == field) return;
    // Stored before the listeners run, so focus() already gives the new field to them, while the
    // local pointer keeps the old one alive until all have been told.
    focus_ = field;
    const auto listeners = focusListeners_;
    for (const auto& [id, fn] : listeners) fn(was.get(), field.get());
}

ListenerId Stage::addFocusListener(std::function<void(TextField*, TextField*)> fn) {
    focusListeners_.emplace_back(nextKeyListener_, std::move(fn));
    return nextKeyListener_++;
}

ListenerId Stage::addFrameListener(std::function<void()> fn) {
    frameListeners_.emplace_back(nextKeyListener_, std::move(fn));
    return nextKeyListener_++;
}

void Stage::removeFrameListener(ListenerId id) {
    std::erase_if(frameListeners_, [id](const auto& l) { return l.first == id; });
}

void Stage::enterFrame() {
    // Unlike in setActive, a listener removed during the frame is still called once more from the
    // copy.
    const auto listeners = frameListeners_;
    for (const auto& [id, fn] : listeners) fn();
}

ListenerId Stage::addActivityListener(std::function<void(bool)> fn) {
    activityListeners_.emplace_back(nextKeyListener_, std::move(fn));
    return nextKeyListener_++;
}

void Stage::removeActivityListener(ListenerId id) {
    std::erase_if(activityListeners_, [id](const auto& l) { return l.first == id; });
}

void Stage::setActive(bool active) {
    if (active == active_) return;
    // Set before the listeners run, so a nested call with the same state returns at once.
    active_ = active;
    // A listener may remove others (or itself) and add new ones: only those still there are told.
    const auto listeners = activityListeners_;
    for (const auto& [id, fn] : listeners) {
        const bool still = std::any_of(activityListeners_.begin(), activityListeners_.end(),
                                       [id = id](const auto& l) { return l.first == id; });
        if (still) fn(active);
    }
}

void Stage::removeFocusListener(ListenerId id) {
    std::erase_if(focusListeners_, [id](const auto& l) { return l.first == id; });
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
    // Measured from the starting point, not along the path: an offset of 6 by 8 is exactly 10 and
    // still a tap. Once set, the flag stays, even if the finger comes back.
    if (std::hypot(x - t.x0, y - t.y0) > kTapSlop) t.moved = true;
    DisplayObject* hit = pick(x, y);
    rollTo(t.over, hit, true, x, y, id);
    send(hit, PointerEventType::TouchMove, x, y, 0, id, t.primary);
}

void Stage::touchEnd(int id, float x, float y) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Touch t = it->second;
    // The touch is copied and removed before anything is dispatched, so listeners already find it
    // ended and a new touch with the same id gets its own entry.
    touches_.erase(it);
    DisplayObject* hit = pick(x, y);
    send(hit, PointerEventType::TouchEnd, x, y, 0, id, t.primary);
    std::shared_ptr<DisplayObject> began = t.began.lock();
    // The release must land on the object where the touch began or on something inside it; unlike
    // a click, a tap does not move up to a common parent.
    if (!t.moved && began && hit && within(hit, began.get())) send(began.get(), PointerEventType::Tap, x, y, 0, id, t.primary);
    std::weak_ptr<DisplayObject> over = t.over;
    // A lifted finger is over nothing, so the objects it was over hear their roll out last, after
    // the end and the tap.
    rollTo(over, nullptr, true, x, y, id);
}

}  // namespace zvp
