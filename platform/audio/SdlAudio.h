#pragma once
// Sound output through SDL2_mixer. Plays run on mixer channels picked here, so that the mixer's
// finish callback (on the audio thread) can always tell which play ended.
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/audio/IAudio.h"

struct Mix_Chunk;

namespace zvp {

class SdlAudio : public IAudio {
public:
    SdlAudio();
    ~SdlAudio() override;
    /// Opens the default output device with `channels` mixer channels; false and the reason when
    /// the device cannot be opened. One instance may be open at a time.
    bool open(std::string& error, int channels = 32);
    void close();
    bool isOpen() const { return open_; }

    std::shared_ptr<AudioClip> loadFile(const std::string& path) override;
    std::shared_ptr<AudioClip> loadMemory(const void* data, size_t size) override;
    PlayId play(const std::shared_ptr<AudioClip>& clip, double startMs, int32_t loops) override;
    void stop(PlayId id) override;
    double position(PlayId id) const override;
    void setVolume(PlayId id, double volume) override;
    void setMasterVolume(double volume) override;
    double masterVolume() const override;
    void setOnFinished(std::function<void(PlayId)> onFinished) override;

private:
    struct Slot;
    static void channelDone(int channel);
    int channelOf(PlayId id) const;
    void releaseSlot(Slot& s);

    bool open_ = false;
    int channels_ = 0;
    int frequency_ = 0;
    int frameBytes_ = 0;
    std::unique_ptr<Slot[]> slots_;
    std::atomic<uint64_t> nextId_{1};
    std::mutex finishedMutex_;
    std::function<void(PlayId)> onFinished_;
};

}  // namespace zvp
