/*
 * Makes the clock's deltas callable by name; onRecycle is bound as well, though the tool has
 * nothing to reset.
 */
#include "zelvane/tools/zvTimeT.h"

ZV_REGISTER(zvTimeT, "zelvane.tools", zv::IRecyclable)

void zvTimeT::bind(zv::Binder<zvTimeT>& b) {
    b.ZV_METHOD(zvTimeT, deltaT)
        .ZV_METHOD(zvTimeT, realDeltaT)
        .ZV_METHOD(zvTimeT, instantDeltaT)
        .ZV_METHOD(zvTimeT, instantRealDeltaT)
        .ZV_METHOD(zvTimeT, fixedDeltaT)
        .ZV_METHOD(zvTimeT, fixedDeltaTS)
        .ZV_METHOD(zvTimeT, deltaTS)
        .ZV_METHOD(zvTimeT, onRecycle);
}
