/*
 * Runs the dice scene under a manual clock and records what it sends. start() boots the app, seeds
 * the generator and creates the scene and the recorder; frame() then moves time on, and the bound
 * handlers store each message with its frame and time. untilReported() repeats frames until the
 * recorder holds a new result.
 */
#include "views/DiceFixture.h"

ZV_REGISTER(DiceRecorder, "tests.views", zv::IListener)
void DiceRecorder::bind(zv::Binder<DiceRecorder>& b) {
    b.ZV_METHOD(DiceRecorder, onRollDie)
        .ZV_METHOD(DiceRecorder, onChanceRollResults)
        .ZV_METHOD(DiceRecorder, onRollResult)
        .ZV_METHOD(DiceRecorder, onShowRemoteRoll)
        .ZV_METHOD(DiceRecorder, onPlaySound);
}

void DiceRecorder::add(std::string s) {
    seen.push_back({std::move(s), frame, zv::clock().nowMs()});
}

std::vector<std::string> DiceRecorder::messages() const {
    std::vector<std::string> out;
    for (const Entry& e : seen) out.push_back(e.what);
    return out;
}

size_t DiceRecorder::results() const {
    size_t n = 0;
    // rfind from position 0 only matches at the start, so each entry that is not a sound adds 1.
    for (const Entry& e : seen) n += e.what.rfind("PlaySound:", 0) != 0;
    return n;
}

void DiceFixture::start(bool gl, uint64_t seed) {
    FrameworkTest::SetUp();
    DataLoader::path = std::string(ZV_DATA_DIR) + "/";
    boot(1024, 768, gl);
    zv::Random::seed(seed);
    dice = zv::create<DiceScene>();
    rec = zv::create<DiceRecorder>();
}

void DiceFixture::frame(double ms) {
    zv::MainLoop::advance(clock, ms);
    // The number goes up between the two halves of a frame: messages sent by the clock step carry
    // the old number, those from the 3D step the new one.
    ++rec->frame;
    tn3DScene::enterFrame();
}

// The time comes back in both cases, so a caller must check results() to tell a report from a
// timeout.
double DiceFixture::untilReported(double limitMs) {
    const double start = clock.nowMs();
    const size_t before = rec->results();
    while (rec->results() == before && clock.nowMs() - start < limitMs) frame();
    return clock.nowMs() - start;
}
