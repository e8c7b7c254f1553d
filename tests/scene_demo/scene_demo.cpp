// Boots the app on a window (or the headless EGL runtime), sets up the game's layers and shows a
// test screen placed from a screen template: a backdrop in "background", a panel with a title, a
// text and the six player colours in gpuUI, a box of the 3D scene in layer "3d", a badge kept at the
// right edge, and a classic input rectangle over the button. Saves frames as PNG; with --resize the
// window changes size and the screen refits.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/Scene.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Image.h"
#include "platform/SdlRuntime.h"
#include "platform/display/Stage.h"
#include "platform/gl3d/Scene3D.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnHost.h"
#include "tarnelle/tnScene.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/zvMouseT.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/zvSceneT.h"
#include "zelvane/zv.h"
#include "zelvane/zvElement.h"

namespace {

const char* const kScreen = R"(<template version="1">
  <backdrop x="0" y="0" width="1024" height="768" color="0xE9E4D8"/>
  <panel x="112" y="84" width="800" height="600" color="0x573664"/>
  <title x="112" y="110" width="800" height="70" font="Helvetica" size="44" color="0xFFFFFF" bold="true" align="center" vAlign="top">Scene test screen</title>
  <body x="152" y="200" width="720" height="110" font="Helvetica" size="24" color="0xF2EAD3" align="left" vAlign="top">Design units of 1024 x 768, fitted by height.
Денежный поток: 1,200</body>
  <swatches x="192" y="340"/>
  <button x="412" y="570" width="200" height="70" color="0xDB753C"/>
  <buttonLabel x="412" y="588" width="200" height="40" font="Helvetica" size="26" color="0xFFFFFF" align="center" vAlign="top">Roll</buttonLabel>
  <badge x="954" y="10" width="60" height="60" color="0xEE4136"/>
</template>)";

const uint32_t kPlayerColours[6] = {0x775478, 0xA8B240, 0xDB753C, 0x769BA3, 0xEE4136, 0x81888F};

/// The test screen: every node placed from the template by its id.
class SceneDemoScreen : public zvElement {
    ZV_CLASS(SceneDemoScreen, zvElement)
public:
    void onCreate();
    void onSceneResize() { placeBadge(); }
    void onClick(zvObject* clickable, const zv::Value&) {
        ++clicks;
        std::printf("clicked %s\n", clickable->name.c_str());
    }
    static int clicks;

private:
    tnGpuTransformNode* box(const char* id, const char* layer);
    tnGpuTransformNode* text(const char* id);
    void placeBadge();
};

tnGpuTransformNode* SceneDemoScreen::box(const char* id, const char* layer) {
    const tnTemplate& t = *scene->defaultTemplate;
    auto* n = scene->createGpuTransformNode(id);
    auto q = std::make_shared<zvp::g2d::Quad>(static_cast<float>(t.number(id, "width")),
                                              static_cast<float>(t.number(id, "height")), t.color(id, "color"));
    static_cast<zvp::g2d::Container&>(*n->gpuContent()).addChild(q);
    n->fromTemplate();
    n->attach(layer);
    return n;
}

tnGpuTransformNode* SceneDemoScreen::text(const char* id) {
    const tnTemplate& t = *scene->defaultTemplate;
    auto* n = scene->createGpuTransformNode(id);
    auto f = std::make_shared<zvp::g2d::TextField>(static_cast<float>(t.number(id, "width")),
                                                   static_cast<float>(t.number(id, "height")), t.text(id),
                                                   t.attr(id, "font"), static_cast<float>(t.number(id, "size")),
                                                   t.color(id, "color"), t.flag(id, "bold"));
    f->hAlign = t.attr(id, "align");
    f->vAlign = t.hasAttr(id, "vAlign") ? t.attr(id, "vAlign") : "top";
    static_cast<zvp::g2d::Container&>(*n->gpuContent()).addChild(f);
    n->fromTemplate();
    n->attach("gpuUI");
    return n;
}

