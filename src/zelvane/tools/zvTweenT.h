#pragma once
// Named tween handles, one per animated object.
#include <map>
#include <memory>

#include "platform/tween/Tweener.h"
#include "zelvane/zvTool.h"

class zvTweenable;

class zvTweenT : public zvTool {
    ZV_CLASS(zvTweenT, zvTool)
public:
    void onCreate();
    zvTweenable* add(const std::shared_ptr<zvp::TweenTarget>& target, const std::string& name = "");
    void clear();
    zvTweenable* get(const std::string& name) const;

private:
    friend class zvTweenable;
    void forget(const std::string& name, const zvTweenable* t);
    std::map<std::string, zvTweenable*> byName_;
};
