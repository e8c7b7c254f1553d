#pragma once
// The recording stand-in: it plays nothing, keeps what was asked of it, and ends plays when a
// test says so, or, for headless runs, ends every play that does not loop as soon as it starts
// (no time passes for sound there). Clips are WAV images (only their header is read) or Ogg files
// (taken undecoded, of unknown length).
#include <cstddef>
#include <deque>
#include <limits>
#include <map>

#include "platform/audio/IAudio.h"

namespace zvp {

class FakeAudio : public IAudio {
public:
    struct Play {
        PlayId id = 0;
        std::shared_ptr<AudioClip> clip;
        double startMs = 0;
        int32_t loops = 0;
        double volume = 1;
        double positionMs = 0;
    };

    std::shared_ptr<AudioClip> loadFile(const std::string& path) override;
    std::shared_ptr<AudioClip> loadMemory(const void* data, size_t size) override;
    PlayId play(const std::shared_ptr<AudioClip>& clip, double startMs, int32_t loops) override;
    void stop(PlayId id) override;
    double position(PlayId id) const override;
    void setVolume(PlayId id, double volume) override;
    void setMasterVolume(double volume) override;
    double masterVolume() const override;
    void setOnFinished(std::function<void(PlayId)> onFinished) override;

    explicit FakeAudio(bool finishAtOnce = false) : finishAtOnce_(finishAtOnce) {}
    /// How many plays may run at once (32 by default); later starts get no channel.
    void setChannels(size_t n) { channels_ = n; }
    /// Ends a running play as if it had played out, and reports it.
    void finish(PlayId id);
    void setPosition(PlayId id, double ms);
    /// The running plays, by id.
    const std::map<PlayId, Play>& playing() const { return playing_; }
    const Play* find(PlayId id) const;
    /// The starts made, in order (stopped and finished ones included), with the volume it was
    /// last given: every one, or only the newest `keptStarts` of them.
    const std::deque<Play>& started() const { return started_; }
    const std::deque<PlayId>& stopped() const { return stopped_; }
    /// Bounds the record of starts and stops: a headless run plays sounds for ever, a test looks
    /// at the last few.
    void setKeptStarts(size_t n);

private:
    std::map<PlayId, Play> playing_;
    std::deque<Play> started_;
    std::deque<PlayId> stopped_;
    PlayId firstKept_ = 1;  // the id of started_.front()
    size_t kept_ = std::numeric_limits<size_t>::max();
    std::function<void(PlayId)> onFinished_;
    PlayId next_ = 1;
    size_t channels_ = 32;
    bool finishAtOnce_ = false;
    double master_ = 1;
};

}  // namespace zvp
