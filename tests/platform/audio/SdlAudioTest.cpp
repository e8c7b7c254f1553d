// The SDL2_mixer backend on SDL's dummy audio driver: no sound card is needed, yet the mixer
// thread runs, so plays really end and report it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/audio/SdlAudio.h"
#include "platform/audio/WavInfo.h"

namespace {
// Builds a mono 16-bit PCM WAV in memory: a 44-byte header, then a short repeating ramp of
// samples. For 60 ms, bytes is 8000 * 2 * 60 / 1000 = 960, which is 480 samples. The RIFF size
// field is 36 + bytes because it leaves out the first eight bytes of the file.
std::string tinyWav(int ms) {
    const uint32_t rate = 8000, bytes = rate * 2 * static_cast<uint32_t>(ms) / 1000;
    std::string w;
    // Both writers put the lowest byte first, as RIFF demands, whatever the byte order of the
    // machine.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff); };
    auto u16 = [&](uint16_t v) { w += static_cast<char>(v & 0xff); w += static_cast<char>(v >> 8); };
    w += "RIFF"; u32(36 + bytes); w += "WAVEfmt "; u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    w += "data"; u32(bytes);
    for (uint32_t i = 0; i < bytes / 2; ++i) u16(static_cast<uint16_t>((i % 16) * 1000));
    return w;
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(audio.open(error, 2)) << error;
        // The report comes from the mixer thread while the test thread reads the set, so both
        // sides take m before they touch finished.
        audio.setOnFinished([this](zvp::PlayId id) {
            std::lock_guard<std::mutex> lock(m);
            finished.insert(id);
        });
        const std::string wav = tinyWav(60);
        clip = audio.loadMemory(wav.data(), wav.size());
        ASSERT_NE(clip, nullptr);
    }
    // Closes while m and finished, which the callback uses, still exist; audio is declared before
    // them and so would be destroyed after them.
    void TearDown() override { audio.close(); }
    bool finishedNow(zvp::PlayId id) {
        std::lock_guard<std::mutex> lock(m);
        return finished.count(id) != 0;
    }
    // Polls for up to three seconds. The lock is held only inside finishedNow, so the mixer thread
    // can insert between two looks.
    bool waitFinished(zvp::PlayId id) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            if (finishedNow(id)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    zvp::SdlAudio audio;
    std::shared_ptr<zvp::AudioClip> clip;
    std::mutex m;
    std::set<zvp::PlayId> finished;
};
}  // namespace

TEST(WavInfoTest, ReadsPcmHeadersAndRefusesOthers) {
    const std::string wav = tinyWav(250);
    const auto info = zvp::readWavInfo(wav.data(), wav.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, 8000u);
    EXPECT_NEAR(info->lengthMs(), 250, 1e-9);
    EXPECT_FALSE(zvp::readWavInfo("RIFF....WAVX", 12));
    const std::string cut = wav.substr(0, 30);  // the format chunk runs past the end
    EXPECT_FALSE(zvp::readWavInfo(cut.data(), cut.size()));
}

TEST_F(SdlAudioTest, PlaysEndAndReportTheirId) {
    EXPECT_NEAR(clip->lengthMs(), 60, 1);
    const zvp::PlayId id = audio.play(clip, 0, 0);
    ASSERT_NE(id, 0u);
    audio.setVolume(id, 0.5);
    EXPECT_TRUE(waitFinished(id));
}

TEST_F(SdlAudioTest, StopReportsNothingAndChannelsRunOut) {
    const zvp::PlayId a = audio.play(clip, 0, 1000);
    const zvp::PlayId b = audio.play(clip, 20, 1000);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(audio.play(clip, 0, 0), 0u) << "two channels, both busy";
    EXPECT_GE(audio.position(b), 20);
    audio.stop(a);
    audio.stop(b);
    // Leaves time for a wrong report to arrive; without the wait the two checks below could pass
    // merely by being early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(finishedNow(a));
    EXPECT_FALSE(finishedNow(b));
    EXPECT_NE(audio.play(clip, 0, 0), 0u) << "a stopped play frees its channel";
    EXPECT_EQ(audio.play(clip, 1000, 0), 0u) << "a start past the end plays nothing";
}

TEST_F(SdlAudioTest, MasterVolumeReadsBack) {
    audio.setMasterVolume(0.5);
    // SDL_mixer keeps volume as a whole number from 0 to 128, so a value may come back up to one
    // step away.
    EXPECT_NEAR(audio.masterVolume(), 0.5, 1.0 / 128);
    audio.setMasterVolume(1);
    EXPECT_DOUBLE_EQ(audio.masterVolume(), 1);
}
