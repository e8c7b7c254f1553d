#pragma once
// What the two input forwarders share: a target held weakly (a released display object is never
// reached), the listeners they put on it, and the call of the tool's element by name.
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "zelvane/core/Value.h"

class zvObject;

class zvInputListeners {
public:
    void setTarget(const std::shared_ptr<zvp::DisplayObject>& t) { target_ = t; }
    std::shared_ptr<zvp::DisplayObject> target() const { return target_.lock(); }
    /// Listens once per event type; gives false when it already listened.
    bool listen(zvp::PointerEventType type, std::function<void(zvp::PointerEvent&)> fn);
    /// Stops every listener and drops the target.
    void stop();

    /// The runtime event as a record for the element's handlers.
    static zv::Value eventValue(const zvp::PointerEvent& e);

private:
    std::weak_ptr<zvp::DisplayObject> target_;
    std::vector<std::pair<zvp::PointerEventType, zvp::ListenerId>> ids_;
};
