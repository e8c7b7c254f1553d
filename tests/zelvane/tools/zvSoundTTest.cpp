/*
 * Plays short sounds into a fake audio output and checks what that output was asked to do: start
 * place, loop count, volume, stop. The cases play through an element's sound() tool, which starts
 * registered clips by name; the sound's channel id then leads back to its record in the fake. An
 * end takes two steps, finish() on the fake and drainPosted() on the main loop, and the element
 * hears of it in the second. Clips, layers, mute and master volume are reached through static
 * calls on zvSoundT, so the sounds of a case share them.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <vector>

#include "../LoaderFixture.h"
#include "platform/audio/FakeAudio.h"
#include "zelvane/core/zvBus.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/zvSoundT.h"

using ::testing::ElementsAre;

namespace {
/// A mono 16-bit PCM WAV image of `ms` milliseconds of silence at 8 kHz.
std::string tinyWav(int ms) {
    // One millisecond is 16 bytes, so the division is exact and never splits a sample: 250 ms
    // gives 4000 bytes. The product is formed in 32 bits first, which holds up to 268435 ms.
    const uint32_t rate = 8000, bytes = rate * 2 * static_cast<uint32_t>(ms) / 1000;
    std::string w;
    // WAV numbers are little-endian; shifting writes the lowest byte first on whatever host, so
    // 8000 (0x1F40) goes out as 40 1F 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff); };
    auto u16 = [&](uint16_t v) { w += static_cast<char>(v & 0xff); w += static_cast<char>(v >> 8); };
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's head make the 36, so 250 ms gives 4036.
    w += "RIFF"; u32(36 + bytes); w += "WAVEfmt "; u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    w += "data"; u32(bytes); w.append(bytes, '\0');
    return w;
}
}  // namespace

// Gives each case its own fake output, an app root, an element that records its callbacks, and a
// 250 ms clip registered as button_click.
class SoundTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Only the address is handed over; the fake stays a member of the fixture.
        zvSoundT::setAudio(&fake);
        root = std::make_unique<zvApp>();
        owner = zvApp::create<LoadRecorder>();
        const std::string wav = tinyWav(250);
        clip = fake.loadMemory(wav.data(), wav.size());
        // A fatal failure here makes GoogleTest skip the test body, so no case runs without its
        // clip.
        ASSERT_NE(clip, nullptr);
        zvSoundT::add(clip, "button_click");
    }
    void TearDown() override {
        // Resetting by hand ends the root before the framework is torn down; left to the fixture's
        // destructor, it would go after.
        root.reset();
        FrameworkTest::TearDown();
    }
    // Dereferences what find() gives, so the sound must be playing: a paused one has channel 0 and
    // no record.
    double outVolume(const zvSound* s) const { return fake.find(s->channel())->volume; }
    zvp::FakeAudio fake;
    std::unique_ptr<zvApp> root;
    LoadRecorder* owner = nullptr;
    std::shared_ptr<zvp::AudioClip> clip;
};

// Adding under a taken name returns the clip already there and drops the new one; the length of
// 250 rather than 100 shows which of the two plays.
TEST_F(SoundTest, RegistryKeepsTheFirstSoundOfAName) {
    EXPECT_NEAR(clip->lengthMs(), 250, 1e-9);
    const std::string other = tinyWav(100);
    auto second = fake.loadMemory(other.data(), other.size());
    EXPECT_EQ(zvSoundT::add(second, "button_click"), clip);
    EXPECT_EQ(zvSoundT::registered("button_click"), clip);
    EXPECT_EQ(owner->sound()->play("unknown"), nullptr);
    EXPECT_TRUE(logLines.empty()) << "an unknown name plays nothing, silently";
    zvSound* s = owner->sound()->play("button_click");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length(), 250);
    zvSoundT::remove("button_click");
    EXPECT_NE(fake.find(s->channel()), nullptr) << "removing a name leaves playing sounds alone";
    EXPECT_EQ(owner->sound()->play("button_click"), nullptr);
}

TEST_F(SoundTest, StartsAsAskedOnTheOutput) {
    zvSound* once = owner->sound()->play("button_click");
    zvSound* loop = owner->sound()->play("button_click", true, "fx");
    zvSound* at = owner->sound()->playAt("button_click", 120, "fx");
    ASSERT_TRUE(once && loop && at);
    ASSERT_EQ(fake.started().size(), 3u);
    EXPECT_EQ(fake.started()[0].loops, 0);
    // Looping is a repeat count at the largest signed 32-bit value, not an endless mode, so it can
    // run out; a later case covers that.
    EXPECT_EQ(fake.started()[1].loops, 2147483647);
    EXPECT_EQ(fake.started()[2].startMs, 120);
    EXPECT_EQ(fake.started()[2].loops, 0) << "playAt never loops";
    EXPECT_EQ(loop->layer(), "fx");
}

// The output gets the sound's own volume times its layer's, or 0 while the layer is muted. For b
// that is 0.4 * 0.5 = 0.2 after unMute(), so muting must not overwrite the sound's own 0.4.
TEST_F(SoundTest, LayerMuteAndVolumeArithmetic) {
    zvSoundLayer& fx = zvSoundT::layer("fx");
    zvSound* a = owner->sound()->play("button_click", false, "fx");
    zvSound* b = owner->sound()->play("button_click", false, "fx");
    zvSound* free = owner->sound()->play("button_click");
    b->setVolume(0.4);
    EXPECT_DOUBLE_EQ(outVolume(b), 0.4);
    fx.mute();
    EXPECT_DOUBLE_EQ(outVolume(a), 0);
    EXPECT_DOUBLE_EQ(outVolume(b), 0);
    EXPECT_DOUBLE_EQ(outVolume(free), 1) << "a sound without a layer ignores layers";
    fx.setVolume(0.5);
    EXPECT_DOUBLE_EQ(outVolume(a), 0) << "a muted layer's volume waits for unMute";
    fx.unMute();
    EXPECT_DOUBLE_EQ(outVolume(a), 0.5);
    EXPECT_DOUBLE_EQ(outVolume(b), 0.2);
    fx.setVolume(0.8);
    EXPECT_DOUBLE_EQ(outVolume(a), 0.8);
    // A layer never used before starts at volume 1, not muted.
    EXPECT_DOUBLE_EQ(zvSoundT::layer("ui").volume(), 1);
    EXPECT_FALSE(zvSoundT::layer("ui").muted());
    EXPECT_DOUBLE_EQ(zvSoundT::layer("fx").volume(), 0.8) << "each name keeps its own layer";
    // The reset makes new layers, so the fx reference taken above must not be used past this
    // point; the check looks the layer up by name.
    zvSoundT::resetForTests();
    EXPECT_DOUBLE_EQ(zvSoundT::layer("fx").volume(), 1) << "a reset makes the layers again";
    zvSoundT::setAudio(&fake);
}

TEST_F(SoundTest, MasterMuteKeepsTheVolumeToRestore) {
    // Set on the output itself, not through zvSoundT, so mute() has to take the level from there
    // before it writes 0.
    fake.setMasterVolume(0.7);
    zvSoundT::mute();
    EXPECT_TRUE(zvSoundT::muted());
    EXPECT_DOUBLE_EQ(zvSoundT::volume(), 0.7);
    EXPECT_DOUBLE_EQ(fake.masterVolume(), 0);
    zvSoundT::unMute();
    EXPECT_DOUBLE_EQ(fake.masterVolume(), 0.7);
    zvSoundT::mute();
    zvSoundT::setVolume(0.3);
    EXPECT_DOUBLE_EQ(fake.masterVolume(), 0) << "written while muted, it only waits";
    zvSoundT::unMute();
    EXPECT_DOUBLE_EQ(fake.masterVolume(), 0.3);
    zvSoundT::setVolume(0.9);
    EXPECT_DOUBLE_EQ(fake.masterVolume(), 0.9);
}

TEST_F(SoundTest, EndOfASoundCallsOnSoundEndOnceThenItGoes) {
    zvSound* s = owner->sound()->play("button_click");
    // Stands in for the raw pointer, which dangles once the sound is gone; asObject() then gives
    // null instead.
    const zv::Value handle(static_cast<const zvObject*>(s));
    fake.finish(s->channel());
    EXPECT_TRUE(owner->calls.empty()) << "the end arrives through the main loop";
    zv::MainLoop::drainPosted();
    EXPECT_THAT(owner->calls, ElementsAre("soundEnd"));
    EXPECT_EQ(owner->values[0].asObject(), nullptr);
    EXPECT_EQ(handle.asObject(), nullptr);
}

TEST_F(SoundTest, SoundsEndingInAnyOrderEachEndOnlyThemselves) {
    std::vector<zvSound*> sounds;
    std::vector<zv::Value> handles;
    for (int i = 0; i < 4; ++i) {
        sounds.push_back(owner->sound()->play("button_click"));
        handles.emplace_back(static_cast<const zvObject*>(sounds.back()));
    }
    // Taken up front, because channel() cannot be asked of a sound that has already ended.
    std::vector<zvp::PlayId> channels;
    for (zvSound* s : sounds) channels.push_back(s->channel());
    std::vector<bool> ended(4, false);
    size_t count = 0;
    // Ends an inner sound, the last, the first, then the one left. After 1 and 3, only those two
    // handles are null and the owner has two calls.
    for (size_t i : {1u, 3u, 0u, 2u}) {
        SCOPED_TRACE(i);
        fake.finish(channels[i]);
        zv::MainLoop::drainPosted();
        ended[i] = true;
        EXPECT_EQ(owner->calls.size(), ++count);
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(handles[k].asObject() == nullptr, ended[k]) << k;
    }
}

// A loop whose count is used up is replaced, not continued: the old sound is released and a fresh
// one started, so pointers to the old one are dead and its volume of 0.3 is lost.
TEST_F(SoundTest, LoopThatRunsOutStartsOverWithoutOnSoundEnd) {
    zvSound* s = owner->sound()->play("button_click", true, "fx");
    s->setVolume(0.3);
    const zv::Value handle(static_cast<const zvObject*>(s));
    fake.finish(s->channel());
    zv::MainLoop::drainPosted();
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_EQ(handle.asObject(), nullptr);
    // Fatal, because the next line dereferences begin().
    ASSERT_EQ(fake.playing().size(), 1u);
    const auto& again = fake.playing().begin()->second;
    EXPECT_EQ(again.loops, 2147483647);
    EXPECT_DOUBLE_EQ(again.volume, 1) << "the new sound starts at volume 1";
}

TEST_F(SoundTest, StopAndReleaseEndSoundsWithoutOnSoundEnd) {
    owner->sound()->play("button_click");
    owner->sound()->play("button_click", true);
    owner->sound()->stop();
    EXPECT_TRUE(fake.playing().empty());
    EXPECT_EQ(fake.stopped().size(), 2u);
    owner->sound()->play("button_click");
    owner->release();
    EXPECT_TRUE(fake.playing().empty()) << "sounds stop with the element that played them";
    // Drained so that an end still waiting in the queue would show up in the calls.
    zv::MainLoop::drainPosted();
    EXPECT_TRUE(owner->calls.empty());
}

// With the single channel taken, the second play() returns null, so callers have to check the
// result.
TEST_F(SoundTest, NoFreeChannelGivesNone) {
    fake.setChannels(1);
    EXPECT_NE(owner->sound()->play("button_click"), nullptr);
    EXPECT_EQ(owner->sound()->play("button_click"), nullptr);
    EXPECT_EQ(owner->sound()->_createdObjects.size(), 1u) << "the refused sound was released";
}

TEST_F(SoundTest, PauseKeepsThePlaceAndResumePlaysOnFromIt) {
    zvSound* s = owner->sound()->play("button_click", true, "fx");
    s->setVolume(0.6);
    fake.setPosition(s->channel(), 80);
    // Pausing gives the channel back and keeps only the position; resuming is a new start from
    // there, with a new record in the fake.
    s->soundPause();
    EXPECT_EQ(s->channel(), 0u);
    EXPECT_DOUBLE_EQ(s->pausePosition(), 80);
    EXPECT_TRUE(fake.playing().empty());
    zvSoundT::layer("fx").mute();  // ignored while paused, applied on resume
    s->setVolume(0.5);
    s->soundResume();
    ASSERT_NE(s->channel(), 0u);
    const auto* p = fake.find(s->channel());
    EXPECT_EQ(p->startMs, 80);
    EXPECT_EQ(p->loops, 2147483647);
    // The sound's own volume is 0.5 by now, but its layer was muted meanwhile, so the new start is
    // silent.
    EXPECT_DOUBLE_EQ(p->volume, 0);
    zvSoundT::layer("fx").unMute();
    EXPECT_DOUBLE_EQ(outVolume(s), 0.5);
    // No channel on resume: the sound is released.
    s->soundPause();
    fake.setChannels(0);
    // Taken before the resume, since s may no longer be used once the sound is released.
    const zv::Value handle(static_cast<const zvObject*>(s));
    s->soundResume();
    EXPECT_EQ(handle.asObject(), nullptr);
}

TEST_F(SoundTest, ClipsLoadFromTheDataRoot) {
    ScratchDir dir;
    dir.write("sounds/click.wav", tinyWav(40));
    // Relative clip paths are resolved against this root, so it has to be set before loadClip().
    zvURLLoader::setDataRoot(dir.path.string());
    auto c = zvSoundT::loadClip("./sounds/click.wav");
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->lengthMs(), 40, 1e-9);
    EXPECT_EQ(zvSoundT::loadClip("./sounds/none.wav"), nullptr);
    EXPECT_TRUE(logged("zvSoundT load error"));
}

// Sets no output, so zvSoundT supplies a FakeAudio of its own. There a one-shot sound ends at the
// next drain, whatever its clip's length, while a looping one stays.
TEST_F(FrameworkTest, HeadlessSoundsEndAtOnceUnlessTheyLoop) {
    zvApp root;
    auto* owner = zvApp::create<LoadRecorder>();
    const std::string wav = tinyWav(100);
    zvSoundT::add(zvSoundT::audio().loadMemory(wav.data(), wav.size()), "click");
    zvSound* once = owner->sound()->play("click");
    ASSERT_NE(once, nullptr);
    once->setVolume(0.5);
    zvSound* loop = owner->sound()->play("click", true);
    zv::MainLoop::drainPosted();
    EXPECT_THAT(owner->calls, ElementsAre("soundEnd"));
    const zv::Value loopHandle(static_cast<const zvObject*>(loop));
    EXPECT_NE(loopHandle.asObject(), nullptr);
    auto& standIn = dynamic_cast<zvp::FakeAudio&>(zvSoundT::audio());
    ASSERT_EQ(standIn.started().size(), 2u);
    EXPECT_DOUBLE_EQ(standIn.started()[0].volume, 0.5) << "the record keeps the volume it was given";
    // Many sounds in a long headless game never run out of channels.
    for (int i = 0; i < 100; ++i) owner->sound()->play("click");
    zv::MainLoop::drainPosted();
    zvSound* last = owner->sound()->play("click");
    ASSERT_NE(last, nullptr);
    last->setVolume(0.25);
    // Nor does its record of starts grow with it; the newest start is still the one a volume reaches.
    EXPECT_EQ(standIn.started().size(), zvSoundT::kStandInKeptStarts);
    EXPECT_DOUBLE_EQ(standIn.started().back().volume, 0.25);
    EXPECT_DOUBLE_EQ(standIn.started().front().volume, 1);
}

// Leaves a looping, quiet, layered, paused sound behind and checks that none of this reaches the
// next user of the same object.
TEST_F(SoundTest, ASoundPlayedAgainFromThePoolStartsAsANewOne) {
    zvSound* first = owner->sound()->play("button_click", true, "fx");
    ASSERT_NE(first, nullptr);
    first->setVolume(0.3);
    fake.setPosition(first->channel(), 60);
    first->soundPause();
    const zv::Value handle(static_cast<const zvObject*>(first));
    owner->sound()->stop();
    // Released sounds become available for reuse here; without this call the next play() need not
    // return the same object.
    zvFactory::poolRecycledObjects();
    EXPECT_EQ(handle.asObject(), nullptr);
    zvSound* again = owner->sound()->play("button_click");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, first) << "sounds are pooled";
    EXPECT_EQ(again->layer(), "");
    EXPECT_FALSE(again->loop());
    EXPECT_DOUBLE_EQ(again->volume(), 1);
    EXPECT_DOUBLE_EQ(again->pausePosition(), -1);
    EXPECT_DOUBLE_EQ(outVolume(again), 1);
    // A reused sound that subscribed again on top of its old subscription would make this 2 and
    // handle each refresh twice.
    EXPECT_EQ(zvBus::listenerCount(zv::Symbol::forMessage("RefreshSoundTransforms")), 1u) << "it listens once";
    fake.finish(again->channel());
    zv::MainLoop::drainPosted();
    EXPECT_THAT(owner->calls, ElementsAre("soundEnd"));
}
