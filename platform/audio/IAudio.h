#pragma once
// The sound output the framework plays through: clips, plays on channels, per-play and global
// volume. Two backends: SDL2_mixer (SdlAudio) and a recording stand-in for tests and headless
// runs (FakeAudio).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zvp {

/// A decoded sound, ready to play.
class AudioClip {
public:
    virtual ~AudioClip() = default;
    virtual double lengthMs() const = 0;
};

/// One start of a clip on a channel; 0 means none.
using PlayId = uint64_t;

class IAudio {
public:
    virtual ~IAudio() = default;
    /// Null when the file cannot be read or decoded.
    virtual std::shared_ptr<AudioClip> loadFile(const std::string& path) = 0;
    virtual std::shared_ptr<AudioClip> loadMemory(const void* data, size_t size) = 0;
    /// Starts the clip `startMs` into it; it plays `loops` more times from that point after the
    /// first pass. Gives 0 when no channel is free.
    virtual PlayId play(const std::shared_ptr<AudioClip>& clip, double startMs, int32_t loops) = 0;
    /// Stops a play; no finish is reported for it.
    virtual void stop(PlayId id) = 0;
    /// Milliseconds into the clip where the play is now.
    virtual double position(PlayId id) const = 0;
    /// Volume of one play, 0 to 1.
    virtual void setVolume(PlayId id, double volume) = 0;
    /// The global volume over every play, 0 to 1.
    virtual void setMasterVolume(double volume) = 0;
    virtual double masterVolume() const = 0;
    /// Called when a play ends by itself, possibly on the audio thread.
    virtual void setOnFinished(std::function<void(PlayId)> onFinished) = 0;
};

}  // namespace zvp
