/*
 * Plays one clip on an output channel and carries it through pause, resume, volume changes and its
 * end. play, playAt and onResume all go through start, which takes a channel, sets the volume and
 * registers the sound with zvSoundT. A channel_ of 0 means nothing is playing, and most methods
 * test it first. Pausing gives the channel up and keeps only the position, so resuming may fail to
 * get a new one.
 */
#include "zelvane/tools/helpers/zvSound.h"

#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/tools/zvSoundT.h"

ZV_REGISTER(zvSound, "zelvane.tools.helpers", zv::IListener | zv::IRecyclable)

namespace {
constexpr int32_t kLoopForever = 2147483647;
}

void zvSound::bind(zv::Binder<zvSound>& b) {
    b.property<&zvSound::volume, &zvSound::setVolume>("volume")
        .method<&zvSound::layer>("layer")
        .method<&zvSound::channel>("channel")
        .ZV_METHOD(zvSound, length)
        .ZV_METHOD(zvSound, soundPause)
        .ZV_METHOD(zvSound, soundResume)
        .ZV_METHOD(zvSound, onPause)
        .ZV_METHOD(zvSound, onResume)
        .ZV_METHOD(zvSound, onRefreshSoundTransforms)
        .ZV_METHOD(zvSound, onRelease)
        .ZV_METHOD(zvSound, onRecycle);
}

bool zvSound::play(const std::string& name, const std::shared_ptr<zvp::AudioClip>& clip, bool loop,
                   const std::string& layer) {
    return playAt(name, clip, 0, loop, layer);
}

bool zvSound::playAt(const std::string& name, const std::shared_ptr<zvp::AudioClip>& clip, double ms, bool loop,
                     const std::string& layer) {
    name_ = name;
    loop_ = loop;
    sound_ = clip;
    layer_ = layer;
    return start(ms);
}

bool zvSound::start(double fromMs) {
    // A play still running is stopped first, so one object never holds two channels.
    unwatch();
    channel_ = zvSoundT::audio().play(sound_, fromMs, loop_ ? kLoopForever : 0);
    if (!channel_) return false;
    // A first use makes the layer; its volume is read from the one found.
    const double layerVolume = layer_.empty() ? 1.0 : zvSoundT::layer(layer_).soundTransform().volume;
    zvSoundT::audio().setVolume(channel_, layer_.empty() ? volume_ : volume_ * layerVolume);
    zvSoundT::watch(channel_, this);
    return true;
}

double zvSound::effectiveVolume() const {
    if (layer_.empty()) return volume_;
    // An own volume of 0.5 on a layer at 0.4 gives 0.2; a muted layer gives 0.
    return volume_ * zvSoundT::layer(layer_).soundTransform().volume;
}

void zvSound::apply() {
    if (channel_) zvSoundT::audio().setVolume(channel_, effectiveVolume());
}

void zvSound::setVolume(double v) {
    // Without a channel the value is only stored, and the next start applies it.
    volume_ = v;
    apply();
}

int32_t zvSound::length() const { return sound_ ? zv::realToInt32(sound_->lengthMs()) : 0; }

void zvSound::unwatch() {
    if (!channel_) return;
    zvSoundT::unwatch(channel_);
    zvSoundT::audio().stop(channel_);
    channel_ = 0;
}

void zvSound::onPause() {
    if (!channel_) return;
    // The position must be read before unwatch, which stops the channel and sets it to 0.
    pausePosition_ = zvSoundT::audio().position(channel_);
    unwatch();
}

void zvSound::onResume() {
    if (channel_ || !sound_) return;
    // -1 stands for no stored position, and the clip then starts from 0.
    const double from = pausePosition_ < 0 ? 0 : pausePosition_;
    pausePosition_ = -1;
    // No channel was free, so the sound is released rather than left silent.
    if (!start(from)) release();
}

void zvSound::onRefreshSoundTransforms() { apply(); }

void zvSound::onRelease() {
    unwatch();
    sound_.reset();
    name_.clear();
    loop_ = false;
}

bool zvSound::keepsToolOnRecycle(const zvTool* t) const { return t && (t == link || t == globals); }

void zvSound::onRecycle() {
    // As a released sound, and back to a new one's volume for its next life.
    onRelease();
    resetKeptTools();
    layer_.clear();
    volume_ = 1;
    pausePosition_ = -1;
}

void zvSound::channelComplete() {
    // With 0 here, the release that may follow does not stop this channel again.
    channel_ = 0;  // the output already let it go
    if (auto* tool = zv::objectAs<zvSoundT>(creator())) tool->soundComplete(this);
    else release();
}
