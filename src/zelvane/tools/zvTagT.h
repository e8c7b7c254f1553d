#pragma once
// Tags shared by all elements: a tag names the list of elements that carry it.
#include <set>

#include "zelvane/zvTool.h"

class zvTagT : public zvTool {
    ZV_CLASS(zvTagT, zvTool)
public:
    void add(const std::string& tag);
    bool check(const std::string& tag) const;
    void remove(const std::string& tag);
    void clear();
    /// The tag's live list of elements.
    static std::vector<zvObject*>& getObjects(const std::string& tag);
    zv::Values announceArgs(const std::string& tag, zv::Symbol op, zv::Args args);
    void onRelease() { clear(); }
    void onRecycle() { clear(); }
    static void resetForTests();

private:
    std::set<std::string> tags_;
};
