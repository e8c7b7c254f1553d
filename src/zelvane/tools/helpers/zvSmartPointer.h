/*
 * Pairs a target with the group that tracks it; after leaveGroup, recycling no longer reports back
 * to that group.
 */
#pragma once
#include "zelvane/zvObject.h"

class zvGroupT;

class zvSmartPointer : public zvObject {
    ZV_CLASS(zvSmartPointer, zvObject)
public:
    void setup(zvGroupT* group, zvObject* target);
    zvObject* target() const { return target_; }
    zvGroupT* group() const { return group_; }
    void leaveGroup() { group_ = nullptr; }
    void onRecycle();

private:
    zvGroupT* group_ = nullptr;
    zvObject* target_ = nullptr;
};
