/*
 * Ties a target object to its name and the owning link tool; recycling undoes the tie through that
 * same owner.
 */
#pragma once
#include "zelvane/zvObject.h"

class zvLinkT;

class zvLink : public zvObject {
    ZV_CLASS(zvLink, zvObject)
public:
    void setup(zvLinkT* owner, zvObject* target, const std::string& linkName, bool hard);
    zvObject* target() const { return target_; }
    bool hard() const { return hard_; }
    void onRecycle();

private:
    zvLinkT* owner_ = nullptr;
    zvObject* target_ = nullptr;
    bool hard_ = false;
};
