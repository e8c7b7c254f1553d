#pragma once
// A process-wide volume layer ("fx"): its effective volume is 0 while muted, else its volume, and
// every change of it is announced with RefreshSoundTransforms so that playing sounds follow.
#include <string>

/// The volume a layer or a sound applies to its channel.
struct zvSoundTransform {
    double volume = 1;
};

class zvSoundLayer {
public:
    explicit zvSoundLayer(std::string id) : id_(std::move(id)) {}
    const std::string& id() const { return id_; }
    double volume() const { return volume_; }
    void setVolume(double v);
    void mute();
    void unMute();
    bool muted() const { return muted_; }
    const zvSoundTransform& soundTransform() const { return transform_; }

private:
    std::string id_;
    double volume_ = 1;
    bool muted_ = false;
    zvSoundTransform transform_;
};
