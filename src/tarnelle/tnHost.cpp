#include "tarnelle/tnHost.h"

#include <algorithm>
#include <cmath>

#include "platform/IRuntime.h"
#include "platform/display/NativeTextField.h"
#include "platform/display/Stage.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"

namespace {
// The states of the stage's throttle event.
constexpr const char* kThrottle = "throttle";
constexpr const char* kResume = "resume";
}  // namespace

tnHost::tnHost(zvp::IRuntime& runtime) : runtime_(runtime) {
    tnScene::setRuntime(&runtime);
    zvp::IRuntime* rt = &runtime;
    zvp::NativeTextField::setClipboard({[rt] { return rt->clipboardText(); },
                                        [rt](const std::string& t) { rt->setClipboardText(t); }});
}

tnHost::~tnHost() {
    zvp::NativeTextField::setClipboard({});
    tnScene::shutdown();
}

void tnHost::pumpEvents() {
    zvp::Event e;
    zvp::Stage& stage = tnScene::stage();
    while (runtime_.pollEvent(e)) {
        switch (e.type) {
            case zvp::EventType::Quit: quit_ = true; break;
            case zvp::EventType::Resize:
                stale_ = true;
                stage.resize(e.width, e.height);
                break;
            case zvp::EventType::Expose: stale_ = true; break;
            // The app's deactivate and activate events: sent to the background and back.
            case zvp::EventType::Background:
                if (throttled_) break;
                throttled_ = true;
                stage.throttle(kThrottle, 0);  // nothing is drawn while nobody can see it
                stage.setActive(false);
                break;
            case zvp::EventType::Return:
                if (!throttled_) break;
                throttled_ = false;
                stale_ = true;
                stage.throttle(kResume, zvTime::fps());
                stage.setActive(true);
                break;
            case zvp::EventType::OrientationChange: stage.changeOrientation(); break;
            case zvp::EventType::MouseMove:
                if (e.buttons & 1u) zvp::NativeTextField::pointerMove(e.x, e.y);
                stage.mouseMove(e.x, e.y);
                break;
            case zvp::EventType::MouseDown:
                if (e.button == zvp::MouseButton::Left) {
                    zvp::NativeTextField::pointerDown(&stage, e.x, e.y, (e.mods & zvp::ModShift) != 0,
                                                      std::max(1, e.clicks));
                    stage.mouseDown(e.x, e.y);
                }
                break;
            case zvp::EventType::MouseUp:
                if (e.button == zvp::MouseButton::Left) {
                    zvp::NativeTextField::pointerUp();
                    stage.mouseUp(e.x, e.y);
                }
                break;
            case zvp::EventType::MouseWheel: stage.mouseWheel(e.x, e.y, static_cast<int>(e.wheelY)); break;
            case zvp::EventType::TouchDown:
                zvp::NativeTextField::pointerDown(&stage, e.x, e.y);
                stage.touchBegin(static_cast<int>(e.touchId), e.x, e.y, true);
                break;
            case zvp::EventType::TouchMove: stage.touchMove(static_cast<int>(e.touchId), e.x, e.y); break;
            case zvp::EventType::TouchUp: stage.touchEnd(static_cast<int>(e.touchId), e.x, e.y); break;
            // A focused native field takes the keys and the typing; otherwise the stage (and its
            // focused text field). Printable characters arrive as text input.
            case zvp::EventType::KeyDown:
                if (auto* f = zvp::NativeTextField::focusedField()) f->keyDown(static_cast<uint32_t>(e.keyCode), e.mods);
                else stage.keyDown(e.keyCode, e.mods);
                break;
            case zvp::EventType::TextInput:
                if (auto* f = zvp::NativeTextField::focusedField()) f->typeText(e.text);
                else stage.textInput(e.text);
                break;
            default: break;
        }
    }
    runtime_.setCursor(stage.handCursor() ? zvp::Cursor::Hand : zvp::Cursor::Arrow);
    // The platform's text entry is on while a native field or an editable text field has the focus.
    const zvp::NativeTextField* f = zvp::NativeTextField::focusedField();
    const zvp::TextField* classic = stage.focus();
    const bool typing = f || (classic && classic->input);
    if (typing && !runtime_.textInputActive()) {
        const zvp::Rect v = f ? f->viewPort : zvp::Rect{0, 0, 0, 0};
        runtime_.startTextInput(static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.width),
                                static_cast<int>(v.height));
    } else if (!typing && runtime_.textInputActive()) {
        runtime_.stopTextInput();
    }
}

void tnHost::frame() {
    tnScene::stage().enterFrame();
    // The 3D scene's update steps the dice physics: it runs whether or not the frame is drawn.
    const bool has3D = tn3DScene::scene() != nullptr;
    if (has3D && !tn3DScene::update()) return;  // paused: no frame at all
    if (throttled_) return;
    const uint64_t print = tnGpuScene::fingerprint(has3D ? tn3DScene::fingerprint() : 0);
    if (!stale_ && print == lastPrint_) {
        ++skipped_;
        return;
    }
    stale_ = false;
    lastPrint_ = print;
    ++drawn_;
    // Without a 3D scene holder the GPU 2D framework owns the frame and presents it itself.
    if (has3D) tn3DScene::drawFrame();
    else tnGpuScene::nextFrame();
}

void tnHost::run(const std::function<bool()>& keepGoing) {
    double lastFrame = -1;
    // Work that another thread posts (a finished load) wakes the wait at once instead of waiting
    // for the next tick.
    zvp::IRuntime* rt = &runtime_;
    zv::MainLoop::setWaker([rt] { rt->post([] {}); });
    zv::MainLoop::run(
        [&] { return !quit_ && (!keepGoing || keepGoing()); },
        // Rounded up: a wait cut to 0 ms would poll in a busy loop until the timer is due.
        [&](double ms) { runtime_.waitEvent(static_cast<int>(std::ceil(std::clamp(ms, 0.0, 100.0)))); },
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
    zv::MainLoop::setWaker(nullptr);
}
