#pragma once
// A group of members reached through smart pointers that live under the members.
#include <vector>

#include "zelvane/zvTool.h"

class zvSmartPointer;

class zvGroupT : public zvTool {
    ZV_CLASS(zvGroupT, zvTool)
public:
    void add(zvObject* member);
    /// Takes the member out of the group; the member itself stays alive.
    void remove(zvObject* member);
    std::vector<zvObject*> members() const;
    int32_t count() const { return static_cast<int32_t>(members_.size()); }
    zv::Values announceArgs(zv::Symbol op, zv::Args args);
    void onRelease() { empty(); }
    void onRecycle() { empty(); }

private:
    friend class zvSmartPointer;
    void pointerGone(zvSmartPointer* p);
    void empty();
    std::vector<zvSmartPointer*> members_;
};
