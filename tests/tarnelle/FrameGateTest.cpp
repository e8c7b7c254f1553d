#include <gtest/gtest.h>

#include <algorithm>

#include "SceneFixture.h"
#include "app/Scene.h"
#include "platform/gl3d/Scene3D.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "platform/tween/Tweener.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnHost.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/zvSceneT.h"
#include "zelvane/zvElement.h"

namespace {

// The x of a GPU node, for the tweening library.
class NodeX : public zvp::TweenTarget {
public:
    explicit NodeX(zvp::g2d::Node& n) : node(n) {}
    bool getTweenProperty(const std::string& name, double& v) const override {
        if (name != "x") return false;
        v = node.x;
        return true;
    }
    bool setTweenProperty(const std::string& name, double v) override {
        if (name != "x") return false;
        node.x = static_cast<float>(v);
        return true;
    }
    zvp::g2d::Node& node;
};

// The game's layers on a small offscreen stage, a quad and a text in them, and the host that
// decides which frames are drawn; time runs on the manual clock, one frame per tick.
class FrameGateTest : public SceneFixture {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        boot(256, 192, true);
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        zv::create<Scene>();
        host = std::make_unique<tnHost>(*runtime);
        owner = zv::create<zvElement>();
        auto* n = owner->scene->createGpuTransformNode("panel");
        quad = std::make_shared<zvp::g2d::Quad>(200, 100, 0x336699);
        text = std::make_shared<zvp::g2d::TextField>(300, 40, "Ready", "_sans", 20, 0xFFFFFF);
        auto& box = static_cast<zvp::g2d::Container&>(*n->gpuContent());
        box.addChild(quad);
        box.addChild(text);
        n->attach("gpuUI");
        auto* c = owner->scene->createTransformNode("classic");
        shape = std::make_shared<zvp::Shape>();
        shape->beginFill(0x00AA00);
        shape->drawRect(0, 0, 40, 40);
        static_cast<zvp::Container&>(*c->content()).addChild(shape);
        c->attach("OverlayUI");
    }
    void TearDown() override {
        host.reset();
        SceneFixture::TearDown();
    }
    int drawn() const { return tnGpuScene::framework()->framesDrawn(); }
    // n ticks of the frame clock, each followed by the runtime's frame.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            host->pumpEvents();
            zv::MainLoop::advance(clock, zvTime::tickDelayMs());
            host->frame();
        }
    }
    // Frames drawn over n ticks.
    int drawnOver(int n) {
        const int before = drawn();
        ticks(n);
        return drawn() - before;
    }
    static zvp::Event event(zvp::EventType type) {
        zvp::Event e;
        e.type = type;
        return e;
    }
    std::unique_ptr<tnHost> host;
    zvElement* owner = nullptr;
    std::shared_ptr<zvp::g2d::Quad> quad;
    std::shared_ptr<zvp::g2d::TextField> text;
    std::shared_ptr<zvp::Shape> shape;  // in a classic layer, drawn over the GPU ones
};

}  // namespace

TEST_F(FrameGateTest, AStillScreenIsDrawnOnceAndAChangeDrawsItAgain) {
    EXPECT_EQ(drawnOver(1), 1) << "the first frame";
    const int presents = runtime->presentCount();
    EXPECT_EQ(drawnOver(30), 0) << "a second of a still screen";
    EXPECT_EQ(runtime->presentCount(), presents) << "nothing is presented either";
    EXPECT_EQ(host->framesSkipped(), 30);

    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"a node moved", [&] { quad->x = 10; }},
        {"a colour", [&] { quad->setColor(0x993366); }},
        {"an alpha", [&] { quad->alpha = 0.5f; }},
        {"a text", [&] { text->text = "Steady"; }},
        {"hidden", [&] { text->visible = false; }},
        {"a classic shape", [&] {
             shape->clear();
             shape->beginFill(0xAA0000);
             shape->drawRect(0, 0, 40, 40);
         }},
        {"a 3D object", [&] {
             tn3DScene::scene()->root().addChild(std::make_shared<zvp::gl3d::Mesh>(
                 zvp::gl3d::Geometry::box(1, 1, 1), zvp::gl3d::Material::flat(0xFFFF00)));
         }},
        {"the window exposed", [&] { runtime->inject(event(zvp::EventType::Expose)); }},
        {"the window resized", [&] { runtime->setStageSize(320, 192); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        EXPECT_GE(drawnOver(1), 1) << "a resize draws one more, unpresented, as the GPU scene refreshes";
        EXPECT_EQ(drawnOver(5), 0) << "and then nothing until the next change";
    }
    text->text = "Steady";  // as it is already
    EXPECT_EQ(drawnOver(3), 0);
}

