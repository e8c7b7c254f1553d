#pragma once
// Touch input for an element: each target is wrapped in a touchable that calls the element's own
// onTap, onTouchBegin... by name.
#include <map>
#include <memory>

#include "platform/display/DisplayObject.h"
#include "zelvane/zvTool.h"

class zvTouchable;

class zvTouchT : public zvTool {
    ZV_CLASS(zvTouchT, zvTool)
public:
    zvTouchable* add(const std::shared_ptr<zvp::DisplayObject>& target, const std::string& name = "");
    /// Listens to the runtime's stage, so every touch anywhere reaches the element; null (and a
    /// log line) while the runtime has no stage.
    zvTouchable* addStage(const std::string& name);
    void clear();
    zvTouchable* get(const std::string& name) const;

private:
    friend class zvTouchable;
    void forget(const std::string& name, const zvTouchable* t);
    std::map<std::string, zvTouchable*> byName_;
};
