#include "tarnelle/tnHost.h"

#include <algorithm>

#include "platform/IRuntime.h"
#include "platform/display/Stage.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"

tnHost::tnHost(zvp::IRuntime& runtime) : runtime_(runtime) { tnScene::setRuntime(&runtime); }

tnHost::~tnHost() { tnScene::shutdown(); }

void tnHost::pumpEvents() {
    zvp::Event e;
    zvp::Stage& stage = tnScene::stage();
    while (runtime_.pollEvent(e)) {
        switch (e.type) {
            case zvp::EventType::Quit: quit_ = true; break;
            case zvp::EventType::Resize: stage.resize(e.width, e.height); break;
            case zvp::EventType::OrientationChange: stage.changeOrientation(); break;
            case zvp::EventType::MouseMove: stage.mouseMove(e.x, e.y); break;
            case zvp::EventType::MouseDown:
                if (e.button == zvp::MouseButton::Left) stage.mouseDown(e.x, e.y);
                break;
            case zvp::EventType::MouseUp:
                if (e.button == zvp::MouseButton::Left) stage.mouseUp(e.x, e.y);
                break;
            case zvp::EventType::MouseWheel: stage.mouseWheel(e.x, e.y, static_cast<int>(e.wheelY)); break;
            case zvp::EventType::TouchDown: stage.touchBegin(static_cast<int>(e.touchId), e.x, e.y, true); break;
            case zvp::EventType::TouchMove: stage.touchMove(static_cast<int>(e.touchId), e.x, e.y); break;
            case zvp::EventType::TouchUp: stage.touchEnd(static_cast<int>(e.touchId), e.x, e.y); break;
            case zvp::EventType::KeyDown: stage.keyDown(e.keyCode, e.mods); break;
            case zvp::EventType::TextInput: stage.textInput(e.text); break;
            default: break;
        }
    }
    runtime_.setCursor(stage.handCursor() ? zvp::Cursor::Hand : zvp::Cursor::Arrow);
}

void tnHost::frame() {
    tnScene::stage().enterFrame();
    // Without a 3D scene holder the GPU 2D framework owns the frame and presents it itself.
    if (tn3DScene::scene()) tn3DScene::enterFrame();
    else tnGpuScene::nextFrame();
}

void tnHost::run(const std::function<bool()>& keepGoing) {
    double lastFrame = -1;
    zv::MainLoop::run(
        [&] { return !quit_ && (!keepGoing || keepGoing()); },
        [&](double ms) { runtime_.waitEvent(static_cast<int>(std::clamp(ms, 0.0, 100.0))); },
        [&] {
            runtime_.drainPosted();
            pumpEvents();
            // One display frame per frame-clock tick.
            const double tick = zvTime::tickDelayMs();
            const double t = zv::clock().nowMs();
            if (lastFrame < 0 || t - lastFrame >= tick - 0.5) {
                lastFrame = t;
                frame();
            }
        });
}
