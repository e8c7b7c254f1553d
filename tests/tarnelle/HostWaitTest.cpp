// The window's loop between passes: it sleeps in the runtime until the next timer is due, and never
// polls in a busy loop because the time left is less than a millisecond.
#include <gtest/gtest.h>

#include <vector>

#include "support/SceneFixture.h"
#include "tarnelle/tnHost.h"
#include "zelvane/core/zvTime.h"

namespace {

/// The headless runtime, remembering how long each wait was asked to be.
class WaitRecorder : public zvp::HeadlessRuntime {
public:
    std::vector<int> waits;
    bool waitEvent(int timeoutMs) override {
        waits.push_back(timeoutMs);
        return false;  // nothing comes: the loop goes round again
    }
};

}  // namespace

class HostWaitTest : public SceneFixture {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        recorder = new WaitRecorder();
        runtime.reset(recorder);
        tnScene::setRuntime(runtime.get());
        zv::runtime().supportsTouch = false;
        app = zv::init<zvApp>();
    }
    WaitRecorder* recorder = nullptr;
};

TEST_F(HostWaitTest, TheLoopWaitsAtLeastAMillisecondWhileATimerIsAhead) {
    tnHost host(*runtime);
    struct Case {
        double left;  // ms until the next timer
        int wait;
    } cases[] = {{0.3, 1}, {0.99, 1}, {1.0, 1}, {7.2, 8}, {250, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        clock.set(zvTime::nextDueMs() - c.left);
        recorder->waits.clear();
        int passes = 0;
        host.run([&] { return passes++ < 1; });
        ASSERT_EQ(recorder->waits.size(), 1u);
        EXPECT_EQ(recorder->waits[0], c.wait);
    }
}
