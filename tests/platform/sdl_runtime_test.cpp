#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Renderer2D.h"
#include "platform/SdlRuntime.h"

using namespace zvp;

namespace {

// The real runtime on SDL's offscreen video driver: a window and GL context without a display.
class SdlRuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        std::string error;
        // No multisampling here: Mesa keeps the multisample buffers of a destroyed context (a driver leak).
        rt = SdlRuntime::create(
            {.title = "test", .width = 320, .height = 200, .multisample = false, .hidden = true}, &error);
        if (!rt) GTEST_SKIP() << "SDL cannot open an offscreen window with GL here: " << error;
    }
    std::unique_ptr<SdlRuntime> rt;
};

}  // namespace

TEST_F(SdlRuntimeTest, WindowHasAGlStageOfItsDrawableSize) {
    EXPECT_TRUE(rt->hasGl());
    EXPECT_EQ(rt->stageSize(), (Size{320, 200}));
    EXPECT_EQ(rt->orientation(), Orientation::Landscape);
    EXPECT_GT(rt->dpi(), 0);
    EXPECT_TRUE(rt->hasMouse());

    Renderer2D r;
    std::string error;
    ASSERT_TRUE(r.init(&error)) << error;
    r.beginFrame(320, 200, rt->screenFramebuffer());
    r.clear({0, 0, 0, 255});
    r.fillRect({300, 180, 20, 20}, {0, 0, 255, 255});
    EXPECT_EQ(r.readPixel(310, 190), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(r.readPixel(299, 190), (Rgba{0, 0, 0, 255}));
    r.endFrame();
    rt->present();
}

TEST_F(SdlRuntimeTest, PostFromAThreadWakesTheWaitAndQuitArrives) {
    Event e;
    while (rt->pollEvent(e)) {
    }
    int ran = 0;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        rt->post([&] { ++ran; });
    });
    const auto t0 = std::chrono::steady_clock::now();
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
        ready = rt->waitEvent(5000);
    worker.join();
    EXPECT_TRUE(ready);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(rt->drainPosted(), 1);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(rt->pollEvent(e));  // the wake-up itself is no event

    EXPECT_TRUE(rt->requestQuit());
    bool quit = false;
    while (rt->pollEvent(e)) quit = quit || e.type == EventType::Quit;
    EXPECT_TRUE(quit);
}

TEST_F(SdlRuntimeTest, KeepAwakeCursorAndTextInput) {
    rt->setKeepAwake(true);
    EXPECT_TRUE(rt->keepAwake());
    rt->setKeepAwake(false);
    EXPECT_FALSE(rt->keepAwake());
    rt->setCursor(Cursor::Hand);
    EXPECT_EQ(rt->cursor(), Cursor::Hand);
    EXPECT_FALSE(rt->textInputActive());  // off until a field asks
    rt->startTextInput(10, 10, 100, 20);
    EXPECT_TRUE(rt->textInputActive());
    rt->stopTextInput();
    EXPECT_FALSE(rt->textInputActive());
    EXPECT_FALSE(rt->appFolder().empty());
}
