#pragma once
// One named animation of an image-sequence node: its own copy of a frame list, a frame rate and
// the smoothing of the atlas the frames came from. Created under its node; pooled.
#include <cstdint>

#include "tarnelle/externals/gpu/tnTextureAtlas.h"
#include "zelvane/zvObject.h"

class zvGpuAnimation : public zvObject {
    ZV_CLASS(zvGpuAnimation, zvObject)
public:
    double fps = 0;
    tn::SubTextureList sequence;
    int32_t currentFrame = 0;
    bool smooth = false;

    /// Copies the frames (the library's cached list stays as it is).
    zvGpuAnimation* setup(const tn::SubTextureList& frames, double fps = 12, bool smooth = false);
    zvGpuAnimation* append(const tn::SubTextureList& frames);
    int32_t numFrames() const { return static_cast<int32_t>(sequence.size()); }

    void onRelease() { clear(); }
    void onRecycle() { clear(); }

private:
    void clear();
};