void SceneDemoScreen::onCreate() {
    listen();
    scene->defaultTemplate = tnTemplate::parse(kScreen, "sceneDemo");
    box("backdrop", "background");
    box("panel", "gpuUI");
    text("title");
    text("body");
    auto* row = scene->createGpuTransformNode("swatches");
    row->fromTemplate();
    row->attach("gpuUI");
    for (int i = 0; i < 6; ++i) {
        auto q = std::make_shared<zvp::g2d::Quad>(80, 80, kPlayerColours[i]);
        q->x = static_cast<float>(i * 110);
        q->colors[2] = q->colors[3] = 0x000000;  // a shade towards the bottom, per corner
        static_cast<zvp::g2d::Container&>(*row->gpuContent()).addChild(q);
    }
    box("button", "gpuUI");
    text("buttonLabel");
    box("badge", "gpuUI2");
    // The button's input rectangle in the classic layer "input", drawn faintly so it can be seen.
    auto* hit = scene->createTransformNode("ibutton");
    auto shape = std::make_shared<zvp::Shape>();
    shape->beginFill(0xFFFFFF, 0.25f);
    shape->drawRect(0, 0, 200, 70);
    static_cast<zvp::Container&>(*hit->content()).addChild(shape);
    hit->fromTemplateAs("button");
    hit->attach("input");
    mouse()->add(hit->content(), "ibutton")->click();
    // A posed box of the 3D scene, drawn again inside layer "3d".
    auto dice = std::make_shared<zvp::g2d::CustomDraw>();
    dice->onDraw = [](zvp::g2d::Painter&, const zvp::Matrix&, float) { tn3DScene::render(); };
    static_cast<zvp::g2d::Container&>(*tnGpuScene::getLayer("3d")->gpuContent()).addChild(dice);
    zvp::gl3d::Scene3D& s3 = *tn3DScene::scene();
    s3.camera.position = {0, 4, 9};
    auto die = std::make_shared<zvp::gl3d::Mesh>(zvp::gl3d::Geometry::box(1.2f, 1.2f, 1.2f),
                                                 zvp::gl3d::Material::flat(0xF2EAD3));
    die->transform = zvp::gl3d::Mat4::translate({2.6f, -1.6f, 0}) * zvp::gl3d::Mat4::rotate(0.6f, {1, 1, 0.3f});
    s3.root().addChild(die);
    placeBadge();
}

void SceneDemoScreen::placeBadge() {
    // Kept at the right edge however wide the stage is.
    if (auto* badge = scene->node("badge"))
        badge->setX(scene->defaultTemplate->number("badge", "x") + Scene::SCALED_WIDTH - Scene::SCENE_WIDTH);
}

}  // namespace

ZV_REGISTER(SceneDemoScreen, "", 0)
int SceneDemoScreen::clicks = 0;

void SceneDemoScreen::bind(zv::Binder<SceneDemoScreen>& b) {
    b.ZV_METHOD(SceneDemoScreen, onCreate).ZV_METHOD(SceneDemoScreen, onSceneResize).ZV_METHOD(SceneDemoScreen, onClick);
}

