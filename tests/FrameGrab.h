// The next frame the screen shows, kept as a picture with straight alpha: demos that save screenshots
// arm it, draw one frame, then read `image`. Construct it after the app has booted (it hooks the 3D
// scene's after-draw, which runs once the GPU 2D frame is on the screen).
#pragma once

#include "platform/IRuntime.h"
#include "platform/Image.h"
#include "platform/Screenshot.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "platform/gl3d/Scene3D.h"
#include "platform/gpu2d/Framework.h"

class FrameGrab {
public:
    explicit FrameGrab(zvp::IRuntime& runtime) : runtime_(runtime) {
        tn3DScene::scene()->addAfterDraw([this] {
            if (!armed_) return;
            zvp::Renderer2D& r = *tnGpuScene::framework()->renderer();
            r.beginFrame(runtime_.stageSize().width, runtime_.stageSize().height, runtime_.screenFramebuffer());
            image = zvp::captureImage(r);
            r.endFrame();
            armed_ = false;
        });
    }
    void arm() { armed_ = true; }
    zvp::Image image;

private:
    zvp::IRuntime& runtime_;
    bool armed_ = false;
};
