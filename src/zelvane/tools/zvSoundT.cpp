/*
 * Plays registered clips for elements through one audio output shared by the process. Clips,
 * layers, master volume, mute and the list of running plays sit in a single static state, while
 * each tool owns the sound objects it creates. A play looks the clip up by name, creates a zvSound
 * under the tool and lets it start. When the output reports the end of a play, the report is
 * posted to the main loop, matched to its sound by play id and passed to channelComplete.
 * soundComplete then either starts a looping sound afresh or tells the element and releases the
 * sound.
 */
#include "zelvane/tools/zvSoundT.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/FakeAudio.h"
#include "zelvane/core/TextHash.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvSoundT, "zelvane.tools", 0)

namespace {
/// The output of a run without sound: it keeps only its last starts, as a headless run plays for ever.
std::unique_ptr<zvp::FakeAudio> headlessStandIn() {
    auto a = std::make_unique<zvp::FakeAudio>(true);
    a->setKeptStarts(zvSoundT::kStandInKeptStarts);
    return a;
}

struct SoundState {
    double master = 1;
    bool muted = false;
    // Searched by name on every sound played: hashed, and searched by view.
    std::unordered_map<std::string, std::unique_ptr<zvSoundLayer>, zv::TextHash, std::equal_to<>> layers;
    std::unordered_map<std::string, std::shared_ptr<zvp::AudioClip>, zv::TextHash, std::equal_to<>> registry;
    zvSoundLayer* lastLayer = nullptr;  // the layer found last; one of `layers`
    std::unique_ptr<zvp::FakeAudio> standIn = headlessStandIn();
    zvp::IAudio* audio = nullptr;
    // Play -> its zvSound (checked handle). Only the plays running now: a few, so a short list
    // searched in place costs less than a hashed node for every sound.
    std::vector<std::pair<zvp::PlayId, zv::Value>> watching;
    // Raised by each reset; an end report carries the value it was hooked under, so reports from
    // before the reset can be told apart.
    uint64_t epoch = 1;
};
SoundState& st() {
    static SoundState s;
    return s;
}

/// The clip registered under the name, or null; the registry's own pointer, not a copy.
const std::shared_ptr<zvp::AudioClip>* clipFor(std::string_view name) {
    auto& reg = st().registry;
    auto it = reg.find(name);
    return it == reg.end() ? nullptr : &it->second;
}

std::vector<std::pair<zvp::PlayId, zv::Value>>::iterator findPlay(zvp::PlayId id) {
    auto& w = st().watching;
    return std::find_if(w.begin(), w.end(), [id](const auto& e) { return e.first == id; });
}

// Removes in constant time by moving the last entry into the gap, so the order of the list is not
// kept and iterators to the removed and last entries are no longer usable.
void dropPlay(std::vector<std::pair<zvp::PlayId, zv::Value>>::iterator it) {
    auto& w = st().watching;
    // The last entry is simply popped; without the test it would be moved onto itself.
    if (it != w.end() - 1) *it = std::move(w.back());
    w.pop_back();
}

void hookFinished(zvp::IAudio& a) {
    const uint64_t epoch = st().epoch;
    // The output may report from its own thread: the end is handled on the main loop.
    a.setOnFinished([epoch](zvp::PlayId id) {
        zv::MainLoop::post([epoch, id] {
            SoundState& s = st();
            // A report posted before a reset may arrive after it, when its id could match a play
            // of the new output, so it is dropped.
            if (s.epoch != epoch) return;
            auto it = findPlay(id);
            if (it == s.watching.end()) return;
            // Read before dropPlay, which overwrites or removes this entry. The entry goes before
            // channelComplete runs, since a sound started from there could grow the list and
            // invalidate the iterator.
            zvSound* sound = it->second.as<zvSound>();
            dropPlay(it);
            if (sound) sound->channelComplete();
        });
    });
}
}  // namespace

void zvSoundT::bind(zv::Binder<zvSoundT>& b) {
    b.method<&zvSoundT::play>("play", false, "")
        .method<&zvSoundT::playAt>("playAt", 0.0, "")
        .ZV_METHOD(zvSoundT, stop)
        .method<&zvSoundT::remove>("remove")
        .property<&zvSoundT::volume, &zvSoundT::setVolume>("volume")
        .method<&zvSoundT::mute>("mute")
        .method<&zvSoundT::unMute>("unMute")
        .method<&zvSoundT::muted>("muted");
}

// The first clip under a name wins: a second add gives back the earlier clip and drops the new
// one. A null clip still finds a registered name, but registers nothing under a free one.
std::shared_ptr<zvp::AudioClip> zvSoundT::add(const std::shared_ptr<zvp::AudioClip>& clip, const std::string& name) {
    auto& reg = st().registry;
    auto it = reg.find(name);
    if (it != reg.end()) return it->second;
    if (!clip) return nullptr;
    reg.emplace(name, clip);
    return clip;
}

void zvSoundT::remove(const std::string& name) { st().registry.erase(name); }

std::shared_ptr<zvp::AudioClip> zvSoundT::registered(const std::string& name) {
    const auto* clip = clipFor(name);
    return clip ? *clip : nullptr;
}

