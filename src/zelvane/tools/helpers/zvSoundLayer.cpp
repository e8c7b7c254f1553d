/*
 * Keeps the wanted volume apart from the applied one: after setVolume(0.3) on a muted layer the
 * applied volume stays 0 until unMute makes it 0.3.
 */
#include "zelvane/tools/helpers/zvSoundLayer.h"

#include "zelvane/zvObject.h"

namespace {
void refresh() { zvObject::shout(ZV_MSG("RefreshSoundTransforms")); }
}  // namespace

void zvSoundLayer::setVolume(double v) {
    volume_ = v;
    if (muted_) return;  // waits for unMute
    transform_.volume = v;
    refresh();
}

void zvSoundLayer::mute() {
    muted_ = true;
    transform_.volume = 0;
    refresh();
}

void zvSoundLayer::unMute() {
    muted_ = false;
    transform_.volume = volume_;
    refresh();
}
