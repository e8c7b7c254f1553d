#pragma once
// One playing sound: a clip on a channel, its own volume, an optional layer, pause and resume.
// It listens for RefreshSoundTransforms and applies its effective volume (own x layer's). Every
// sound played is one of these, so they are pooled, and keep their link and globals tools.
#include <memory>
#include <string>

#include "platform/audio/IAudio.h"
#include "zelvane/zvElement.h"

class zvSound : public zvElement {
    ZV_CLASS(zvSound, zvElement)
public:
    /// Starts the clip from the beginning; false when no channel was free.
    bool play(const std::string& name, const std::shared_ptr<zvp::AudioClip>& clip, bool loop,
              const std::string& layer = "");
    bool playAt(const std::string& name, const std::shared_ptr<zvp::AudioClip>& clip, double ms, bool loop,
                const std::string& layer = "");

    double volume() const { return volume_; }
    void setVolume(double v);
    /// The running play on the output, or 0 while paused or released.
    zvp::PlayId channel() const { return channel_; }
    const std::string& layer() const { return layer_; }
    const std::string& soundName() const { return name_; }
    bool loop() const { return loop_; }
    int32_t length() const;
    double pausePosition() const { return pausePosition_; }
    /// Own volume times the layer's effective volume (the layer's alone counts when there is one).
    double effectiveVolume() const;

    void soundPause() { pause(); }
    void soundResume() { resume(); }
    void onPause();
    void onResume();
    void onRefreshSoundTransforms();
    void onRelease();
    void onRecycle();

    /// The output reported the play's end (main thread).
    void channelComplete();

protected:
    bool keepsToolOnRecycle(const zvTool* t) const override;

private:
    bool start(double fromMs);
    void unwatch();
    void apply();
    std::string name_;
    zvp::PlayId channel_ = 0;
    std::shared_ptr<zvp::AudioClip> sound_;
    bool loop_ = false;
    std::string layer_;
    double volume_ = 1;
    double pausePosition_ = -1;
};
