#pragma once
// Named links to other objects. A link lives under its target, so it goes when the target goes and
// undoes itself on the way.
#include <map>

#include "zelvane/zvTool.h"

class zvLink;

class zvLinkT : public zvTool {
    ZV_CLASS(zvLinkT, zvTool)
public:
    zvObject* add(zvObject* target, const std::string& name, bool hard = false);
    void change(zvObject* target, const std::string& name, bool hard = false);
    void remove(const std::string& name);
    /// link.<name>: the target, or absent.
    zv::Value get(const std::string& name) const;
    zvObject* target(const std::string& name) const { return get(name).asObject(); }
    void onRelease();
    void onRecycle();

private:
    friend class zvLink;
    void forget(const std::string& name, zvLink* l);
    std::map<std::string, zvLink*> links_;
};
