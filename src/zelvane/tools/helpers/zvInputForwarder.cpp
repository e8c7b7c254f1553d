/*
 * Keeps the listeners put on one display object, with their ids, so that they can be removed
 * together, and turns events into records. listen needs a live target from setTarget, and after
 * stop a new target must be set before it works again.
 */
#include "zelvane/tools/helpers/zvInputForwarder.h"

#include <algorithm>

namespace {
const char* typeName(zvp::PointerEventType t) {
    using T = zvp::PointerEventType;
    switch (t) {
        case T::Click: return "click";
        case T::RollOver: return "rollOver";
        case T::RollOut: return "rollOut";
        case T::MouseDown: return "mouseDown";
        case T::MouseUp: return "mouseUp";
        case T::MouseMove: return "mouseMove";
        case T::MouseWheel: return "mouseWheel";
        case T::Tap: return "touchTap";
        case T::TouchBegin: return "touchBegin";
        case T::TouchEnd: return "touchEnd";
        case T::TouchMove: return "touchMove";
        case T::TouchRollOver: return "touchRollOver";
        case T::TouchRollOut: return "touchRollOut";
    }
    // An event type outside the switch gets an empty name.
    return "";
}
}  // namespace

bool zvInputListeners::listen(zvp::PointerEventType type, std::function<void(zvp::PointerEvent&)> fn) {
    if (std::any_of(ids_.begin(), ids_.end(), [type](const auto& p) { return p.first == type; })) return false;
    auto t = target_.lock();
    // A target that is gone also gives false, and nothing is recorded for the type.
    if (!t) return false;
    ids_.emplace_back(type, t->addListener(type, std::move(fn)));
    return true;
}

void zvInputListeners::stop() {
    if (auto t = target_.lock())
        for (auto& [type, id] : ids_) t->removeListener(id);
    // The ids are cleared even if the target no longer exists, since its listeners went with it.
    ids_.clear();
    target_.reset();
}

zv::Value zvInputListeners::eventValue(const zvp::PointerEvent& e) {
    return zv::Record{{"type", typeName(e.type)},
                      {"stageX", static_cast<double>(e.stageX)},
                      {"stageY", static_cast<double>(e.stageY)},
                      {"localX", static_cast<double>(e.localX)},
                      {"localY", static_cast<double>(e.localY)},
                      {"buttonDown", e.buttonDown},
                      {"delta", static_cast<int32_t>(e.delta)},
                      {"touchPointID", static_cast<int32_t>(e.touchPointId)},
                      {"isPrimaryTouchPoint", e.primary}};
}
