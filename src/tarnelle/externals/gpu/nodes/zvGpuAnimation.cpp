/*
 * Holds the frames, rate, position and smoothing of one animation as plain data, with no playback
 * of its own. setup replaces the frames, append extends them, and release and recycle both clear
 * everything.
 */
#include "tarnelle/externals/gpu/nodes/zvGpuAnimation.h"

ZV_REGISTER(zvGpuAnimation, "tarnelle.externals.gpu.nodes", zv::IRecyclable)

void zvGpuAnimation::bind(zv::Binder<zvGpuAnimation>& b) {
    b.ZV_METHOD(zvGpuAnimation, onRelease)
        .ZV_METHOD(zvGpuAnimation, onRecycle)
        .ZV_METHOD(zvGpuAnimation, numFrames)
        .property<&zvGpuAnimation::fps, &zvGpuAnimation::fps>("fps")
        .method<&zvGpuAnimation::currentFrame>("currentFrame")
        .method<&zvGpuAnimation::smooth>("smooth");
}

// The current frame is not touched here; only clear sets it back to 0.
zvGpuAnimation* zvGpuAnimation::setup(const tn::SubTextureList& frames, double f, bool s) {
    sequence = frames;
    fps = f;
    smooth = s;
    return this;
}

zvGpuAnimation* zvGpuAnimation::append(const tn::SubTextureList& frames) {
    sequence.insert(sequence.end(), frames.begin(), frames.end());
    return this;
}

void zvGpuAnimation::clear() {
    sequence = {};
    currentFrame = 0;
    fps = 0;
    smooth = false;
}
