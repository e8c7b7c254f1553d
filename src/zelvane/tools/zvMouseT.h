#pragma once
// Mouse input for an element: each target of the classic display list is wrapped in a clickable
// that calls the element's own onClick, onMouseOver... by name.
#include <map>
#include <memory>

#include "platform/display/DisplayObject.h"
#include "zelvane/zvTool.h"

class zvClickable;

class zvMouseT : public zvTool {
    ZV_CLASS(zvMouseT, zvTool)
public:
    /// Throws on a null target. The name defaults to the target's own name.
    zvClickable* add(const std::shared_ptr<zvp::DisplayObject>& target, const std::string& name = "");
    /// Listens to the runtime's stage, so every click anywhere reaches the element; null (and a
    /// log line) while the runtime has no stage.
    zvClickable* addStage(const std::string& name);
    void clearClickables();
    /// mouse.<name>: the clickable registered under the name, or null.
    zvClickable* get(const std::string& name) const;

private:
    friend class zvClickable;
    void forget(const std::string& name, const zvClickable* c);
    std::map<std::string, zvClickable*> byName_;
};