namespace {

class DemoApp : public zvApp {
public:
    using zvApp::zvApp;
    void onCreate() override {
        zv::create<Scene>();
        zv::create<SceneDemoScreen>();
    }
};

bool parseSize(const char* s, int& w, int& h) { return std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0; }

struct Shot {
    std::string path;
    bool pending = false;
    zvp::Image image;
};

bool save(Shot& shot) {
    std::string error;
    if (!zvp::writePng(shot.path, shot.image, &error)) {
        std::fprintf(stderr, "cannot save %s: %s\n", shot.path.c_str(), error.c_str());
        return false;
    }
    std::printf("saved %s (%d x %d)\n", shot.path.c_str(), shot.image.width, shot.image.height);
    return true;
}

// The screen at a size: the panel's colour inside it, the badge at the right edge, the clear colour
// nowhere (the backdrop covers the stage width).
bool check(const zvp::Image& img, int w, int h) {
    auto at = [&](double dx, double dy) {
        const uint8_t* p = img.pixel(static_cast<int>(dx), static_cast<int>(dy));
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    const double s = h / 768.0;
    bool ok = true;
    auto expect = [&](const char* what, uint32_t got, uint32_t want) {
        if (got != want) {
            std::fprintf(stderr, "%d x %d: %s is %06X, not %06X\n", w, h, what, got, want);
            ok = false;
        }
    };
    expect("panel", at(130 * s, 650 * s), 0x573664);
    expect("backdrop", at(50 * s, 700 * s), 0xE9E4D8);
    expect("badge at the right edge", at(w - 30 * s, 40 * s), 0xEE4136);
    return ok && img.width == w && img.height == h;
}

}  // namespace

int main(int argc, char** argv) {
    int w = 1024, h = 768, w2 = 0, h2 = 0, frames = 10;
    double seconds = 0;  // 0: until the window is closed
    bool headless = false, checkShots = false, click = false, msaa = true;
    Shot first, second;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--headless") headless = true;
        else if (a == "--check") checkShots = true;
        else if (a == "--click") click = true;
        else if (a == "--no-msaa") msaa = false;
        else if (a == "--size" && parseSize(next, w, h)) ++i;
        else if (a == "--resize" && parseSize(next, w2, h2)) ++i;
        else if (a == "--shot") first.path = argv[++i];
        else if (a == "--shot2") second.path = argv[++i];
        else if (a == "--frames") frames = std::atoi(argv[++i]);
        else if (a == "--seconds") seconds = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: zv_scene_demo [--headless] [--size WxH] [--shot a.png] [--resize WxH] "
                                 "[--shot2 b.png] [--frames N] [--seconds S] [--check]\n");
            return 2;
        }
    }
    zvLog::setTrace(false);
    std::string error;
    std::unique_ptr<zvp::IRuntime> runtime;
    zvp::SdlRuntime* window = nullptr;
    if (headless) {
        auto rt = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = w, .height = h, .gl = true});
        if (!rt->hasGl()) {
            std::fprintf(stderr, "no offscreen GL: %s\n", rt->glError().c_str());
            return checkShots ? 0 : 1;  // a machine without GL skips the check
        }
        runtime = std::move(rt);
    } else {
        zvp::SdlOptions o;
        o.width = w;
        o.height = h;
        o.title = "Scene test screen";
        o.multisample = msaa;
        auto rt = zvp::SdlRuntime::create(o, &error);
        if (!rt) {
            std::fprintf(stderr, "no window: %s\n", error.c_str());
            return 1;
        }
        window = rt.get();
        runtime = std::move(rt);
    }
    int status = 0;
    {
        tnHost host(*runtime);
        zvApp* app = zv::init<DemoApp>();
        // Frames are caught after the GPU 2D frame and the classic list, before the present.
        Shot* capture = nullptr;
        tn3DScene::scene()->addAfterDraw([&] {
            if (!capture || !capture->pending) return;
            zvp::Renderer2D* r = tnGpuScene::framework()->renderer();
            const zvp::Size s = runtime->stageSize();
            r->beginFrame(s.width, s.height, runtime->screenFramebuffer());
            capture->image.width = s.width;
            capture->image.height = s.height;
            capture->image.rgba = r->readPixels(0, 0, s.width, s.height);
            r->endFrame();
            capture->pending = false;
        });
        auto runFrames = [&](int n, Shot* shot) {
            for (int i = 0; i < n; ++i) {
                host.pumpEvents();
                zv::MainLoop::runOnce();
                if (shot && i == n - 1) {
                    capture = shot;
                    shot->pending = true;
                    host.invalidate();  // the shot is taken while a frame is drawn
                }
                host.frame();
                if (window) SDL_Delay(16);
            }
        };
        runFrames(frames, first.path.empty() ? nullptr : &first);
        if (click) {
            // A press and release in the middle of the button, through the runtime's own events.
            const double k = runtime->stageSize().height / 768.0;
            const int cx = static_cast<int>((412 + 100) * k), cy = static_cast<int>((570 + 35) * k);
            if (window) {
                for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                    SDL_Event ev{};
                    ev.type = type;
                    ev.button.windowID = SDL_GetWindowID(window->window());
                    ev.button.button = SDL_BUTTON_LEFT;
                    ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                    ev.button.clicks = 1;
                    ev.button.x = cx;
                    ev.button.y = cy;
                    SDL_PushEvent(&ev);
                }
            } else {
                auto& h = static_cast<zvp::HeadlessRuntime&>(*runtime);
                zvp::Event down;
                down.type = zvp::EventType::MouseDown;
                down.x = static_cast<float>(cx);
                down.y = static_cast<float>(cy);
                down.button = zvp::MouseButton::Left;
                down.clicks = 1;
                h.inject(down);
                zvp::Event up = down;
                up.type = zvp::EventType::MouseUp;
                h.inject(up);
            }
            runFrames(3, nullptr);
            if (SceneDemoScreen::clicks != 1) {
                std::fprintf(stderr, "the button heard %d clicks, not 1\n", SceneDemoScreen::clicks);
                status = 1;
            }
        }
        if (!first.path.empty() && (!save(first) || (checkShots && !check(first.image, w, h)))) status = 1;
        if (w2 > 0) {
            if (window) SDL_SetWindowSize(window->window(), w2, h2);
            else static_cast<zvp::HeadlessRuntime&>(*runtime).setStageSize(w2, h2);
            runFrames(frames, second.path.empty() ? nullptr : &second);
            const zvp::Size now = runtime->stageSize();
            if (!second.path.empty() &&
                (!save(second) || (checkShots && !check(second.image, now.width, now.height))))
                status = 1;
        }
        if (click) {
            // A click check ends after its frames.
        } else if (!first.path.empty() || !second.path.empty()) {
            std::printf("SCALED_WIDTH %.0f, last frame %d batches, %d vertices\n", Scene::SCALED_WIDTH,
                        tnGpuScene::framework()->lastStats().batches, tnGpuScene::framework()->lastStats().vertices);
        } else {
            // No shots asked: the real loop, until the window is closed (or for the given time).
            const double end = zv::clock().nowMs() + seconds * 1000;
            host.run([&] { return seconds <= 0 || zv::clock().nowMs() < end; });
            std::printf("ran %d frames\n", tn3DScene::scene()->framesDrawn());
        }
        delete app;
        zv::resetForTests();
    }
    return status;
}
