#pragma once
// Sounds for elements: a process-wide registry of clips by name, volume layers, the master volume
// and mute, and playback. A sound tool owns the sounds it started; they stop when it goes.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/audio/IAudio.h"
#include "zelvane/tools/helpers/zvSound.h"
#include "zelvane/tools/helpers/zvSoundLayer.h"
#include "zelvane/zvTool.h"

class zvSoundT : public zvTool {
    ZV_CLASS(zvSoundT, zvTool)
public:
    /// Registers the clip when the name is free; gives the clip registered under the name.
    static std::shared_ptr<zvp::AudioClip> add(const std::shared_ptr<zvp::AudioClip>& clip, const std::string& name);
    static void remove(const std::string& name);
    static std::shared_ptr<zvp::AudioClip> registered(const std::string& name);
    /// Reads a sound file (a path under the data root) through the output; null, logged, on failure.
    static std::shared_ptr<zvp::AudioClip> loadClip(const std::string& url);

    /// Starts a registered sound; null for an unknown name or when no channel is free.
    zvSound* play(const std::string& name, bool loop = false, const std::string& layer = "");
    zvSound* playAt(const std::string& name, double ms, const std::string& layer = "");
    /// Stops every sound of this tool; no onSoundEnd.
    void stop();

    /// The layer of that id, made (volume 1, not muted) on first use.
    static zvSoundLayer& layer(const std::string& id);
    static double volume();
    static void setVolume(double v);
    static void mute();
    static void unMute();
    static bool muted();

    /// The output sounds go to; until the platform sets a real one, a recording stand-in on which
    /// a sound that does not loop ends at once (headless runs). It records only its newest starts.
    static constexpr size_t kStandInKeptStarts = 64;
    static zvp::IAudio& audio();
    static void setAudio(zvp::IAudio* audio);
    /// Registry, layers, master volume and mute back to their start; the stand-in output again.
    static void resetForTests();

    // Used by zvSound:
    static void watch(zvp::PlayId id, zvSound* s);
    static void unwatch(zvp::PlayId id);
    void soundComplete(zvSound* s);
};
