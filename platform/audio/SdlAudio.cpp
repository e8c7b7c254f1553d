#include "platform/audio/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace zvp {
namespace {
SdlAudio* g_open = nullptr;  // the instance the mixer's callback reports to

class SdlClip : public AudioClip {
public:
    SdlClip(Mix_Chunk* c, double ms) : chunk(c), ms_(ms) {}
    ~SdlClip() override { Mix_FreeChunk(chunk); }
    double lengthMs() const override { return ms_; }
    Mix_Chunk* chunk;

private:
    double ms_;
};

int toMixVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }

// ALSA prints every failed probe of a machine without a sound card to stderr; SDL's own error says
// what went wrong in one line. The library is the one SDL opens later (same name, same handle).
void silentAlsa(const char*, int, const char*, int, const char*, ...) {}
void quietAlsa() {
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!lib) return true;  // no ALSA here: nothing to quieten
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&silentAlsa);
        return true;  // kept open: the handler must stay set for as long as SDL uses ALSA
    }();
    (void)done;
}
}  // namespace

struct SdlAudio::Slot {
    std::atomic<PlayId> id{0};
    std::atomic<bool> busy{false};
    // Main thread only:
    std::shared_ptr<AudioClip> clip;  // kept alive while the mixer may read it
    Mix_Chunk* sub = nullptr;         // the tail of the clip for a start past 0
    uint64_t startTicks = 0;
    double startMs = 0;
    bool looping = false;
};

SdlAudio::SdlAudio() = default;
SdlAudio::~SdlAudio() { close(); }

bool SdlAudio::open(std::string& error, int channels) {
    if (open_) return true;
    if (g_open) {
        error = "another audio output is open";
        return false;
    }
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    int outChannels = 0;
    Mix_QuerySpec(&frequency_, &format, &outChannels);
    frameBytes_ = (SDL_AUDIO_BITSIZE(format) / 8) * outChannels;
    channels_ = std::max(0, Mix_AllocateChannels(channels));  // a failed allocation reports no channels
    slots_ = std::make_unique<Slot[]>(static_cast<size_t>(channels_));
    g_open = this;
    Mix_ChannelFinished(&SdlAudio::channelDone);
    open_ = true;
    return true;
}

void SdlAudio::close() {
    if (!open_) return;
    // Closing reports nothing: forget the callback before halting what still plays.
    Mix_ChannelFinished(nullptr);
    for (int i = 0; i < channels_; ++i) slots_[static_cast<size_t>(i)].id.store(0);
    Mix_HaltChannel(-1);
    for (int i = 0; i < channels_; ++i) releaseSlot(slots_[static_cast<size_t>(i)]);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = nullptr;
    open_ = false;
}

void SdlAudio::channelDone(int channel) {
    // Audio thread, inside the mixer's lock: no mixer calls here.
    SdlAudio* self = g_open;
    if (!self || channel < 0 || channel >= self->channels_) return;
    Slot& s = self->slots_[static_cast<size_t>(channel)];
    const PlayId id = s.id.exchange(0);
    s.busy.store(false);
    if (id == 0) return;
    std::lock_guard<std::mutex> lock(self->finishedMutex_);
    if (self->onFinished_) self->onFinished_(id);
}

void SdlAudio::releaseSlot(Slot& s) {
    if (s.sub) Mix_FreeChunk(s.sub);
    s.sub = nullptr;
    s.clip.reset();
}

std::shared_ptr<AudioClip> SdlAudio::loadFile(const std::string& path) {
    if (!open_) return nullptr;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) return nullptr;
    const double ms = frameBytes_ && frequency_ ? double(c->alen) / frameBytes_ / frequency_ * 1000.0 : 0;
    return std::make_shared<SdlClip>(c, ms);
}

std::shared_ptr<AudioClip> SdlAudio::loadMemory(const void* data, size_t size) {
    if (!open_ || size > static_cast<size_t>(INT32_MAX)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!c) return nullptr;
    const double ms = frameBytes_ && frequency_ ? double(c->alen) / frameBytes_ / frequency_ * 1000.0 : 0;
    return std::make_shared<SdlClip>(c, ms);
}

PlayId SdlAudio::play(const std::shared_ptr<AudioClip>& clip, double startMs, int32_t loops) {
    auto* sc = dynamic_cast<SdlClip*>(clip.get());
    if (!open_ || !sc) return 0;
    int ch = -1;
    for (int i = 0; i < channels_; ++i)
        if (!slots_[static_cast<size_t>(i)].busy.load()) {
            ch = i;
            break;
        }
    if (ch < 0) return 0;
    Slot& s = slots_[static_cast<size_t>(ch)];
    releaseSlot(s);
    Mix_Chunk* chunk = sc->chunk;
    if (startMs > 0) {
        Uint32 offset = static_cast<Uint32>(startMs / 1000.0 * frequency_) * static_cast<Uint32>(frameBytes_);
        if (offset >= chunk->alen) return 0;
        s.sub = Mix_QuickLoad_RAW(chunk->abuf + offset, chunk->alen - offset);
        if (!s.sub) return 0;
        chunk = s.sub;
    }
    const PlayId id = nextId_.fetch_add(1);
    s.clip = clip;
    s.startMs = startMs;
    s.looping = loops != 0;
    s.startTicks = SDL_GetTicks64();
    s.id.store(id);
    s.busy.store(true);
    Mix_Volume(ch, MIX_MAX_VOLUME);
    // The mixer counts loops the same way: more passes after the first; its largest count is int.
    if (Mix_PlayChannel(ch, chunk, loops) < 0) {
        s.id.store(0);
        s.busy.store(false);
        releaseSlot(s);
        return 0;
    }
    return id;
}

int SdlAudio::channelOf(PlayId id) const {
    if (!open_ || id == 0) return -1;
    for (int i = 0; i < channels_; ++i)
        if (slots_[static_cast<size_t>(i)].id.load() == id) return i;
    return -1;
}

void SdlAudio::stop(PlayId id) {
    const int ch = channelOf(id);
    if (ch < 0) return;
    // Forget the id first, so that the halt's finish callback reports nothing.
    slots_[static_cast<size_t>(ch)].id.store(0);
    Mix_HaltChannel(ch);
}

double SdlAudio::position(PlayId id) const {
    const int ch = channelOf(id);
    if (ch < 0) return 0;
    const Slot& s = slots_[static_cast<size_t>(ch)];
    const double elapsed = double(SDL_GetTicks64() - s.startTicks);
    const double len = s.clip ? s.clip->lengthMs() : 0;
    const double span = len - s.startMs;
    if (span <= 0) return s.startMs;
    if (s.looping) return s.startMs + std::fmod(elapsed, span);
    return std::min(len, s.startMs + elapsed);
}

void SdlAudio::setVolume(PlayId id, double volume) {
    const int ch = channelOf(id);
    if (ch >= 0) Mix_Volume(ch, toMixVolume(volume));
}

void SdlAudio::setMasterVolume(double volume) {
    if (open_) Mix_MasterVolume(toMixVolume(volume));
}

double SdlAudio::masterVolume() const {
    if (!open_) return 1;
    return double(Mix_MasterVolume(-1)) / MIX_MAX_VOLUME;
}

void SdlAudio::setOnFinished(std::function<void(PlayId)> f) {
    std::lock_guard<std::mutex> lock(finishedMutex_);
    onFinished_ = std::move(f);
}

}  // namespace zvp
