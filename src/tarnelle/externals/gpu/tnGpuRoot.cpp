/*
 * Remembers the current root in one process-wide pointer, set before the shout so that handlers
 * can already read it.
 */
#include "tarnelle/externals/gpu/tnGpuRoot.h"

#include "zelvane/zv.h"

namespace {
tnGpuRoot*& current() {
    static tnGpuRoot* r = nullptr;
    return r;
}
}  // namespace

void tnGpuRoot::announce() {
    current() = this;
    zv::shout(ZV_MSG("GpuRoot"));
}

tnGpuRoot* tnGpuRoot::announced() { return current(); }
void tnGpuRoot::forget() { current() = nullptr; }
