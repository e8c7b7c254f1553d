#pragma once
// A list with a creator: created under an object, it is released with it.
#include "zelvane/zvObject.h"

class zvArray : public zvAttachable {
public:
    zvArray() = default;
    void setCreator(zvHolder* c) override;
    void releaseWithCreator() override { release(); }
    void release();
    zv::List items;
    zv::Record entries;
};
