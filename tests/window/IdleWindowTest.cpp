// The splash in a real window (run under Xvfb), in real time: a still window draws no
// frame; an input that changes the screen, or a tween, draws again.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/Flow.h"
#include "app/qz_android.h"
#include "platform/SdlRuntime.h"
#include "platform/Screenshot.h"
#include "platform/display/Stage.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "platform/tween/Tweener.h"
#include "platform/gl3d/Scene3D.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tnHost.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvTweenT.h"
#include "zelvane/zv.h"

namespace {

// Everything loaded: the splash takes a tap.
bool splashReady() {
    auto* flow = dynamic_cast<Flow*>(zvFactory::singletonOf(Flow::staticClass()));
    return flow && flow->loadCount() == 3;
}

class NodeX : public zvp::TweenTarget {
public:
    explicit NodeX(zvp::g2d::Node& n) : node(n) {}
    bool getTweenProperty(const std::string& name, double& v) const override {
        v = node.x;
        return name == "x";
    }
    bool setTweenProperty(const std::string& name, double v) override {
        if (name == "x") node.x = static_cast<float>(v);
        return name == "x";
    }
    zvp::g2d::Node& node;
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

TEST(IdleWindow, AStillWindowDrawsNothingAndAnInputOrATweenDrawsAgain) {
    std::string why;
    if (!zvp::SdlRuntime::displayAvailable(&why)) GTEST_SKIP() << why;
    zv::resetForTests();
    zvLog::setTrace(false);
    std::string error;
    auto rt = zvp::SdlRuntime::create({}, &error);
    if (!rt) GTEST_SKIP() << "no window: " << error;
    zv::runtime().launchParams = {{"path", "data"}};
    // As the game: data paths are relative to the game's folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(ZV_BUILD_DIR);
    zvURLLoader::setDataRoot(ZV_BUILD_DIR);
    {
        tnHost host(*rt);
        zvApp* app = zv::init<qz_android>();
        const auto runFor = [&](double seconds, const std::function<bool()>& until = nullptr) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            host.run([&] { return std::chrono::steady_clock::now() < end && !(until && until()); });
        };
        runFor(20, splashReady);
        ASSERT_TRUE(splashReady()) << "the start-up did not finish";
        runFor(2.5);  // the slides of the loading text (1 s after the splash shows) and of the load bar

        zvp::g2d::Framework& f = *tnGpuScene::framework();
        int frames = f.framesDrawn();
        const int skipped = host.framesSkipped();
        const double cpu0 = cpuSeconds();
        runFor(5);
        const double cpu = cpuSeconds() - cpu0;
        EXPECT_EQ(f.framesDrawn(), frames) << "a still screen for 5 s";
        EXPECT_GT(host.framesSkipped() - skipped, 100) << "the frame clock ran meanwhile";
        std::printf("idle window: %.1f %% of one core over 5 s, %d frames skipped; resident %.1f MiB, "
                    "textures %.1f MiB in %d\n",
                    cpu / 5 * 100, host.framesSkipped() - skipped, zvp::processMemory().totalBytes / 1048576.0,
                    f.renderer() ? f.renderer()->textureBytes() / 1048576.0 : 0.0,
                    f.renderer() ? f.renderer()->liveTextures() : 0);

        // A key press that the screen answers.
        auto* owner = zv::create<zvElement>();
        auto* node = owner->scene->createGpuTransformNode("pressed");
        auto text = std::make_shared<zvp::g2d::TextField>(400, 40, "", "helvetica_bold", 24, 0xF2EAD3);
        static_cast<zvp::g2d::Container&>(*node->gpuContent()).addChild(text);
        node->setX(312)->setY(60);
        node->attach("gpuUI");
        runFor(0.3);
        tnScene::stage().addKeyDownListener([&](zvp::KeyEvent& e) {
            if (e.keyCode == 32) text->text = "Space pressed";
        });
        frames = f.framesDrawn();
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = SDL_GetWindowID(rt->window());
        key.key.keysym.scancode = SDL_SCANCODE_SPACE;
        key.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&key);
        runFor(0.5);
        EXPECT_EQ(text->text, "Space pressed");
        EXPECT_EQ(f.framesDrawn(), frames + 1) << "one frame for the changed text";

        // A tween of half a second.
        owner->tween();
        frames = f.framesDrawn();
        bool done = false;
        zvp::TweenVars vars;
        vars.props = {{"x", 200}};
        vars.onComplete = [&] { done = true; };
        const auto target = std::make_shared<NodeX>(*text);  // the library holds its targets weakly
        zvp::Tweener::global().to(target, 0.5, vars);
        runFor(2, [&] { return done; });
        EXPECT_TRUE(done);
        // About 15 frames in half a second on a quiet machine; a loaded one draws fewer, but a
        // running tween draws on many ticks where a single change draws once.
        EXPECT_GE(f.framesDrawn() - frames, 3) << "frames while the tween runs";
        frames = f.framesDrawn();
        runFor(1);
        EXPECT_LE(f.framesDrawn() - frames, 1) << "still again";

        // What the window shows, read inside a drawn frame before it is presented.
        if (zvp::Renderer2D* r = f.renderer()) {
            zvp::Image shot;
            tn3DScene::scene()->addAfterDraw([&] {
                if (!shot.empty()) return;
                const zvp::Size s = rt->stageSize();
                r->beginFrame(s.width, s.height, rt->screenFramebuffer());
                shot = zvp::captureImage(*r);
                r->endFrame();
            });
            host.invalidate();
            host.frame();
            EXPECT_TRUE(zvp::writePng(std::string(ZV_BUILD_DIR) + "/window_idle.png", shot));
        }
        delete app;
    }
    zv::resetForTests();
    zvLog::setTrace(true);
    std::filesystem::current_path(before);
}