std::shared_ptr<zvp::AudioClip> zvSoundT::loadClip(const std::string& url) {
    std::string path, error;
    if (!zvURLLoader::resolvePath(url, path, error)) {
        zv::log("zvSoundT load error", error + ". URL: " + url);
        return nullptr;
    }
    auto clip = audio().loadFile(path);
    if (!clip) {
        std::error_code ec;
        // Only chooses the wording of the log line. The error-code overload reports a failed file
        // check as false instead of throwing, and a directory also counts as no such file.
        const bool there = std::filesystem::is_regular_file(path, ec);
        zv::log("zvSoundT load error", std::string(there ? "not a sound it can play" : "no such file") + ". URL: " + url);
    }
    return clip;
}

zvSound* zvSoundT::play(const std::string& name, bool loop, const std::string& layer) {
    const auto* clip = clipFor(name);
    if (!clip || !*clip) return nullptr;
    auto* s = static_cast<zvSound*>(zvFactory::create(&zvSound::staticClass(), this));
    if (!s) return nullptr;
    // A sound that could not start is released at once, so the tool does not keep a silent object.
    if (!s->play(name, *clip, loop, layer)) {
        s->release();
        return nullptr;
    }
    return s;
}

zvSound* zvSoundT::playAt(const std::string& name, double ms, const std::string& layer) {
    const auto* clip = clipFor(name);
    if (!clip || !*clip) return nullptr;
    auto* s = static_cast<zvSound*>(zvFactory::create(&zvSound::staticClass(), this));
    if (!s) return nullptr;
    if (!s->playAt(name, *clip, ms, false, layer)) {
        s->release();
        return nullptr;
    }
    return s;
}

// Handles are gathered first because releasing a sound may change the list being walked. Each is
// checked again before its release, in case an earlier release took it along.
void zvSoundT::stop() {
    std::vector<zv::Value> sounds;
    for (zvAttachable* a : _createdObjects)
        if (zvObject* o = a->asAttachedObject(); o && o->classInfo().isA(zvSound::staticClass()))
            sounds.emplace_back(static_cast<const zvObject*>(o));
    for (const zv::Value& v : sounds)
        if (zvSound* s = v.as<zvSound>()) s->release();
}

void zvSoundT::soundComplete(zvSound* s) {
    const zv::Value handle(static_cast<const zvObject*>(s));
    // The name and layer are copied because the sound is released before the new one starts. The
    // element gets no onSoundEnd for this restart.
    if (s->loop()) {
        // A looping sound that ran out of loops starts over as a fresh sound.
        const std::string name = s->soundName();
        const std::string layerId = s->layer();
        s->release();
        play(name, true, layerId);
        return;
    }
    if (zvElement* e = element()) e->call(ZV_SYM("onSoundEnd"), handle);
    // The element's hook may have released the sound itself, so the handle is asked again before
    // releasing.
    if (zvSound* still = handle.as<zvSound>()) still->release();
}

zvSoundLayer& zvSoundT::layer(const std::string& id) {
    SoundState& s = st();
    // Nearly every sound asks for the same layer: the last one found is tried first.
    if (s.lastLayer && s.lastLayer->id() == id) return *s.lastLayer;
    auto it = s.layers.find(id);
    if (it == s.layers.end()) it = s.layers.emplace(id, std::make_unique<zvSoundLayer>(id)).first;
    s.lastLayer = it->second.get();
    return *s.lastLayer;
}

double zvSoundT::volume() { return st().master; }

void zvSoundT::setVolume(double v) {
    st().master = v;
    // While muted the new value is only stored. With volume 0.8, mute sends 0 to the output;
    // setting 0.5 then leaves the output at 0, and unMute sends 0.5.
    if (!st().muted) audio().setMasterVolume(v);
}

void zvSoundT::mute() {
    SoundState& s = st();
    // A second mute must stop here: it would read the output's 0 as the master volume, and unMute
    // would then restore silence.
    if (s.muted) return;
    s.muted = true;
    s.master = audio().masterVolume();
    audio().setMasterVolume(0);
}

void zvSoundT::unMute() {
    SoundState& s = st();
    if (!s.muted) return;
    s.muted = false;
    audio().setMasterVolume(s.master);
}

bool zvSoundT::muted() { return st().muted; }

zvp::IAudio& zvSoundT::audio() {
    SoundState& s = st();
    if (!s.audio) {
        s.audio = s.standIn.get();
        hookFinished(*s.audio);
    }
    return *s.audio;
}

void zvSoundT::setAudio(zvp::IAudio* a) {
    SoundState& s = st();
    // The outgoing output is unhooked before the switch, so it stops reporting ends to this tool's
    // list.
    if (s.audio) s.audio->setOnFinished(nullptr);
    s.audio = a;
    if (a) hookFinished(*a);
}

// An id has at most one entry: watching it again replaces the sound, so unwatch has a single entry
// to drop.
void zvSoundT::watch(zvp::PlayId id, zvSound* s) {
    zv::Value handle(static_cast<const zvObject*>(s));
    if (auto it = findPlay(id); it != st().watching.end()) it->second = std::move(handle);
    else st().watching.emplace_back(id, std::move(handle));
}

void zvSoundT::unwatch(zvp::PlayId id) {
    if (auto it = findPlay(id); it != st().watching.end()) dropPlay(it);
}

void zvSoundT::resetForTests() {
    SoundState& s = st();
    if (s.audio) s.audio->setOnFinished(nullptr);
    s.master = 1;
    s.muted = false;
    s.lastLayer = nullptr;
    s.layers.clear();
    s.registry.clear();
    s.watching.clear();
    s.standIn = headlessStandIn();
    s.audio = nullptr;
    ++s.epoch;
}
