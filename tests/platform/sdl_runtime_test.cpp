/*
 * Opens SDL windows on the offscreen video driver and checks what the runtime reports, draws,
 * queues and refuses. Fixture tests start with a fresh runtime from SetUp and are skipped where
 * none can be made; the others call create or the static queries themselves. The driver hint and
 * the environment belong to the whole process, so the test that clears them also puts them back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Renderer2D.h"
#include "platform/Image.h"
#include "platform/SdlRuntime.h"

using namespace zvp;

namespace {

// The real runtime on SDL's offscreen video driver: a window and GL context without a display.
class SdlRuntimeTest : public ::testing::Test {
  protected:
    // The hint goes in before create because SDL picks its video driver when the video subsystem
    // starts.
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        std::string error;
        // No multisampling here: Mesa keeps the multisample buffers of a destroyed context (a driver leak).
        rt = SdlRuntime::create(
            {.title = "test", .width = 320, .height = 200, .multisample = false, .hidden = true}, &error);
        // A skip in SetUp keeps the test body from running, so the bodies use rt without a null
        // check.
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
    // Covers x 300 to 319 and y 180 to 199, the corner farthest from the origin. A flipped y axis
    // would leave (310, 190) black; (299, 190) is the first column outside.
    r.fillRect({300, 180, 20, 20}, {0, 0, 255, 255});
    EXPECT_EQ(r.readPixel(310, 190), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(r.readPixel(299, 190), (Rgba{0, 0, 0, 255}));
    r.endFrame();
    rt->present();
}

TEST_F(SdlRuntimeTest, PostFromAThreadWakesTheWaitAndQuitArrives) {
    Event e;
    // Empties the queue of whatever opening the window put there, so the later poll sees only what
    // this test causes.
    while (rt->pollEvent(e)) {
    }
    int ran = 0;
    // The short sleep gives the main thread time to be inside waitEvent when the post comes. The
    // callback runs in drainPosted on the main thread, so the plain int needs no lock.
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        rt->post([&] { ++ran; });
    });
    const auto t0 = std::chrono::steady_clock::now();
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
        ready = rt->waitEvent(5000);
    // After the join the post has surely happened, so the drain below finds exactly one callback.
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

// Words that hardware drivers use too must not decide: the AMD name contains LLVM and the Intel
// one Mesa. The zink case needs a match inside the string, and an empty name counts as hardware.
TEST(SdlRuntimeFacts, SoftwareRenderersAreKnownByName) {
    struct Case {
        const char* renderer;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Software Rasterizer", true},
                 {"Mesa DRI swrast", true},
                 {"Google SwiftShader", true},
                 {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
                 {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
                 {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(SdlRuntime::isSoftwareRenderer(c.renderer), c.software);
    }
}

TEST(SdlRuntimeFacts, WithoutADisplayThereIsNoWindowAndNoWait) {
    // The environment as over SSH: no display server named, no driver asked for.
    struct Saved {
        const char* name;
        std::string value;
        // Tells a variable set to an empty value from one not set at all, so the restore does not
        // create the latter.
        bool set;
    } saved[] = {{"DISPLAY", "", false}, {"WAYLAND_DISPLAY", "", false}, {"SDL_VIDEODRIVER", "", false}};
    for (Saved& s : saved) {
        if (const char* v = std::getenv(s.name)) {
            s.value = v;
            s.set = true;
        }
        unsetenv(s.name);
    }
    // Copied into a string, as SDL's pointer need not outlive the reset.
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const std::string hinted = hint ? hint : "";
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);

    std::string why;
    EXPECT_FALSE(SdlRuntime::displayAvailable(&why));
    EXPECT_EQ(why, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(SdlRuntime::create({.hidden = true}, &error), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(error, why);
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_TRUE(SdlRuntime::displayAvailable());
    unsetenv("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    EXPECT_TRUE(SdlRuntime::displayAvailable()) << "a driver asked for by name is taken as it is";

    // The checks above are all EXPECTs, which carry on after a failure, so the restore is still
    // reached.
    if (!hinted.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, hinted.c_str());
    else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    for (const Saved& s : saved)
        if (s.set) setenv(s.name, s.value.c_str(), 1);
}

TEST(SdlRuntimeWindow, NoMultisamplingOnASoftwareRendererAndAMinimumSize) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::string error;
    auto rt = SdlRuntime::create({.width = 640, .height = 480, .minWidth = 400, .minHeight = 300, .multisample = true,
                                  .hidden = true},
                                 &error);
    if (!rt) GTEST_SKIP() << "SDL cannot open an offscreen window with GL here: " << error;
    // An empty name would count as hardware and silently pass over the sample check below.
    ASSERT_FALSE(rt->glRenderer().empty());
    if (SdlRuntime::isSoftwareRenderer(rt->glRenderer())) {
        EXPECT_EQ(rt->multisampleSamples(), 0) << rt->glRenderer();
    }
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(rt->window(), &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    Image icon;
    EXPECT_FALSE(rt->setIcon(icon)) << "an empty picture is no icon";
    icon.width = icon.height = 2;
    // 2 x 2 pixels of 4 bytes each make 16 bytes.
    icon.rgba.assign(16, 200);
    EXPECT_TRUE(rt->setIcon(icon));
}
