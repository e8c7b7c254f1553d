#pragma once
// The root container of the GPU display tree. The framework builds it; it then announces itself
// on the bus with GpuRoot (the handler reads it from `announced`, since the bus carries framework
// values only).
#include "platform/gpu2d/Display.h"

class tnGpuRoot : public zvp::g2d::Container {
public:
    /// Shouts GpuRoot; `announced()` is this root while the shout runs and after.
    void announce();
    static tnGpuRoot* announced();
    static void forget();
};
