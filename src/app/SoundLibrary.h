#pragma once
// The game's 24 sound effects on the layer "fx", played by the bus message PlaySound.
#include <string>

#include "zelvane/zvElement.h"

class SoundLibrary : public zvElement {
    ZV_CLASS(SoundLibrary, zvElement)
public:
    /// The registered sound id of a PlaySound name, or "" for a name outside the table.
    static std::string soundFor(const std::string& name);
    /// The file an id is read from (its asset name under the data path).
    static std::string assetFor(const std::string& id);

    void onCreate();
    void loadLibrary();
    void onAssetsLoaded() { loadLibrary(); }
    /// The name is read where the message holds it (a text that is not one is written out first).
    void onPlaySound(const zv::Value& name, const zv::Value& volume);
    bool mute() const { return muted_; }
    void setMute(bool on);
    void refreshSoundLayers();

private:
    bool muted_ = false;
};
