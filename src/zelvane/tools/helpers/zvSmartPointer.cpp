/*
 * Recycling clears both pointers before telling the group, so pointerGone receives a pointer that
 * already has no group or target.
 */
#include "zelvane/tools/helpers/zvSmartPointer.h"

#include "zelvane/tools/zvGroupT.h"

ZV_REGISTER(zvSmartPointer, "zelvane.tools.helpers", zv::IRecyclable)

void zvSmartPointer::bind(zv::Binder<zvSmartPointer>& b) { b.ZV_METHOD(zvSmartPointer, onRecycle); }

void zvSmartPointer::setup(zvGroupT* group, zvObject* target) {
    group_ = group;
    target_ = target;
}

void zvSmartPointer::onRecycle() {
    zvGroupT* g = group_;
    group_ = nullptr;
    target_ = nullptr;
    if (g) g->pointerGone(this);
}
