/*
 * Simulates sound output in memory: a start is entered in a map of running plays and in a log of
 * starts, and leaves the map through stop or finish, of which finish alone calls the callback. Ids
 * rise by one for each accepted start, so a start's place in the log is its id minus the id at the
 * front. Trimming the log must therefore pop the front and advance that id together.
 */
#include "platform/audio/FakeAudio.h"

#include <cstring>

#include <fstream>
#include <iterator>

#include "platform/audio/WavInfo.h"

namespace zvp {
namespace {
class FakeClip : public AudioClip {
public:
    explicit FakeClip(double ms) : ms_(ms) {}
    double lengthMs() const override { return ms_; }

private:
    double ms_;
};
}  // namespace

std::shared_ptr<AudioClip> FakeAudio::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return loadMemory(bytes.data(), bytes.size());
}

std::shared_ptr<AudioClip> FakeAudio::loadMemory(const void* data, size_t size) {
    const auto info = readWavInfo(data, size);
    if (info) return std::make_shared<FakeClip>(info->lengthMs());
    // The game ships Ogg Vorbis: the stand-in takes such a file without decoding it (length unknown).
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return std::make_shared<FakeClip>(0.0);
    return nullptr;
}

PlayId FakeAudio::play(const std::shared_ptr<AudioClip>& clip, double startMs, int32_t loops) {
    // A refused start uses up no id and leaves no log entry, which keeps the logged ids
    // consecutive.
    if (!clip || playing_.size() >= channels_) return 0;
    Play p;
    p.id = next_++;
    p.clip = clip;
    p.startMs = startMs;
    p.loops = loops;
    p.positionMs = startMs;
    playing_[p.id] = p;
    started_.push_back(p);
    // With a limit of 2, the start of id 3 drops id 1 and leaves firstKept_ at 2.
    if (started_.size() > kept_) {
        started_.pop_front();
        ++firstKept_;
    }
    // The callback runs before play returns, so a listener hears of the id before the caller has
    // it.
    if (finishAtOnce_ && loops == 0) finish(p.id);
    return p.id;
}

void FakeAudio::stop(PlayId id) {
    if (!playing_.erase(id)) return;
    stopped_.push_back(id);
    if (stopped_.size() > kept_) stopped_.pop_front();
}

double FakeAudio::position(PlayId id) const {
    const Play* p = find(id);
    return p ? p->positionMs : 0;
}

void FakeAudio::setVolume(PlayId id, double volume) {
    auto it = playing_.find(id);
    if (it != playing_.end()) it->second.volume = volume;
    // The first test stops the unsigned subtraction from wrapping for a start already trimmed;
    // with firstKept_ at 5, id 7 is entry 2.
    if (id >= firstKept_ && id - firstKept_ < started_.size()) started_[id - firstKept_].volume = volume;
}

void FakeAudio::setKeptStarts(size_t n) {
    kept_ = n;
    while (started_.size() > kept_) {
        started_.pop_front();
        ++firstKept_;
    }
    while (stopped_.size() > kept_) stopped_.pop_front();
}

void FakeAudio::setMasterVolume(double volume) { master_ = volume; }
double FakeAudio::masterVolume() const { return master_; }
void FakeAudio::setOnFinished(std::function<void(PlayId)> f) { onFinished_ = std::move(f); }

void FakeAudio::finish(PlayId id) {
    // Erasing first frees the channel, so the callback may start another play, and finishing twice
    // reports once.
    if (!playing_.erase(id)) return;
    if (onFinished_) onFinished_(id);
}

void FakeAudio::setPosition(PlayId id, double ms) {
    auto it = playing_.find(id);
    if (it != playing_.end()) it->second.positionMs = ms;
}

// The pointer stays valid until that play is stopped or finished.
const FakeAudio::Play* FakeAudio::find(PlayId id) const {
    auto it = playing_.find(id);
    return it == playing_.end() ? nullptr : &it->second;
}

}  // namespace zvp