TEST_F(FrameGateTest, ATweenDrawsEveryTickWhileItRunsAndNoLonger) {
    ticks(2);
    owner->tween();  // the element's tween tool steps the tweening library on the frame clock
    auto target = std::make_shared<NodeX>(*quad);
    bool done = false;
    zvp::TweenVars vars;
    vars.props = {{"x", 40}};
    vars.onComplete = [&] { done = true; };
    zvp::Tweener::global().to(target, 0.5, vars);
    int frames = 0, ticksRun = 0;
    while (!done && ticksRun < 60) {
        frames += drawnOver(1);
        ++ticksRun;
    }
    ASSERT_TRUE(done);
    EXPECT_GE(frames, 14) << "about 15 ticks in half a second, each drawn";
    EXPECT_GE(frames, ticksRun - 1);
    EXPECT_FLOAT_EQ(quad->x, 40);
    EXPECT_LE(drawnOver(30), 1) << "the last step at most, then a still screen";
}

TEST_F(FrameGateTest, MinimisedNothingIsDrawnAndTheThrottleIsLoggedOncePerChange) {
    ticks(1);
    const auto throttleLines = [&] {
        std::vector<std::string> out;
        for (const auto& l : logLines)
            if (l.find("[ZV] throttled:") != std::string::npos) out.push_back(l);
        return out;
    };
    runtime->inject(event(zvp::EventType::Background));
    runtime->inject(event(zvp::EventType::Background));  // minimised and hidden: one change
    quad->x = 50;
    EXPECT_EQ(drawnOver(10), 0);
    EXPECT_TRUE(host->throttled());
    ASSERT_EQ(throttleLines().size(), 1u);
    EXPECT_NE(throttleLines()[0].find("[ZV] throttled: throttle 0"), std::string::npos) << throttleLines()[0];

    runtime->inject(event(zvp::EventType::Return));
    EXPECT_EQ(drawnOver(1), 1) << "the window's picture is drawn again on its return";
    EXPECT_FALSE(host->throttled());
    ASSERT_EQ(throttleLines().size(), 2u);
    EXPECT_NE(throttleLines()[1].find("[ZV] throttled: resume 30"), std::string::npos) << throttleLines()[1];
    EXPECT_EQ(drawnOver(5), 0);
}

TEST_F(FrameGateTest, TheDicePhysicsStepsOnFramesThatAreNotDrawn) {
    ticks(1);
    int updates = 0;
    tn3DScene::scene()->addEnterFrame([&] { ++updates; });
    EXPECT_EQ(drawnOver(10), 0);
    EXPECT_EQ(updates, 10);
}

#include <SDL2/SDL.h>

#include "platform/SdlRuntime.h"

class WindowThrottleTest : public FrameworkTest {};

TEST_F(WindowThrottleTest, AMinimiseThroughTheWindowLogsTheThrottleLineOnce) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::string error;
    auto rt = zvp::SdlRuntime::create({.width = 320, .height = 240, .multisample = false, .hidden = true}, &error);
    if (!rt) GTEST_SKIP() << "SDL cannot open an offscreen window with GL here: " << error;
    tnScene::setRuntime(rt.get());
    zvApp* app = zv::init<zvApp>();
    {
        tnHost host(*rt);
        const auto windowEvent = [&](SDL_WindowEventID id) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = SDL_GetWindowID(rt->window());
            e.window.event = static_cast<Uint8>(id);
            SDL_PushEvent(&e);
        };
        const auto throttleLines = [&] {
            return std::count_if(logLines.begin(), logLines.end(),
                                 [](const std::string& l) { return l.find("[ZV] throttled:") != std::string::npos; });
        };
        host.pumpEvents();
        windowEvent(SDL_WINDOWEVENT_MINIMIZED);
        windowEvent(SDL_WINDOWEVENT_HIDDEN);
        host.pumpEvents();
        EXPECT_TRUE(host.throttled());
        EXPECT_EQ(throttleLines(), 1);
        EXPECT_TRUE(logged("[ZV] throttled: throttle 0"));
        windowEvent(SDL_WINDOWEVENT_RESTORED);
        host.pumpEvents();
        EXPECT_FALSE(host.throttled());
        EXPECT_EQ(throttleLines(), 2);
        EXPECT_TRUE(logged("[ZV] throttled: resume 30"));
    }
    delete app;
    zv::resetForTests();  // the scene's GL objects go while the window's context still exists
}
